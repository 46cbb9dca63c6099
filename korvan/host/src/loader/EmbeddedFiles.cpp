// The files an add-on embeds: the list FLDR 128 and the FILE resources it names.
//
//   FLDR 128:  uint32 count of the bytes that follow, uint16 number of entries, then per
//              entry 264 bytes: the file name, zero-ended and zero-filled, in 262 bytes,
//              and the uint16 number of its FILE resource
//   FILE n:    uint32 length, then the file's bytes
#include <cstring>
#include <string>
#include <utility>

#include "kvhost/bytes/ByteReader.h"
#include "kvhost/loader/AddOnLoader.h"

namespace kvhost {

using bytes::ByteSpan;
using bytes::U16At;
using bytes::U32At;

namespace {

constexpr uint16_t kFileListNumber = 128;
constexpr uint32_t kEntrySize = 264;
constexpr uint32_t kEntryNameSize = 262;

// The bytes after a resource's leading count, checked against the resource's size.
bool CountedBytes(const RSResource& resource, const std::string& what, const uint8_t** bytes,
                  uint32_t* count, std::string* error)
{
    if (resource.size < 4) {
        *error = what + " is " + std::to_string(resource.size) + " bytes, too short for its length";
        return false;
    }
    *count = U32At(ByteSpan(resource.data, resource.size), 0);
    if (*count > resource.size - 4) {
        *error = what + " announces " + std::to_string(*count) + " bytes but holds " +
                 std::to_string(resource.size - 4);
        return false;
    }
    *bytes = resource.data + 4;
    return true;
}

bool ReadEntry(RSModuleId module, const uint8_t* entry, EmbeddedFile* file, std::string* error)
{
    const void* end = std::memchr(entry, 0, kEntryNameSize);
    if (end == nullptr) {
        *error = "FLDR 128: a file name is not ended within its 262 bytes";
        return false;
    }
    file->name.assign(reinterpret_cast<const char*>(entry), static_cast<const uint8_t*>(end) - entry);
    file->number = U16At(ByteSpan(entry, kEntrySize), kEntryNameSize);

    const std::string what = "FILE " + std::to_string(file->number) + " (\"" + file->name + "\")";
    const RSResource* resource = RSFindResource(module, RSType::Named("FILE"), file->number);
    if (resource == nullptr) {
        *error = what + " is missing";
        return false;
    }
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!CountedBytes(*resource, what, &bytes, &length, error))
        return false;
    file->bytes.assign(bytes, bytes + length);
    return true;
}

} // namespace

bool ReadEmbeddedFiles(RSModuleId module, std::vector<EmbeddedFile>* files, std::string* error)
{
    std::string reason;
    files->clear();
    const RSResource* list = RSFindResource(module, RSType::Named("FLDR"), kFileListNumber);
    if (list == nullptr)
        return true;

    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    bool ok = CountedBytes(*list, "FLDR 128", &bytes, &count, &reason);
    if (ok && count < 2) {
        reason = "FLDR 128 holds no entry count";
        ok = false;
    }
    const uint16_t entries = ok ? U16At(ByteSpan(bytes, count), 0) : 0;
    if (ok && uint64_t(entries) * kEntrySize > count - 2) {
        reason = "FLDR 128 lists " + std::to_string(entries) + " files but holds " +
                 std::to_string((count - 2) / kEntrySize);
        ok = false;
    }
    for (uint16_t i = 0; ok && i < entries; ++i) {
        EmbeddedFile file;
        ok = ReadEntry(module, bytes + 2 + i * kEntrySize, &file, &reason);
        if (ok)
            files->push_back(std::move(file));
    }
    if (!ok) {
        files->clear();
        if (error != nullptr)
            *error = reason;
    }
    return ok;
}

} // namespace kvhost
