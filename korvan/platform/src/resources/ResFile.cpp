// Reading the standard compiled Windows resource format (.res).
//
// A resource file is a sequence of DWORD-aligned entries. Each entry starts with its data
// size and header size, then the type and the name (each either 0xFFFF and a 16-bit number,
// or a zero-ended UTF-16 string), padding to a DWORD, the data version, memory flags,
// language, version and characteristics; the data follows the header. The first entry
// is an empty one that marks the format. Every read is checked against the file's size.
#include <cstring>
#include <string>

#include "kvplatform/Resources.h"
#include "kvplatform/UniString.h"

namespace {

constexpr uint32_t kEmptyEntrySize = 32;
constexpr uint32_t kFixedTailSize = 16;  // data version .. characteristics

uint32_t AlignToDword(uint64_t offset, uint32_t limit)
{
    const uint64_t aligned = (offset + 3) & ~uint64_t(3);
    return aligned < limit ? uint32_t(aligned) : limit;
}

class ResFileReader {
public:
    ResFileReader(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}

    uint32_t Size() const { return size_; }
    bool Fits(uint64_t offset, uint64_t length, uint64_t limit) const
    {
        return offset <= limit && length <= limit - offset;
    }
    uint16_t U16(uint32_t offset) const
    {
        uint16_t v;
        std::memcpy(&v, bytes_ + offset, sizeof v);
        return v;  // little-endian host
    }
    uint32_t U32(uint32_t offset) const
    {
        uint32_t v;
        std::memcpy(&v, bytes_ + offset, sizeof v);
        return v;
    }
    const uint8_t* At(uint32_t offset) const { return bytes_ + offset; }

private:
    const uint8_t* bytes_;
    uint32_t size_;
};

// A type or name field: a number, or a text.
struct IdField {
    bool numbered = false;
    uint16_t number = 0;
    std::string text;
};

// Reads an id field at `offset` within [.., limit); moves `offset` past it.
bool ReadIdField(const ResFileReader& resFile, uint32_t& offset, uint32_t limit, IdField* field)
{
    *field = IdField();
    if (!resFile.Fits(offset, 2, limit))
        return false;
    if (resFile.U16(offset) == 0xFFFF) {
        if (!resFile.Fits(offset, 4, limit))
            return false;
        field->numbered = true;
        field->number = resFile.U16(offset + 2);
        offset += 4;
        return true;
    }
    std::u16string units;
    for (;;) {
        if (!resFile.Fits(offset, 2, limit))
            return false;
        const char16_t unit = resFile.U16(offset);
        offset += 2;
        if (unit == 0)
            break;
        units += unit;
    }
    field->text = QB::UniString(std::move(units)).ToCStr(0, -1, 0, 0);
    return true;
}

std::string At(uint32_t offset) { return "entry at offset " + std::to_string(offset) + ": "; }

// Parses the entry at `offset`; on success `next` is where the following one starts.
bool ReadEntry(const ResFileReader& resFile, uint32_t offset, RSResource* resource, IdField* type,
               uint32_t* next, std::string* reason)
{
    if (!resFile.Fits(offset, 8, resFile.Size())) {
        *reason = At(offset) + "truncated entry header";
        return false;
    }
    const uint32_t dataSize = resFile.U32(offset);
    const uint32_t headerSize = resFile.U32(offset + 4);
    if (headerSize < kEmptyEntrySize || !resFile.Fits(offset, headerSize, resFile.Size())) {
        *reason = At(offset) + "header size " + std::to_string(headerSize) + " does not fit";
        return false;
    }
    const uint32_t headerEnd = offset + headerSize;
    uint32_t field = offset + 8;
    IdField name;
    if (!ReadIdField(resFile, field, headerEnd, type) || !ReadIdField(resFile, field, headerEnd, &name)) {
        *reason = At(offset) + "type or name runs past the header";
        return false;
    }
    field = AlignToDword(field, headerEnd);
    if (!resFile.Fits(field, kFixedTailSize, headerEnd)) {
        *reason = At(offset) + "header too short for its fields";
        return false;
    }
    if (!resFile.Fits(headerEnd, dataSize, resFile.Size())) {
        *reason = At(offset) + "data of " + std::to_string(dataSize) + " bytes runs past the end";
        return false;
    }
    resource->type = type->numbered ? RSType::Numbered(type->number) : RSType::Named(type->text.c_str());
    resource->nameText = name.numbered ? std::string() : name.text;
    resource->number = name.numbered ? name.number : 0;
    resource->language = resFile.U16(field + 6);
    resource->data = resFile.At(headerEnd);
    resource->size = dataSize;
    *next = AlignToDword(uint64_t(headerEnd) + dataSize, resFile.Size());
    return true;
}

bool Refuse(std::string* error, const std::string& reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

} // namespace

bool RSParseResFile(const void* data, uint32_t size, std::vector<RSResource>* out, std::string* error)
{
    if (data == nullptr || size < kEmptyEntrySize)
        return Refuse(error, "too small for a resource image");
    const ResFileReader resFile(static_cast<const uint8_t*>(data), size);

    std::vector<RSResource> resources;
    std::string reason;
    RSResource resource;
    IdField type;
    uint32_t offset = 0;
    if (!ReadEntry(resFile, 0, &resource, &type, &offset, &reason))
        return Refuse(error, reason);
    if (resource.size != 0 || !type.numbered || type.number != 0 || resource.number != 0 ||
        !resource.nameText.empty())
        return Refuse(error, "not a resource image: the first entry is not the empty one");
    while (offset < size) {
        if (!ReadEntry(resFile, offset, &resource, &type, &offset, &reason))
            return Refuse(error, reason);
        resources.push_back(resource);
    }
    if (out != nullptr)
        *out = std::move(resources);
    return true;
}
