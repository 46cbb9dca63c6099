// The plan: the elements the user has drawn, some of them selected. 'SAVE' writes the
// selected ones as a library part, and GetSelectionInfo tells whether there are any.
//
// Plan file (UTF-8 text), one element per line:
//
//     # kind   name          x     y     z     width  depth  height  [*]
//     Wand     "Wand Nord"   0     0     0     4.00   0.30   2.60    *
//     Tisch    Esstisch      1.2   1.0   0     1.60   0.90   0.75
//
// The box is the element's lowest corner (x, y, z) and its size along x, y and z
// (width, depth, height, none negative), in metres with a decimal point. A name with
// blanks stands in double quotes. A "*" at the end selects the element. Blank lines
// and lines starting with "#" are skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvhost {

struct PlanElement {
    std::string kind;          // UTF-8
    std::string name;          // UTF-8
    double x = 0, y = 0, z = 0;
    double width = 0, depth = 0, height = 0;
    bool selected = false;
};

// The box around the selected elements.
struct PlanExtent {
    double minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
    double SizeX() const { return maxX - minX; }
    double SizeY() const { return maxY - minY; }
    double SizeZ() const { return maxZ - minZ; }
};

class Plan {
public:
    // False with a message naming the file, the line and the fault.
    static bool Read(const std::string& path, Plan* plan, std::string* error);
    static bool Parse(const std::string& text, const std::string& fileName, Plan* plan, std::string* error);

    void Add(PlanElement element) { elements_.push_back(std::move(element)); }
    const std::vector<PlanElement>& Elements() const { return elements_; }

    void SelectAll();
    void SelectNone();
    // Selects exactly the elements given by number (from 1) or by name; false with a
    // message, and the selection unchanged, when one of them is not in the plan.
    bool Select(const std::vector<std::string>& which, std::string* error);
    std::vector<const PlanElement*> Selected() const;
    std::optional<PlanExtent> SelectionExtent() const;

private:
    std::vector<PlanElement> elements_;
};

} // namespace kvhost
