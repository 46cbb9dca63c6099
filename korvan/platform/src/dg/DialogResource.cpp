/*
 * Turns the bytes of a dialog resource into a DialogView. ParseDialogResource checks the leading
 * byte count against the size it was given, then confines a Reader to the counted bytes. Each
 * successful read moves the Reader on, so the reads must follow the order of the fields. The first
 * failure ends the parse and can leave the layout partly filled.
 */
#include "dg/DialogResource.h"

#include <cstring>

namespace kvplatform::dg {
namespace {

// Reads little-endian values and zero-ended texts, never past its end.
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    bool Int16(int16_t* value)
    {
        // pos_ never passes size_, so this unsigned difference cannot wrap around.
        if (size_ - pos_ < 2)
            return false;
        uint16_t raw;
        // Copied rather than cast, since a text of any length may leave the next value at an odd
        // address.
        std::memcpy(&raw, data_ + pos_, 2);
        *value = int16_t(raw);
        pos_ += 2;
        return true;
    }
    bool Skip16(int count)
    {
        int16_t ignored;
        for (int i = 0; i < count; ++i)
            if (!Int16(&ignored))
                return false;
        return true;
    }
    bool Text(std::string* text)
    {
        const void* zero = std::memchr(data_ + pos_, 0, size_ - pos_);
        if (zero == nullptr)
            return false;
        const auto length = uint32_t(static_cast<const uint8_t*>(zero) - (data_ + pos_));
        text->assign(reinterpret_cast<const char*>(data_ + pos_), length);
        // Steps over the zero byte too: "OK" moves the position by 3.
        pos_ += length + 1;
        return true;
    }
    uint32_t Position() const { return pos_; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t pos_ = 0;
};

// On false, an empty reason means the data ran out, and the caller then words the message.
bool ReadItem(Reader& in, KV::DialogItemView* item, std::string* reason)
{
    if (!in.Int16(&item->number) || !in.Int16(&item->kind) || !in.Int16(&item->style) ||
        !in.Int16(&item->x) || !in.Int16(&item->y) || !in.Int16(&item->width) || !in.Int16(&item->height))
        return false;
    switch (item->kind) {
    case KV::kItemButton: return in.Skip16(1) && in.Text(&item->text);
    case KV::kItemStaticText: return in.Skip16(2) && in.Text(&item->text);
    case KV::kItemPopup: return in.Skip16(3);
    case KV::kItemSeparator: return true;
    default:
        *reason = "item " + std::to_string(item->number) + " has the unknown kind " + std::to_string(item->kind);
        return false;
    }
}

} // namespace

bool ParseDialogResource(const uint8_t* data, uint32_t size, KV::DialogView* layout, std::string* reason)
{
    uint32_t count = 0;
    if (size < 4) {
        *reason = "no byte count";
        return false;
    }
    std::memcpy(&count, data, 4);
    // Subtracting from size, known to be at least 4, avoids the overflow that count + 4 could
    // have.
    if (count > size - 4) {
        *reason = "byte count " + std::to_string(count) + " exceeds the resource";
        return false;
    }
    Reader in(data + 4, count);
    int16_t itemCount = 0;
    if (!in.Skip16(4) || !in.Int16(&layout->width) || !in.Int16(&layout->height) ||
        !in.Text(&layout->title) || !in.Int16(&itemCount) || itemCount < 0) {
        *reason = "header ends too soon";
        return false;
    }
    layout->items.clear();
    for (int16_t i = 0; i < itemCount; ++i) {
        KV::DialogItemView item;
        // Cleared so that a text left from before is not taken for this item's fault.
        reason->clear();
        if (!ReadItem(in, &item, reason)) {
            // The Reader starts behind the byte count, so 4 is added to give the position within
            // the whole resource.
            if (reason->empty())
                *reason = "item " + std::to_string(i + 1) + " of " + std::to_string(itemCount) +
                          " ends too soon, at byte " + std::to_string(in.Position() + 4);
            return false;
        }
        layout->items.push_back(std::move(item));
    }
    return true;
}

} // namespace kvplatform::dg
