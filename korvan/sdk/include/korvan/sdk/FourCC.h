// Four-character codes of the add-on interface.
//
// A code is an unsigned 32-bit number whose most significant byte is its first
// character: 'SAVE' is 0x53415645 and lies in memory as the bytes "E", "V", "A", "S".
#pragma once

#include <cstdint>

namespace kvsdk {

constexpr uint32_t FourCC(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Operation codes of the dispatching host services (slots 71 to 75).
constexpr uint32_t kOpApplicationInfo = FourCC("APPL");  // slot 71
constexpr uint32_t kOpOverwriteLibPart = FourCC("OWLP"); // slot 71
constexpr uint32_t kOpSaveLibPartDialog = FourCC("SLPD"); // slot 72
constexpr uint32_t kOpGetLibPartUnID = FourCC("GLUI");   // slot 73
constexpr uint32_t kOpCompareUnIDs = FourCC("COMP");     // slot 73
constexpr uint32_t kOpSaveFile = FourCC("SAVE");         // slot 74
constexpr uint32_t kOpLibPartsChanged = FourCC("RLPC");  // slot 75

// Section codes of a library part.
constexpr uint32_t kSectMasterScript = FourCC("1DSC");
constexpr uint32_t kSect2DScript = FourCC("2DSC");
constexpr uint32_t kSect3DScript = FourCC("3DSC");
constexpr uint32_t kSectParamScript = FourCC("VLSC");
constexpr uint32_t kSectParameters = FourCC("PARD");
constexpr uint32_t kSectAncestry = FourCC("ANCS");

static_assert(kSect2DScript == 0x32445343u);
static_assert(kOpSaveFile == 0x53415645u);
static_assert(kSectParameters == 0x50415244u);

} // namespace kvsdk
