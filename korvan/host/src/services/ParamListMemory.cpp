/*
 * Remembers which ParamSection a handed-out record list came from, in a ring of kKept entries
 * where the newest overwrites the oldest. Remember stores the handle with its record names, and
 * SourceOf gives the section back only while the handle still holds those names in that order.
 */
#include "kvhost/services/ParamListMemory.h"

#include <cstring>

#include "korvan/sdk/Records.h"
#include "kvplatform/Memory.h"

namespace kvhost {

namespace {

std::vector<std::string> RecordNames(QBHandle list)
{
    std::vector<std::string> names;
    BMSize size = BMGetHandleSize(list);
    size_t count = size > 0 ? size_t(size) / sizeof(kvsdk::ParamRecord) : 0;
    for (size_t i = 0; i < count; ++i) {
        const auto* record = reinterpret_cast<const kvsdk::ParamRecord*>(*list) + i;
        names.emplace_back(record->name, strnlen(record->name, sizeof(record->name)));
    }
    return names;
}

} // namespace

void ParamListMemory::Remember(QBHandle list, const ParamSection& source)
{
    if (list == nullptr)
        return;
    for (Entry& entry : entries_) {
        // A handle value can come round again for a new list; the stale entry would otherwise be
        // found first.
        if (entry.list == list)
            entry = Entry();
    }
    entries_[next_] = Entry{list, RecordNames(list), source};
    next_ = (next_ + 1) % kKept;
}

const ParamSection* ParamListMemory::SourceOf(QBHandle list) const
{
    if (list == nullptr)
        return nullptr;
    for (const Entry& entry : entries_) {
        if (entry.list == list)
            return RecordNames(list) == entry.names ? &entry.source : nullptr;
    }
    return nullptr;
}

} // namespace kvhost
