// Memory manager blocks held for the length of one call, and bounded appends into
// them: the generated script texts never run past the block they were sized for.
#pragma once

#include <cstdint>

#include "kvplatform/Handle.h"

namespace mirelo::scripts {

// Fixed text areas of the collection macro update.
constexpr int32_t kHeaderAreaLen = 160;    // the header comment
constexpr int32_t kTemplateAreaLen = 1024; // the call template

// A new pointer block of `size` bytes, or null when the memory manager gives none,
// reports an error right after, or the size does not fit its size type.
char* AllocateTextBlock(int64_t size, int32_t flags = 0);

// Length of the text in a section handle, never counting past the block.
int32_t HandleTextLength(QBHandle text);

// Owns a pointer block of the memory manager.
class CTextBlock {
public:
    explicit CTextBlock(char* block = nullptr) : block_(block) {}
    ~CTextBlock() { Reset(); }
    CTextBlock(const CTextBlock&) = delete;
    CTextBlock& operator=(const CTextBlock&) = delete;

    char* Get() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }
    void Reset(char* block = nullptr);
    char* Release();  // hands the block to the caller

private:
    char* block_;
};

// Appends texts to a block of known size, always ended by a zero byte. What does not
// fit is cut; callers size their blocks so that nothing is.
class CTextSink {
public:
    CTextSink(char* block, int64_t size);

    void Append(const char* text);                  // a zero-ended text
    void Append(const char* text, int64_t count);   // `count` characters of a text
    void AppendChar(char c);
    int64_t Length() const { return length_; }

private:
    char* block_;
    int64_t size_;
    int64_t length_ = 0;
};

} // namespace mirelo::scripts
