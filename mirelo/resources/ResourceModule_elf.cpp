#include "resources/ResourceModule.h"

#include <cstdint>

// The image goes into an allocated, read-only section of its own, under labels local to
// this file. The assembler works out the size, so the code never subtracts the addresses
// of two different objects.
asm(".pushsection .mirelo_resources, \"a\", %progbits\n"
    ".balign 8\n"
    "mireloResourceImage:\n"
    ".incbin \"" MIRELO_RESOURCE_IMAGE "\"\n"
    "mireloResourceImageEnd:\n"
    ".balign 4\n"
    "mireloResourceImageSize:\n"
    ".long mireloResourceImageEnd - mireloResourceImage\n"
    ".popsection\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char mireloResourceImage[];
__attribute__((visibility("hidden"))) extern const uint32_t mireloResourceImageSize;
}

namespace mirelo {

// RSAddModule copies the name and keeps only the image bytes, so one record serves
// every registration.
RSModuleInstance ResourceModule(const char* name)
{
    static RSModuleImage image{mireloResourceImage, 0, nullptr};
    image.size = mireloResourceImageSize;
    image.name = name;
    return &image;
}

}  // namespace mirelo
