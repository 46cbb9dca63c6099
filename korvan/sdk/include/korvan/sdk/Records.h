// Records exchanged between the host and an add-on, byte for byte.
//
// The offsets are those of the host's 32-bit interface. On a 64-bit build every
// pointer, reference and handle field is 8 bytes wide and the fields after it move
// with it (natural alignment); field order and meaning stay. Both layouts are pinned
// by the static_asserts at the end of this file. Texts are 8-bit Windows-1252, ended
// by a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvan/sdk/Linkage.h"
#include "kvplatform/Handle.h"

namespace IO {
class Location;
}

namespace kvsdk {

constexpr bool kPtr64 = sizeof(void*) == 8;

// Picks the offset of a field for the build's pointer width.
constexpr size_t ByWidth(size_t offset32, size_t offset64)
{
    return kPtr64 ? offset64 : offset32;
}

constexpr int kNameLen = 32;      // names: at most 31 characters
constexpr int kUnIDLen = 128;     // unique ID texts
constexpr int kFileNameLen = 72;  // LibPartRecord file name: at most 71 characters

constexpr uint32_t kInterfaceVersion = 0x000A0001u;

using QueryAddOnProc = int32_t (KVSDK_CALL*)(struct AddOnInfoRecord* info);
using RegisterMenusProc = int32_t (KVSDK_CALL*)();
using StartAddOnProc = int32_t (KVSDK_CALL*)(int32_t token);
using StopAddOnProc = int32_t (KVSDK_CALL*)();

// Filled by the add-on's GetExportedFuncAddrs.
struct ExportedEntryRecord {
    uint32_t version;          // kInterfaceVersion
    QueryAddOnProc queryAddOn;
    RegisterMenusProc registerMenus;
    StartAddOnProc startAddOn;
    StopAddOnProc stopAddOn;
    uint8_t reserved[40];      // zero
};

// Passed to QueryAddOn. The host owns it; the add-on reads `request` and writes the
// two texts, never past their fields.
struct AddOnInfoRecord {
    int32_t request;           // 0: describe yourself
    uint8_t hostUse[124];
    char name[256];            // byte 128
    char description[512];     // byte 384
};

// Passed to RegisterMenu (slot 10).
struct MenuRegistration {
    int16_t menuListId;        // string list with the command's text
    int16_t promptListId;      // string list with the command's prompt
    int32_t menuCode;
    void* extra;
    uint8_t rest[20];
};

// Received by the menu handler.
struct MenuParams {
    int16_t menuListId;        // the string list that defines the chosen command
    int16_t itemIndex;
    int32_t reserved[3];
};

// One library part as the host reports it.
struct LibPartRecord {
    int32_t firstWord;
    int32_t index;                    // 1-based library index
    char name[kNameLen];              // the part's name: its file name without extension
    char fileName[kFileNameLen];      // file name with extension
    IO::Location* location;           // owned by whoever received the record; null: no file
    uint8_t notRead[4];
    char unID[kUnIDLen];              // the part's own unique ID
    char parentUnID[kUnIDLen];        // unique ID of the part it derives from
};

struct SectionHeader {
    uint32_t sectType;         // a section code
    uint8_t rest[8];
};

// Kinds of the value area of a ParamRecord.
enum ParamValueKind : int16_t {
    kValueReal = 0,            // an 8-byte real
    kValueText = 1,            // text in the value area
    kValueHandle = 2,          // a handle holding the text; it belongs to the list
    kValueFlag = 3,            // a 32-bit on/off value
};

// One parameter. A parameter list is one handle holding these back to back.
struct ParamRecord {
    int16_t paramType;         // host's use: the part file's type code, low half (2 length, 12 text, 13 flag)
    uint16_t paramFlags;       // host's use: the type code's high half
    int16_t hostUse;
    int16_t valueKind;         // a ParamValueKind
    char name[kNameLen];
    char description[256];
    uint8_t hostUse2[16];      // host's use: more of the part file's parameter record
    union {
        double real;
        int32_t flag;
        char text[256];
        QBHandle handle;
    } value;                   // byte 312
};

// Passed with 'SAVE' (slot 74).
struct SaveRequest {
    int32_t type;              // 17
    uint8_t hostUse[4];
    IO::Location* location;    // the file to write; owned by the caller
    uint8_t rest[60];
};

struct SaveOptions {
    int32_t mode;              // 0
    uint8_t option1;           // 1
    uint8_t option2;           // 1
    uint8_t option3;           // 1
    uint8_t rest[33];
};

// Passed to GetSelectionInfo (slot 190).
struct SelectionInfo {
    int32_t typeID;
    int32_t selectedCount;     // host's use
    double extent[4];          // host's use: minX, minY, maxX, maxY of the selection
    QBHandle marquee;          // byte 40: a handle the host may leave; the caller frees it
    uint8_t rest[44];
};

// Filled by 'APPL' (slot 71). The caller provides 128 bytes.
struct ApplicationInfo {
    int32_t platform;
    uint16_t version;          // printed in the generated header comment
    uint16_t build;
    char productName[64];
    uint8_t rest[56];
};

// ---- layouts -----------------------------------------------------------------------

static_assert(sizeof(ExportedEntryRecord) == ByWidth(60, 80));
static_assert(offsetof(ExportedEntryRecord, version) == 0);
static_assert(offsetof(ExportedEntryRecord, queryAddOn) == ByWidth(4, 8));
static_assert(offsetof(ExportedEntryRecord, registerMenus) == ByWidth(8, 16));
static_assert(offsetof(ExportedEntryRecord, startAddOn) == ByWidth(12, 24));
static_assert(offsetof(ExportedEntryRecord, stopAddOn) == ByWidth(16, 32));
static_assert(offsetof(ExportedEntryRecord, reserved) == ByWidth(20, 40));

static_assert(offsetof(AddOnInfoRecord, request) == 0);
static_assert(offsetof(AddOnInfoRecord, name) == 128);
static_assert(offsetof(AddOnInfoRecord, description) == 384);

static_assert(sizeof(MenuRegistration) == ByWidth(32, 40));
static_assert(offsetof(MenuRegistration, menuListId) == 0);
static_assert(offsetof(MenuRegistration, promptListId) == 2);
static_assert(offsetof(MenuRegistration, menuCode) == 4);
static_assert(offsetof(MenuRegistration, extra) == 8);
static_assert(offsetof(MenuRegistration, rest) == ByWidth(12, 16));

static_assert(offsetof(MenuParams, menuListId) == 0);

static_assert(sizeof(LibPartRecord) == ByWidth(376, 384));
static_assert(offsetof(LibPartRecord, firstWord) == 0);
static_assert(offsetof(LibPartRecord, index) == 4);
static_assert(offsetof(LibPartRecord, name) == 8);
static_assert(offsetof(LibPartRecord, fileName) == 40);
static_assert(offsetof(LibPartRecord, location) == 112);
static_assert(offsetof(LibPartRecord, notRead) == ByWidth(116, 120));
static_assert(offsetof(LibPartRecord, unID) == ByWidth(120, 124));
static_assert(offsetof(LibPartRecord, parentUnID) == ByWidth(248, 252));

static_assert(sizeof(SectionHeader) == 12);
static_assert(offsetof(SectionHeader, sectType) == 0);
static_assert(offsetof(SectionHeader, rest) == 4);

static_assert(sizeof(ParamRecord) == 568);
static_assert(offsetof(ParamRecord, valueKind) == 6);
static_assert(offsetof(ParamRecord, name) == 8);
static_assert(offsetof(ParamRecord, value) == 312);

static_assert(sizeof(SaveRequest) == ByWidth(72, 80));
static_assert(offsetof(SaveRequest, type) == 0);
static_assert(offsetof(SaveRequest, location) == 8);

static_assert(sizeof(SaveOptions) == 40);
static_assert(offsetof(SaveOptions, mode) == 0);
static_assert(offsetof(SaveOptions, option1) == 4);
static_assert(offsetof(SaveOptions, option2) == 5);
static_assert(offsetof(SaveOptions, option3) == 6);

static_assert(sizeof(SelectionInfo) == ByWidth(88, 96));
static_assert(offsetof(SelectionInfo, marquee) == 40);

static_assert(sizeof(ApplicationInfo) == 128);
static_assert(offsetof(ApplicationInfo, version) == 4);

} // namespace kvsdk
