/*
 * Builds script texts in memory and passes them to the host, one handle for each section.
 * BeginText opens a text, AppendText lengthens it and FinishSection files it under its section
 * code, in that order. When memory runs short the open text is dropped and currentText_ becomes
 * null. The later steps then do nothing, so a caller learns of the failure from a null
 * SectionText. SetLibPart has to come before WriteSections, which addresses the library part by
 * the index in that record.
 */
#include "scripts/LibPartWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "frame/Handles.h"
#include "frame/HostServices.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/IO.h"
#include "kvplatform/Memory.h"

using namespace kvsdk;

CLibPartWriter::CLibPartWriter()
    : sections_{{kSect2DScript, nullptr, 0},
                {kSect3DScript, nullptr, 0},
                {kSectParamScript, nullptr, 0},
                {kSectMasterScript, nullptr, 0}}
{
}

CLibPartWriter::~CLibPartWriter()
{
    mirelo::DeleteLocation(libPart_);
    Release();
}

void CLibPartWriter::SetLibPart(const LibPartRecord& record)
{
    // A record with the same location object may be set again; deleting it then would leave the
    // new record with a dead location.
    if (libPart_.location != record.location)
        mirelo::DeleteLocation(libPart_);
    libPart_ = record;
}

void CLibPartWriter::BeginText()
{
    DropCurrentText();
    currentText_ = BMAllocateHandle(kTextStep, kBMZeroFill);
    if (currentText_ == nullptr || BMError() != 0) {
        DropCurrentText();
        return;
    }
    capacity_ = kTextStep;
    (*currentText_)[0] = '\0';
    // The used length counts the zero byte, so an empty text has length 1.
    usedLength_ = 1;
}

// Moves the text into a new handle of exactly newSize bytes, larger or smaller. The caller sets
// capacity_ afterwards and must test currentText_, which is null after a failure or a size of zero
// or less.
void CLibPartWriter::Regrow(int32_t newSize)
{
    if (currentText_ == nullptr)
        return;
    QBHandle grown = newSize > 0 ? BMAllocateHandle(newSize, kBMZeroFill) : nullptr;
    if (grown == nullptr || BMError() != 0) {
        // A text that cannot be held whole is not written at all.
        if (grown != nullptr)
            BMKillHandle(&grown);
        DropCurrentText();
        return;
    }
    std::memcpy(*grown, *currentText_, size_t(std::min(usedLength_, newSize)));
    BMKillHandle(&currentText_);
    currentText_ = grown;
}

void CLibPartWriter::AppendText(const char* text)
{
    if (currentText_ == nullptr || text == nullptr)
        return;
    const int64_t length = int64_t(std::strlen(text));
    const int64_t needed = int64_t(usedLength_) + length;
    if (needed > capacity_) {
        // With 262144 bytes held and 262145 needed, this gives two steps, 524288. An exact
        // multiple gets a spare step: 524288 needed gives 786432.
        const int64_t capacity = (needed / kTextStep + 1) * kTextStep;
        if (capacity > std::numeric_limits<int32_t>::max()) {
            DropCurrentText();
            return;
        }
        Regrow(int32_t(capacity));
        if (currentText_ == nullptr)
            return;
        capacity_ = int32_t(capacity);
    }
    // Starts on the old zero byte and brings a new one: "abc" after an empty text fills bytes 0 to
    // 3, and the used length becomes 4.
    std::memcpy(*currentText_ + usedLength_ - 1, text, size_t(length) + 1);
    usedLength_ = int32_t(needed);
}

void CLibPartWriter::FinishSection(uint32_t sectionCode)
{
    if (currentText_ == nullptr)
        return;
    Regrow(usedLength_);  // the host receives the text and its zero byte, nothing more
    if (currentText_ == nullptr)
        return;
    capacity_ = usedLength_;
    Section* section = FindSection(sectionCode);
    // With an unknown code the text stays the current one until BeginText or Release drops it.
    if (section == nullptr)
        return;
    if (section->text != nullptr)
        BMKillHandle(&section->text);
    section->text = currentText_;
    section->length = usedLength_;
    // The section owns the handle now; clearing the pointer keeps DropCurrentText from killing it.
    currentText_ = nullptr;
}

// Empties all sections first, so a following WriteSections sends this text alone. A null text is
// stored as an empty one.
void CLibPartWriter::SetSectionText(const char* text, uint32_t sectionCode)
{
    Release();
    BeginText();
    AppendText(text);
    FinishSection(sectionCode);
}

// The library part is kept, so the writer can take new texts for the same target.
void CLibPartWriter::Release()
{
    DropCurrentText();
    for (Section& section : sections_) {
        if (section.text != nullptr)
            BMKillHandle(&section.text);
        section.length = 0;
    }
}

int32_t CLibPartWriter::WriteSections()
{
    for (const Section& section : sections_) {
        if (section.text == nullptr)
            continue;
        // A fresh header for each call carries nothing over from the section before.
        sectionHeader_ = SectionHeader{};
        sectionHeader_.sectType = section.code;
        const int32_t err = mirelo::host::UpdateLibPartSection(libPart_.index, &sectionHeader_, section.text);
        if (err != 0)
            return err;
    }
    return 0;
}

QBHandle CLibPartWriter::SectionText(uint32_t sectionCode) const
{
    const Section* section = FindSection(sectionCode);
    return section != nullptr ? section->text : nullptr;
}

int32_t CLibPartWriter::SectionLength(uint32_t sectionCode) const
{
    const Section* section = FindSection(sectionCode);
    return section != nullptr ? section->length : 0;
}

CLibPartWriter::Section* CLibPartWriter::FindSection(uint32_t sectionCode)
{
    for (Section& section : sections_)
        if (section.code == sectionCode)
            return &section;
    return nullptr;
}

const CLibPartWriter::Section* CLibPartWriter::FindSection(uint32_t sectionCode) const
{
    return const_cast<CLibPartWriter*>(this)->FindSection(sectionCode);
}

void CLibPartWriter::DropCurrentText()
{
    if (currentText_ != nullptr)
        BMKillHandle(&currentText_);
    currentText_ = nullptr;
    usedLength_ = 0;
    capacity_ = 0;
}
