/*
 * Reads a plan from text, one element a line, and keeps track of which elements are selected. Read
 * loads the file and hands it to Parse, which splits each line into words, checks them and
 * replaces the caller's plan only once every line has passed. The selection is a flag on each
 * element: a trailing "*" in the text sets it, the Select methods change it, and Selected and
 * SelectionExtent work from it.
 */
#include "kvhost/services/Plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "kvhost/system/FileSystem.h"
#include "kvhost/text/Words.h"

namespace kvhost {

namespace {

bool ParseNumber(const std::string& word, double* value)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, *value);
    // The whole word has to be used up, so "1.5m" fails although it starts with a number.
    // from_chars also accepts "inf" and "nan", which the last test turns away.
    return ec == std::errc() && ptr == end && std::isfinite(*value);
}

bool ParseElement(const std::vector<std::string>& words, PlanElement* element, std::string* fault)
{
    size_t count = words.size();
    // Only a "*" in last place marks a selection. It is taken off the count, so a marked line has
    // nine words and still passes the test for eight.
    bool selected = count > 0 && words.back() == "*";
    if (selected)
        --count;
    if (count != 8) {
        *fault = "expected a kind, a name and six numbers (x y z width depth height), then an optional \"*\"";
        return false;
    }
    element->kind = words[0];
    element->name = words[1];
    element->selected = selected;
    double* numbers[] = {&element->x, &element->y, &element->z,
                         &element->width, &element->depth, &element->height};
    for (size_t i = 0; i < 6; ++i) {
        if (!ParseNumber(words[2 + i], numbers[i])) {
            *fault = "'" + words[2 + i] + "' is not a number";
            return false;
        }
    }
    // Zero is allowed, so an element may be flat. Sizes that are not negative keep x + width at or
    // above x, which SelectionExtent relies on.
    if (element->width < 0 || element->depth < 0 || element->height < 0) {
        *fault = "a size is negative";
        return false;
    }
    return true;
}

} // namespace

bool Plan::Read(const std::string& path, Plan* plan, std::string* error)
{
    // The system's reason goes with the refusal: a missing file, a closed folder, ...
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error))
        return false;
    return Parse(std::string(bytes.begin(), bytes.end()), path, plan, error);
}

bool Plan::Parse(const std::string& text, const std::string& fileName, Plan* plan, std::string* error)
{
    Plan parsed;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the one an editor
    // shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (IsBlankOrComment(line))
            continue;
        std::vector<std::string> words;
        std::string fault;
        PlanElement element;
        if (!SplitWords(line, &words, &fault) || !ParseElement(words, &element, &fault)) {
            *error = fileName + ":" + std::to_string(number) + ": " + fault;
            return false;
        }
        parsed.Add(std::move(element));
    }
    *plan = std::move(parsed);
    return true;
}

void Plan::SelectAll()
{
    for (PlanElement& element : elements_)
        element.selected = true;
}

void Plan::SelectNone()
{
    for (PlanElement& element : elements_)
        element.selected = false;
}

bool Plan::Select(const std::vector<std::string>& which, std::string* error)
{
    // Choices are gathered apart from the elements, so an unknown word leaves the old selection as
    // it was. An empty list is valid and selects nothing.
    std::vector<bool> chosen(elements_.size(), false);
    for (const std::string& word : which) {
        size_t number = 0;
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
        bool isNumber = ec == std::errc() && ptr == word.data() + word.size();
        auto named = std::find_if(elements_.begin(), elements_.end(),
                                  [&](const PlanElement& e) { return e.name == word; });
        // Numbers are positions from 1. A word that is wholly a number is never tried as a name:
        // with two elements, "3" fails even if one is called 3. When several elements share a
        // name, the first is taken.
        if (isNumber && number >= 1 && number <= elements_.size()) {
            chosen[number - 1] = true;
        } else if (!isNumber && named != elements_.end()) {
            chosen[size_t(named - elements_.begin())] = true;
        } else {
            *error = "no element '" + word + "' in the plan";
            return false;
        }
    }
    for (size_t i = 0; i < elements_.size(); ++i)
        elements_[i].selected = chosen[i];
    return true;
}

// The pointers lead into elements_, so they hold only until elements are added or the plan is
// replaced.
std::vector<const PlanElement*> Plan::Selected() const
{
    std::vector<const PlanElement*> selected;
    for (const PlanElement& element : elements_) {
        if (element.selected)
            selected.push_back(&element);
    }
    return selected;
}

std::optional<PlanExtent> Plan::SelectionExtent() const
{
    std::optional<PlanExtent> extent;
    for (const PlanElement* e : Selected()) {
        if (!extent) {
            // The first element sets the box, so the origin is not drawn in. From x 2, width 3 and
            // x -1, width 1 come minX -1 and maxX 5. With nothing selected the result stays empty.
            extent = PlanExtent{e->x, e->y, e->z, e->x + e->width, e->y + e->depth, e->z + e->height};
            continue;
        }
        extent->minX = std::min(extent->minX, e->x);
        extent->minY = std::min(extent->minY, e->y);
        extent->minZ = std::min(extent->minZ, e->z);
        extent->maxX = std::max(extent->maxX, e->x + e->width);
        extent->maxY = std::max(extent->maxY, e->y + e->depth);
        extent->maxZ = std::max(extent->maxZ, e->z + e->height);
    }
    return extent;
}

} // namespace kvhost
