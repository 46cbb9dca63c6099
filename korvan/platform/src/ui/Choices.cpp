/*
 * Turns typed text into values and looks up dialog items, reporting a failure as an empty
 * optional, false or null. SplitWord trims both parts, so its rest can go straight to ParseNumber,
 * which accepts no blanks. The finders return the first match in item order as a pointer into the
 * caller's DialogView, so it must not outlive those items.
 */
#include "ui/Choices.h"

#include "kvplatform/Texts.h"

namespace kvplatform::ui {

std::string Trim(const std::string& text)
{
    const char* const space = " \t\r\n";
    const size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::pair<std::string, std::string> SplitWord(const std::string& text)
{
    const std::string trimmed = Trim(text);
    const size_t end = trimmed.find_first_of(" \t");
    if (end == std::string::npos)
        return {trimmed, std::string()};
    return {trimmed.substr(0, end), Trim(trimmed.substr(end))};
}

std::optional<int16_t> ParseNumber(const std::string& text)
{
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    // Five digits at most keep the sum below 100000, so it cannot overflow; a lone "-" is refused
    // too.
    if (text.size() == digitsFrom || text.size() - digitsFrom > 5)
        return std::nullopt;
    long value = 0;
    for (size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (digitsFrom == 1)
        value = -value;
    // Tested after the sign is applied, since the range is uneven: "-32768" passes and "32768"
    // does not.
    if (value < INT16_MIN || value > INT16_MAX)
        return std::nullopt;
    return int16_t(value);
}

bool IsTypedFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Without the cast, a signed char would make umlauts and other bytes from 0x80 negative and
    // refuse them as control bytes.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

const KV::DialogItemView* FindItem(const KV::DialogView& dialog, int16_t number)
{
    for (const KV::DialogItemView& item : dialog.items)
        if (item.number == number)
            return &item;
    return nullptr;
}

const KV::DialogItemView* FirstPopup(const KV::DialogView& dialog)
{
    for (const KV::DialogItemView& item : dialog.items)
        if (item.kind == KV::kItemPopup)
            return &item;
    return nullptr;
}

const KV::DialogItemView* FindButton(const KV::DialogView& dialog, const std::string& text, bool ignoreCase)
{
    for (const KV::DialogItemView& item : dialog.items)
        if (item.kind == KV::kItemButton &&
            CHCompareASCII(item.text.c_str(), text.c_str(), ignoreCase ? kCHIgnoreCase : kCHExact) == 0)
            return &item;
    return nullptr;
}

} // namespace kvplatform::ui
