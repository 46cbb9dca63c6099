/*
 * Folds and compares Windows-1252 texts through CHFoldCase.
 */
#include "kvhost/text/TextFold.h"

#include "kvplatform/Texts.h"

namespace kvhost {

std::string FoldCase(const std::string& cp1252)
{
    return CHFoldCase(cp1252);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    // Texts of different length are unequal without being folded.
    return a.size() == b.size() && CHFoldCase(a) == CHFoldCase(b);
}

} // namespace kvhost
