// Reading 'PARD' content into parameters.
#include <algorithm>
#include <bit>

#include "kvhost/bytes/ByteReader.h"
#include "kvhost/part/LibPartFile.h"
#include "part/Bytes.h"
#include "part/ParamLayout.h"

namespace kvhost {

namespace {

using namespace part;
using bytes::InRange;
using bytes::U16At;
using bytes::U32At;
using bytes::U64At;
using std::to_string;

// The zero-ended text in [begin, end); false when no zero byte ends it there.
bool TakeText(const std::vector<uint8_t>& bytes, size_t begin, size_t end, std::string* text, size_t* next = nullptr)
{
    // The search stops at `end`, so an empty range fails. `next` lands behind the zero byte, which
    // lets repeated calls walk through texts packed one after another.
    const auto last = bytes.begin() + end;
    const auto zero = std::find(bytes.begin() + begin, last, 0);
    if (zero == last)
        return false;
    text->assign(bytes.begin() + begin, zero);
    if (next)
        *next = size_t(zero - bytes.begin()) + 1;
    return true;
}

} // namespace

bool DecodeParamSection(const std::vector<uint8_t>& content, ParamSection* params, std::string* error)
{
    const uint64_t size = content.size();
    if (size < kRecordsAt) {
        *error = "truncated: " + to_string(size + 16) + " bytes, the parameter list header ends at byte " +
                 to_string(kRecordsAt + 16);
        return false;
    }
    const uint64_t count = U16At(content, kCount16At);
    const uint64_t listCount = U32At(content, kListHeaderAt);
    if (count != listCount) {
        *error = "the parameter counts disagree (" + to_string(count) + " in the section header, " +
                 to_string(listCount) + " in the parameter list)";
        return false;
    }
    if (kRecordsAt + count * kRecordSize > size) {
        *error = to_string(count) + " parameters do not fit the section of " + to_string(size + 16) + " bytes";
        return false;
    }
    const uint64_t descBegin = kListHeaderAt + uint64_t(U32At(content, kDescOffsetAt));
    const uint64_t descLength = U32At(content, kDescLengthAt);
    if (!InRange(descBegin, descLength, size)) {
        *error = "the description texts (offset " + to_string(descBegin + 16) + ", " + to_string(descLength) +
                 " bytes) lie outside the section";
        return false;
    }
    const size_t descEnd = size_t(descBegin + descLength);
    size_t descAt = size_t(descBegin);

    ParamSection read;
    std::copy_n(content.begin(), kPrefixSize, read.prefix.begin());
    read.listWord = U32At(content, kListHeaderAt + 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t rec = kRecordsAt + i * kRecordSize;
        PartParam p;
        std::copy_n(content.begin() + rec, kRecordSize, p.raw.begin());
        p.typeCode = U32At(content, rec + kRecTypeAt);
        p.word12 = U32At(content, rec + kRecWord12At);
        const std::string which = "parameter " + to_string(i + 1);
        if (!TakeText(content, rec + kRecNameAt, rec + kRecNameAt + kRecNameSize, &p.name)) {
            *error = which + ": its name has no end within its " + to_string(kRecNameSize) + " bytes";
            return false;
        }
        const std::string named = which + " '" + p.name + "'";
        const uint64_t valueBegin = kListHeaderAt + uint64_t(U32At(content, rec + kRecTextOffsetAt));
        const uint64_t valueLength = U32At(content, rec + kRecTextLengthAt);
        if (!InRange(valueBegin, valueLength, size)) {
            *error = named + ": its value (offset " + to_string(valueBegin + 16) + ", " + to_string(valueLength) +
                     " bytes) lies outside the section";
            return false;
        }
        const size_t valueEnd = size_t(valueBegin + valueLength);
        switch (p.Kind()) {
        case kParamLength:
            p.length = std::bit_cast<double>(U64At(content, rec + kRecValueAt));
            break;
        case kParamFlag:
            p.flag = int32_t(U32At(content, rec + kRecValueAt));
            break;
        case kParamText:
            if (!TakeText(content, size_t(valueBegin), valueEnd, &p.text)) {
                *error = named + ": its text value has no end within its " + to_string(valueLength) + " bytes";
                return false;
            }
            break;
        default:
            p.rawValue.assign(content.begin() + ptrdiff_t(valueBegin), content.begin() + ptrdiff_t(valueEnd));
            break;
        }
        if (!TakeText(content, descAt, descEnd, &p.description, &descAt)) {
            *error = "the description texts end before the description of " + named;
            return false;
        }
        if (p.description.size() > kMaxParamDescription) {
            *error = named + ": its description is longer than " + to_string(kMaxParamDescription) + " characters";
            return false;
        }
        read.params.push_back(std::move(p));
    }
    *params = std::move(read);
    return true;
}

} // namespace kvhost
