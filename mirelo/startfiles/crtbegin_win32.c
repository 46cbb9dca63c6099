/* The start of the module's frame tables, registered with the module's own unwinder.
 *
 * The toolchain's crtbegin.o registers a module's frame tables with whatever
 * libgcc_s_dw2-1.dll the process has loaded, and with the module's own copy of libgcc
 * only when there is none. The module links libgcc in and throws through that copy, so
 * its tables must be known there whatever the host process has loaded; with them in a
 * shared copy that the module's unwinder never asks, every throw of the module ends the
 * process. This file takes crtbegin.o's place in the module's link (the compiler finds
 * it first through -B) and does its job with the module's copy alone; crtend.o, which
 * ends the tables and calls __gcc_register_frame at start-up, stays the toolchain's.
 *
 * Built without unwind tables of its own, so that the label below is the first byte
 * of the module's .eh_frame contributions, as in crtbegin.o.
 */
#include <stdlib.h>

void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);

static const char frameTablesBegin[] __attribute__((used, section(".eh_frame"), aligned(4))) = {};

/* The unwinder's record of one registered table set: at most eight words in this
 * toolchain's libgcc, and only ever touched by it. */
static void* frameObject[8];

void __gcc_deregister_frame(void)
{
    __deregister_frame_info(frameTablesBegin);
}

void __gcc_register_frame(void)
{
    __register_frame_info(frameTablesBegin, frameObject);
    /* The registry lives in the module and goes with it, so an atexit that finds no
       memory only leaves the tables registered until the unload. */
    atexit(__gcc_deregister_frame);
}
