#include "resources/ResourceImage.h"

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

const void* ResourceImageData() { return mireloResourceImage; }

uint32_t ResourceImageSize() { return mireloResourceImageSize; }

}  // namespace mirelo
