/*
 * Collects a part's sections in memory between Begin and Take, and separately keeps one old part
 * for a held save. Begin drops content collected earlier but leaves the held part alone.
 */
#include "kvhost/services/PartTransaction.h"

#include <algorithm>

namespace kvhost {

void PartTransaction::Begin(std::string path, std::string unID, std::string parentUnID)
{
    content_ = Content{std::move(path), std::move(unID), std::move(parentUnID), {}};
    open_ = true;
}

void PartTransaction::Add(PartSection section)
{
    auto same = std::find_if(content_.sections.begin(), content_.sections.end(),
                             [&](const PartSection& s) { return s.code == section.code; });
    if (same != content_.sections.end())
        *same = std::move(section);
    else
        content_.sections.push_back(std::move(section));
}

PartTransaction::Content PartTransaction::Take()
{
    open_ = false;
    return std::move(content_);
}

std::optional<LibraryPart> PartTransaction::TakeHeld()
{
    std::optional<LibraryPart> old = std::move(held_);
    // A moved-from optional still counts as full, so without the reset the part would seem held.
    held_.reset();
    return old;
}

} // namespace kvhost
