/*
 * Allocates the blocks for generated texts, frees them through an owner and appends to them within
 * a fixed size. A sink does not own its block, which must outlive it.
 */
#include "scripts/TextBlocks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "frame/BoundedCopy.h"
#include "kvplatform/Memory.h"

namespace mirelo::scripts {

char* AllocateTextBlock(int64_t size, int32_t flags)
{
    // Tested before the cast below, which could otherwise turn a large size into a small one.
    if (size <= 0 || size > std::numeric_limits<BMSize>::max())
        return nullptr;
    void* block = BMAllocatePtr(BMSize(size), flags);
    if (block != nullptr && BMError() != 0)
        BMKillPtr(&block);
    return static_cast<char*>(block);
}

int32_t HandleTextLength(QBHandle text)
{
    if (text == nullptr || *text == nullptr)
        return 0;
    // The handle's size bounds the count, as its text need not end in a zero byte.
    return int32_t(strnlen(*text, size_t(BMGetHandleSize(text))));
}

void CTextBlock::Reset(char* block)
{
    if (block_ != nullptr)
        BMKillPtr(&block_);
    block_ = block;
}

char* CTextBlock::Release()
{
    char* block = block_;
    block_ = nullptr;
    return block;
}

CTextSink::CTextSink(char* block, int64_t size) : block_(block), size_(size)
{
    if (size_ > 0)
        block_[0] = '\0';
}

void CTextSink::Append(const char* text)
{
    if (length_ + 1 < size_)
        length_ += CopyText(block_ + length_, size_t(size_ - length_), text);
}

void CTextSink::Append(const char* text, int64_t count)
{
    // The room passed on includes the zero byte: with size 10, length 4 and count 3 it is 4, so
    // three characters are copied.
    if (count > 0 && length_ + 1 < size_)
        length_ += CopyText(block_ + length_, size_t(std::min(count + 1, size_ - length_)), text);
}

void CTextSink::AppendChar(char c)
{
    if (c != '\0' && length_ + 1 < size_) {
        block_[length_++] = c;
        block_[length_] = '\0';
    }
}

} // namespace mirelo::scripts
