// The damaged PE module files of the add-on that the loader refuses (DamagedModule.h).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "DamagedModule.h"

namespace {

using namespace loadertest;

// The file header, which PE32 and PE32+ share.
IMAGE_FILE_HEADER* FileHeader(Bytes& bytes)
{
    // Copies the DOS header out to read e_lfanew, then returns a pointer into the buffer itself,
    // so a write through it damages the module. The pointer dies with the next resize of the
    // bytes.
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes.data(), sizeof dos);
    return &reinterpret_cast<IMAGE_NT_HEADERS*>(bytes.data() + dos.e_lfanew)->FileHeader;
}

// Each damage pairs with a part of the expected message. 40 bytes cannot hold the 64-byte DOS
// header; 600 bytes can, so that refusal comes from a later range check. Machine 43620 is 0xAA64,
// IMAGE_FILE_MACHINE_ARM64.
INSTANTIATE_TEST_SUITE_P(
    Loader, DamagedModule,
    ::testing::Values(
        Damage{"Empty", CutTo(0), "not a loadable module"},
        Damage{"NoMark", [](Bytes& b) { b[0] = 'X'; }, "not a loadable module: it does not begin with the PE mark"},
        Damage{"CutInTheHeader", CutTo(40), "truncated: 40 bytes, the DOS header alone takes 64"},
        Damage{"CutBeforeTheSections", CutTo(600), "lies outside the file of 600 bytes"},
        Damage{"CutAt100000", CutTo(100000), "lies outside the file of 100000 bytes"},
        Damage{"OtherMachine", [](Bytes& b) { FileHeader(b)->Machine = IMAGE_FILE_MACHINE_ARM64; },
               "built for machine 43620"},
        Damage{"NotADll", [](Bytes& b) { FileHeader(b)->Characteristics &= ~IMAGE_FILE_DLL; }, "not a DLL"}),
    DamageName);

} // namespace
