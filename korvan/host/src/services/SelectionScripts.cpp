/*
 * Turns the selected plan elements into the text of a 2D and a 3D script, with each position
 * measured from the selection's lowest corner. Both scripts start with the same heading and loop
 * over the elements in the order given, and Number formats each coordinate and size.
 */
#include "services/SelectionScripts.h"

#include <cmath>
#include <cstdio>

#include "kvplatform/Texts.h"

namespace kvhost::services {

namespace {

// Up to four decimals, without trailing zeros: 4, 0.3, -1.25.
std::string Number(double value)
{
    char text[64];
    // Values that would round to zero become a plain 0.0 first; otherwise -0.00003 would print as
    // -0.0000 and end up as "-0".
    std::snprintf(text, sizeof(text), "%.4f", std::fabs(value) < 0.00005 ? 0.0 : value);
    std::string result(text);
    // Four decimals are always printed, so trimming zeros stops at the point at the latest:
    // 100.0000 becomes "100." and then "100", not "1".
    result.erase(result.find_last_not_of('0') + 1);
    if (result.back() == '.')
        result.pop_back();
    return result;
}

std::string Heading(const std::vector<const PlanElement*>& elements)
{
    return "! Gesicherte Auswahl: " + std::to_string(elements.size()) +
           (elements.size() == 1 ? " Element\n" : " Elemente\n");
}

std::string ElementComment(const PlanElement& element)
{
    return "! " + CHUtf8ToCp1252(element.kind) + " \"" + CHUtf8ToCp1252(element.name) + "\"\n";
}

} // namespace

std::string SelectionScript2D(const std::vector<const PlanElement*>& elements, const PlanExtent& extent)
{
    std::string script = Heading(elements);
    for (const PlanElement* e : elements) {
        // With minX 2, an element at x 3.5 and 1.2 wide runs from 1.5 to 2.7.
        double x = e->x - extent.minX, y = e->y - extent.minY;
        script += ElementComment(*e);
        script += "rect2 " + Number(x) + ", " + Number(y) + ", " + Number(x + e->width) + ", " +
                  Number(y + e->depth) + "\n";
    }
    return script;
}

std::string SelectionScript3D(const std::vector<const PlanElement*>& elements, const PlanExtent& extent)
{
    std::string script = Heading(elements);
    for (const PlanElement* e : elements) {
        script += ElementComment(*e);
        script += "add " + Number(e->x - extent.minX) + ", " + Number(e->y - extent.minY) + ", " +
                  Number(e->z - extent.minZ) + "\n";
        script += "block " + Number(e->width) + ", " + Number(e->depth) + ", " + Number(e->height) + "\n";
        // Takes back this element's `add`, so that the next one is again placed from the
        // selection's corner and not from this element.
        script += "del 1\n";
    }
    return script;
}

} // namespace kvhost::services
