/*
 * Writes and reads section texts through the host's call table, and builds records with one search
 * key set and the other fields zero.
 */
#include "HostCalls.h"

#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"

namespace kvtest {

using namespace kvsdk;

std::string HostCalls::SectionText(int32_t index, uint32_t code) const
{
    QBHandle content = nullptr;
    if (Section(index, code, &content) != 0)
        return "<error>";
    // Takes the handle's full size, so zero bytes, including a closing one, stay in the text.
    std::string text(*content, size_t(BMGetHandleSize(content)));
    BMKillHandle(&content);
    return text;
}

int32_t HostCalls::UpdateSection(int32_t index, uint32_t code, const std::string& text) const
{
    // The extra byte stays zero and ends the text, as only text.size() bytes are copied.
    QBHandle content = BMAllocateHandle(BMSize(text.size() + 1), kBMZeroFill);
    std::memcpy(*content, text.data(), text.size());
    SectionHeader header{};
    header.sectType = code;
    int32_t result = Call<UpdateLibPartSectionFn>(kSlotUpdateLibPartSection, index, &header, content);
    // The handle still belongs to this function after the call, whatever the result.
    BMKillHandle(&content);
    return result;
}

namespace {

template <size_t N>
void Put(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    // Longer text is cut to N - 1 bytes, so the field always ends in a zero byte.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

LibPartRecord RecordWithFileName(const std::string& cp1252Name)
{
    LibPartRecord rec{};
    Put(rec.fileName, cp1252Name);
    return rec;
}

LibPartRecord RecordWithUnID(const std::string& unID)
{
    LibPartRecord rec{};
    Put(rec.unID, unID);
    return rec;
}

LibPartRecord RecordWithParent(const std::string& parentUnID, int32_t start)
{
    LibPartRecord rec{};
    Put(rec.parentUnID, parentUnID);
    rec.index = start;
    return rec;
}

void DropLocation(LibPartRecord* rec)
{
    delete rec->location;
    // Clearing the field makes a second call harmless.
    rec->location = nullptr;
}

} // namespace kvtest
