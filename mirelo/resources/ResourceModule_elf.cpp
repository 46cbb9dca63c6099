#include "resources/ResourceModule.h"

#include <cstdint>

// The .res file goes into an allocated, read-only section of its own, under labels local
// to this source. The assembler works out the size, so the code never subtracts the addresses
// of two different objects.
asm(".pushsection .mirelo_resources, \"a\", %progbits\n"
    ".balign 8\n"
    "mireloResFile:\n"
    ".incbin \"" MIRELO_RES_FILE "\"\n"
    "mireloResFileEnd:\n"
    ".balign 4\n"
    "mireloResFileSize:\n"
    ".long mireloResFileEnd - mireloResFile\n"
    ".popsection\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char mireloResFile[];
__attribute__((visibility("hidden"))) extern const uint32_t mireloResFileSize;
}

namespace mirelo {

// RSAddModule copies the name and keeps only the file's bytes, so one record serves every
// registration.
RSModuleInstance ResourceModule(const char* name)
{
    static RSResFile resFile{mireloResFile, 0, nullptr};
    resFile.size = mireloResFileSize;
    resFile.name = name;
    return &resFile;
}

}  // namespace mirelo
