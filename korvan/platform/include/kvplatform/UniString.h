// QB::UniString: UTF-16 text.
#pragma once

#include <cstdint>
#include <string>

namespace QB {

class UniString {
public:
    UniString() = default;
    explicit UniString(std::u16string text) : text_(std::move(text)) {}

    static UniString FromCp1252(const std::string& text);
    static UniString FromUtf8(const std::string& text);

    // 8-bit Windows-1252 text of the characters [from, from + count) (count -1: to the
    // end). Code page 0 is Windows-1252; characters it lacks become '?'.
    std::string ToCStr(int32_t from, int32_t count, int32_t codePage, int32_t errorMode) const;
    std::string ToUtf8() const;

    int32_t GetLength() const { return int32_t(text_.size()); }
    const std::u16string& Get() const { return text_; }
    bool operator==(const UniString& other) const { return text_ == other.text_; }

private:
    std::u16string text_;
};

} // namespace QB
