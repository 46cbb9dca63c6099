// Writing parameters as 'PARD' content in the template's layout: prefix, list header,
// records, the text values, the description texts.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kvhost/bytes/ByteWriter.h"
#include "kvhost/part/LibPartFile.h"
#include "part/Bytes.h"
#include "part/ParamLayout.h"

namespace kvhost {

namespace {

using namespace bytes;
using namespace part;

// The text up to its first zero byte, if it holds one, then a zero byte.
void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    const size_t length = std::min(text.size(), std::strlen(text.c_str()));
    AppendBytes(out, text.data(), length);
    out.push_back(0);
}

// Pads relative to `from`, not to the start of the buffer, and adds nothing when the run is
// already a multiple of `align`.
void PadTo(std::vector<uint8_t>& out, size_t from, size_t align)
{
    while ((out.size() - from) % align != 0)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> EncodeParamSection(const ParamSection& params)
{
    const size_t count = std::min(params.params.size(), kMaxParams);
    std::vector<uint8_t> out(kRecordsAt + count * kRecordSize, 0);
    std::copy(params.prefix.begin(), params.prefix.end(), out.begin());
    PutU16(out, kCount16At, uint16_t(count));
    PutU32(out, kListHeaderAt, uint32_t(count));
    PutU32(out, kListHeaderAt + 4, params.listWord);

    std::vector<uint8_t> values;
    const size_t valuesBegin = out.size() - kListHeaderAt;  // counted from the list header
    for (size_t i = 0; i < count; ++i) {
        const PartParam& p = params.params[i];
        const size_t rec = kRecordsAt + i * kRecordSize;
        std::copy(p.raw.begin(), p.raw.end(), out.begin() + rec);
        PutU32(out, rec + kRecTypeAt, p.typeCode);
        PutU32(out, rec + kRecWord12At, p.word12);
        if (p.IsDecoded()) {
            std::fill_n(out.begin() + rec + kRecValueAt, 8, 0);
            if (p.Kind() == kParamLength)
                PutU64(out, rec + kRecValueAt, std::bit_cast<uint64_t>(p.length));
            if (p.Kind() == kParamFlag)
                PutU32(out, rec + kRecValueAt, uint32_t(p.flag));
        }
        std::fill_n(out.begin() + rec + kRecNameAt, kRecNameSize, 0);
        std::memcpy(out.data() + rec + kRecNameAt, p.name.data(), std::min(p.name.size(), kRecNameSize - 1));

        const size_t valueAt = values.size();
        if (p.Kind() == kParamText) {
            AppendText(values, p.text);
            PadTo(values, valueAt, kTextAlign);
        } else if (!p.IsDecoded()) {
            AppendBytes(values, p.rawValue.data(), p.rawValue.size());
        }
        PutU32(out, rec + kRecTextOffsetAt, uint32_t(valuesBegin + valueAt));
        PutU32(out, rec + kRecTextLengthAt, uint32_t(values.size() - valueAt));
    }
    AppendBytes(out, values.data(), values.size());

    const size_t descAt = out.size();
    for (size_t i = 0; i < count; ++i)
        AppendText(out, params.params[i].description);
    PadTo(out, descAt, kDescriptionAlign);
    PutU32(out, kDescOffsetAt, uint32_t(descAt - kListHeaderAt));
    PutU32(out, kDescLengthAt, uint32_t(out.size() - descAt));
    PutU32(out, kValuesSectionAt, uint32_t(16 + kListHeaderAt + valuesBegin));
    return out;
}

} // namespace kvhost
