// ParamRecord lists in handles of the platform's memory manager.
#include "kvhost/part/ParamRecords.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kvhost/bytes/ByteReader.h"
#include "kvplatform/Memory.h"

namespace kvhost {

namespace {

using kvsdk::ParamRecord;
using std::to_string;

// Converts a parameter section into one handle of fixed-size ParamRecords and back.
// ParamsToRecords fills the list through ToRecord, RecordsToParams rebuilds parameters through
// FromRecord, and ReleaseParamRecords frees a list together with its value handles. Lengths, flags
// and short texts sit inside the record, while long texts and values of other types get a handle
// of their own that belongs to the list. The prefix and list word have no place in a record, so
// the way back takes them from a base section.
constexpr size_t kValueArea = sizeof(ParamRecord{}.value.text);
constexpr size_t kRawWordsAt = 4;  // record bytes 4-11 travel in hostUse2
constexpr size_t kRawWordsSize = 8;

// Cuts the text to leave room for the closing zero; fieldSize must be at least 1. Bytes behind the
// zero are left as they were.
void CopyCut(const std::string& text, char* field, size_t fieldSize)
{
    const size_t length = std::min(text.size(), fieldSize - 1);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

// A handle holding `bytes`; null when memory is short.
QBHandle HandleOf(const std::vector<uint8_t>& bytes)
{
    QBHandle h = BMAllocateHandle(BMSize(bytes.size()), 0);
    if (h && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

static_assert(sizeof(ParamRecord::description) == kMaxParamDescription + 1);

// Fills `rec`; false when a value handle cannot be had.
bool ToRecord(const PartParam& p, ParamRecord* rec)
{
    // The low half of the type code is the type and the high half the flags: 0x00020001 becomes
    // type 1 with flags 2. FromRecord joins them again.
    rec->paramType = int16_t(p.typeCode & 0xFFFF);
    rec->paramFlags = uint16_t(p.typeCode >> 16);
    CopyCut(p.name, rec->name, sizeof rec->name);
    CopyCut(p.description, rec->description, sizeof rec->description);
    std::memcpy(rec->hostUse2, p.raw.data() + kRawWordsAt, kRawWordsSize);
    // word12 follows the eight raw bytes in hostUse2, low byte first.
    for (int i = 0; i < 4; ++i)
        rec->hostUse2[kRawWordsSize + i] = uint8_t(p.word12 >> (8 * i));

    switch (p.Kind()) {
    case kParamLength:
        rec->valueKind = kvsdk::kValueReal;
        rec->value.real = p.length;
        return true;
    case kParamFlag:
        rec->valueKind = kvsdk::kValueFlag;
        rec->value.flag = p.flag;
        return true;
    case kParamText: {
        const std::string text(p.text.c_str());  // a text ends at its first zero byte
        // Strictly less, so the closing zero still fits and CopyCut cuts nothing. A text of
        // exactly kValueArea bytes already goes into a handle.
        if (text.size() < kValueArea) {
            rec->valueKind = kvsdk::kValueText;
            CopyCut(text, rec->value.text, kValueArea);
            return true;
        }
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        rec->valueKind = kvsdk::kValueHandle;
        rec->value.handle = HandleOf(bytes);
        // On failure the record says it has a handle but holds null, a state that
        // ReleaseParamRecords skips.
        return rec->value.handle != nullptr;
    }
    default: {
        // A type that is not decoded travels whole: its raw record first, then its value bytes.
        // FromRecord splits them again at the size of the raw record.
        std::vector<uint8_t> bytes(p.raw.begin(), p.raw.end());
        bytes.insert(bytes.end(), p.rawValue.begin(), p.rawValue.end());
        rec->valueKind = kvsdk::kValueHandle;
        rec->value.handle = HandleOf(bytes);
        return rec->value.handle != nullptr;
    }
    }
}

std::vector<uint8_t> HandleBytes(QBHandle h)
{
    const BMSize size = BMGetHandleSize(h);
    // Also covers a negative size, which must not reach the pointer arithmetic below.
    if (size <= 0)
        return {};
    return std::vector<uint8_t>(*h, *h + size);
}

// Reads one record back; an empty text when it is sound, else the fault.
std::string FromRecord(const ParamRecord& rec, PartParam* p)
{
    if (!std::memchr(rec.name, 0, sizeof rec.name))
        return "its name has no end within its " + to_string(sizeof rec.name) + " bytes";
    p->name = rec.name;
    if (!std::memchr(rec.description, 0, sizeof rec.description))
        return "its description has no end within its " + to_string(sizeof rec.description) + " bytes";
    p->description = rec.description;
    p->typeCode = (uint32_t(rec.paramFlags) << 16) | uint16_t(rec.paramType);
    p->raw.fill(0);
    std::memcpy(p->raw.data() + kRawWordsAt, rec.hostUse2, kRawWordsSize);
    p->word12 = bytes::ByteReader(rec.hostUse2, sizeof rec.hostUse2, kRawWordsSize).U32();

    const bool inHandle = rec.valueKind == kvsdk::kValueHandle;
    if (inHandle && !rec.value.handle)
        return "its value handle is missing";
    auto wrongKind = [&](const std::string& kind) {
        return "value kind " + to_string(rec.valueKind) + " does not suit " + kind;
    };
    switch (p->Kind()) {
    case kParamLength:
        if (rec.valueKind != kvsdk::kValueReal)
            return wrongKind("a length");
        p->length = rec.value.real;
        return {};
    case kParamFlag:
        if (rec.valueKind != kvsdk::kValueFlag)
            return wrongKind("an on/off flag");
        p->flag = rec.value.flag;
        return {};
    case kParamText:
        if (inHandle) {
            const std::vector<uint8_t> bytes = HandleBytes(rec.value.handle);
            p->text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
            return {};
        }
        if (rec.valueKind != kvsdk::kValueText)
            return wrongKind("a text");
        if (!std::memchr(rec.value.text, 0, kValueArea))
            return "its text value has no end within its " + to_string(kValueArea) + " bytes";
        p->text = rec.value.text;
        return {};
    default: {
        if (!inHandle)
            return wrongKind("a parameter of type " + to_string(p->Kind()));
        const std::vector<uint8_t> bytes = HandleBytes(rec.value.handle);
        if (bytes.size() < p->raw.size())
            return "its value handle holds " + to_string(bytes.size()) + " bytes, less than its record";
        std::copy_n(bytes.begin(), p->raw.size(), p->raw.begin());
        p->rawValue.assign(bytes.begin() + ptrdiff_t(p->raw.size()), bytes.end());
        return {};
    }
    }
}

} // namespace

// The caller owns the returned list and frees it with ReleaseParamRecords. On a shortage the
// result is null and the count stays 0.
QBHandle ParamsToRecords(const ParamSection& params, int32_t* count)
{
    *count = 0;
    const size_t n = params.params.size();
    // The zero fill matters when the work stops halfway: ReleaseParamRecords walks all n records,
    // and those not yet filled must show a null handle.
    QBHandle list = BMAllocateHandle(BMSize(n * kParamRecordSize), kBMZeroFill);
    if (!list)
        return nullptr;
    for (size_t i = 0; i < n; ++i) {
        ParamRecord rec{};
        bool complete = false;
        try {
            complete = ToRecord(params.params[i], &rec);
        } catch (const std::bad_alloc&) {
            // Short of memory before the record's value handle was made: the list
            // goes, and the caller reports the shortage.
        }
        // *list is looked up anew on each pass, after ToRecord has made its allocations, and no
        // pointer into the list is kept across them. The record is stored before the test so that
        // the list is what gets released.
        std::memcpy(*list + i * kParamRecordSize, &rec, sizeof rec);
        if (!complete) {
            ReleaseParamRecords(&list);
            return nullptr;
        }
    }
    *count = int32_t(n);
    return list;
}

// The list and its value handles remain the caller's, on success and on failure alike. *params
// changes only when every record was read.
bool RecordsToParams(QBHandle list, const ParamSection& base, ParamSection* params, std::string* error)
{
    if (!list) {
        *error = "no parameter list";
        return false;
    }
    const BMSize size = BMGetHandleSize(list);
    // A negative size is tested first because the cast would turn it into a huge count.
    if (size < 0 || size_t(size) % kParamRecordSize != 0) {
        *error = "the parameter list holds " + to_string(size) + " bytes, not a whole number of " +
                 to_string(kParamRecordSize) + "-byte records";
        return false;
    }
    const size_t n = size_t(size) / kParamRecordSize;
    // EncodeParamSection leaves out whatever exceeds kMaxParams, so a longer list is refused here
    // instead of losing records later.
    if (n > kMaxParams) {
        *error = "the parameter list holds " + to_string(n) + " records, more than a part can keep";
        return false;
    }
    ParamSection read;
    read.prefix = base.prefix;
    read.listWord = base.listWord;
    for (size_t i = 0; i < n; ++i) {
        ParamRecord rec;
        std::memcpy(&rec, *list + i * kParamRecordSize, sizeof rec);
        PartParam p;
        const std::string fault = FromRecord(rec, &p);
        if (!fault.empty()) {
            *error = "parameter record " + to_string(i + 1) + ": " + fault;
            return false;
        }
        read.params.push_back(std::move(p));
    }
    *params = std::move(read);
    return true;
}

// Value handles are freed before the list, since the list holds the references to them. The number
// of records comes from the handle's size, so a partly filled list is released the same way.
// `list` itself must not be null, but the handle it points to may be.
void ReleaseParamRecords(QBHandle* list)
{
    if (!*list)
        return;
    const size_t n = size_t(std::max<BMSize>(BMGetHandleSize(*list), 0)) / kParamRecordSize;
    for (size_t i = 0; i < n; ++i) {
        ParamRecord rec;
        std::memcpy(&rec, *(*list) + i * kParamRecordSize, sizeof rec);
        if (rec.valueKind == kvsdk::kValueHandle && rec.value.handle)
            BMKillHandle(&rec.value.handle);
    }
    BMKillHandle(list);
}

} // namespace kvhost
