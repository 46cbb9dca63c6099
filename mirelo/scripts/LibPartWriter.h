// Collects the script texts of one existing library part in growable handles and
// stores them into that library part through the host, one section after the other.
#pragma once

#include <cstdint>

#include "korvan/sdk/Records.h"
#include "kvplatform/Handle.h"

class CLibPartWriter {
public:
    static constexpr int32_t kTextStep = 0x40000;  // texts grow in whole steps of this size

    CLibPartWriter();
    ~CLibPartWriter();
    CLibPartWriter(const CLibPartWriter&) = delete;
    CLibPartWriter& operator=(const CLibPartWriter&) = delete;

    // Takes `record` as the library part to write; its location object now belongs
    // to the writer.
    void SetLibPart(const kvsdk::LibPartRecord& record);

    void BeginText();
    void Regrow(int32_t newSize);
    void AppendText(const char* text);
    void FinishSection(uint32_t sectionCode);
    void SetSectionText(const char* text, uint32_t sectionCode);
    void Release();
    // Writes every held section in the order 2D, 3D, parameter script, master script
    // and stops at the first host error, which it returns.
    int32_t WriteSections();

    // What the writer holds.
    QBHandle CurrentText() const { return currentText_; }
    int32_t UsedLength() const { return usedLength_; }
    int32_t Capacity() const { return capacity_; }
    QBHandle SectionText(uint32_t sectionCode) const;
    int32_t SectionLength(uint32_t sectionCode) const;

private:
    struct Section {
        uint32_t code;
        QBHandle text;
        int32_t length;  // the used length the text had when it was finished
    };

    Section* FindSection(uint32_t sectionCode);
    const Section* FindSection(uint32_t sectionCode) const;
    void DropCurrentText();

    kvsdk::SectionHeader sectionHeader_{};
    int32_t usedLength_ = 0;
    int32_t capacity_ = 0;
    QBHandle currentText_ = nullptr;
    Section sections_[4];  // in the order of writing
    kvsdk::LibPartRecord libPart_{};
};
