/*
 * Keeps the open dialogs in one static list, together with the changing state of their popups.
 * OpenNewDialog picks an id and appends the dialog, FindOpenDialog finds it again by that id, and
 * CloseDialog destroys it, which ends every pointer or reference to it. View merges the popups'
 * state into a copy of the layout, so the stored layout keeps no entries from them.
 */
#include "dg/OpenDialogs.h"

#include <algorithm>
#include <memory>

#include "dg/DialogResource.h"

namespace kvplatform::dg {
namespace {

struct Registry {
    std::vector<std::unique_ptr<OpenDialog>> open;  // stable addresses across nesting
    int16_t lastId = 0;
};

Registry& Dialogs()
{
    static Registry registry;
    return registry;
}

} // namespace

void Popup::Insert(int16_t position)
{
    // Position count + 1 appends, just as -1 does; the INT16_MAX limit keeps each position within
    // 16 bits.
    const auto count = int16_t(entries_.size());
    if (count == INT16_MAX || position == 0 || position < -1 || position > count + 1)
        return;
    const int16_t index = position == -1 ? count : int16_t(position - 1);
    entries_.insert(entries_.begin() + index, PopupEntry());
    // index counts from 0 and selected_ from 1: with entry 2 selected, an insert at position 2
    // moves the selection to 3, one at position 3 leaves it.
    if (selected_ > index)
        ++selected_;
    KeepSelectionValid();
}

void Popup::Delete(int16_t position)
{
    if (position == 0) {
        entries_.clear();
        selected_ = 0;
        return;
    }
    const auto count = int16_t(entries_.size());
    const int16_t index = position == -1 ? int16_t(count - 1) : int16_t(position - 1);
    if (index < 0 || index >= count)
        return;
    entries_.erase(entries_.begin() + index);
    // Deleting entry 1 turns selection 3 into 2. Deleting the selected entry itself keeps the
    // number, so the next entry takes over, or the new last one.
    if (selected_ > index + 1)
        --selected_;
    KeepSelectionValid();
}

// The pointer holds only until the next Insert or Delete, which may move the entries.
PopupEntry* Popup::Entry(int16_t position)
{
    const auto count = int16_t(entries_.size());
    const int16_t index = position == -1 ? int16_t(count - 1) : int16_t(position - 1);
    return index >= 0 && index < count ? &entries_[size_t(index)] : nullptr;
}

bool Popup::Select(int16_t entry)
{
    if (entry < 1 || entry > int16_t(entries_.size()))
        return false;
    selected_ = entry;
    return true;
}

void Popup::KeepSelectionValid()
{
    const auto count = int16_t(entries_.size());
    selected_ = count == 0 ? int16_t(0) : std::clamp<int16_t>(selected_, 1, count);
}

OpenDialog::OpenDialog(int16_t id, KV::DialogView layout) : layout_(std::move(layout))
{
    layout_.dialogId = id;
    // The bare subscript creates an empty popup; popup items with the same number share one.
    for (const KV::DialogItemView& item : layout_.items)
        if (item.kind == KV::kItemPopup)
            popups_[item.number];
}

Popup* OpenDialog::FindPopup(int16_t item)
{
    const auto it = popups_.find(item);
    return it != popups_.end() ? &it->second : nullptr;
}

KV::DialogView OpenDialog::View() const
{
    KV::DialogView view = layout_;
    for (KV::DialogItemView& item : view.items) {
        const auto it = popups_.find(item.number);
        if (item.kind != KV::kItemPopup || it == popups_.end())
            continue;
        item.entries.clear();
        for (const PopupEntry& entry : it->second.Entries())
            item.entries.push_back(entry.text);
        item.selectedEntry = it->second.Selected();
    }
    return view;
}

OpenDialog& OpenNewDialog(KV::DialogView layout)
{
    Registry& dialogs = Dialogs();
    int16_t id = dialogs.lastId;
    // Counts on from the last id given, even if that dialog has closed, and goes from 32767 back
    // to 1, so ids stay positive.
    do
        id = id == INT16_MAX ? int16_t(1) : int16_t(id + 1);
    while (id == layout.resourceId || FindOpenDialog(id) != nullptr);
    dialogs.lastId = id;
    dialogs.open.push_back(std::make_unique<OpenDialog>(id, std::move(layout)));
    return *dialogs.open.back();
}

void CloseDialog(int16_t id)
{
    auto& open = Dialogs().open;
    open.erase(std::remove_if(open.begin(), open.end(), [id](const auto& d) { return d->Id() == id; }),
               open.end());
}

OpenDialog* FindOpenDialog(int16_t id)
{
    for (const auto& dialog : Dialogs().open)
        if (dialog->Id() == id)
            return dialog.get();
    return nullptr;
}

} // namespace kvplatform::dg
