#include "kvhost/part/SourceChecks.h"

#include <algorithm>
#include <utility>

#include "korvan/sdk/FourCC.h"
#include "kvhost/part/SourceKinds.h"
#include "kvhost/text/TextFold.h"

namespace kvhost {

namespace {

const char kOpen[] = "[macro_call";
const char kClose[] = "macro_call]";
constexpr size_t kMarkerLength = 11;

struct Script {
    const char* name;  // as the add-on's debug lines name it
    std::string text;  // Windows-1252, as built
    std::string folded;
    int firstLine;     // where its text begins in the source, 0 when it is not text there
};

std::string Where(const PartSource& source, int line)
{
    return source.fileName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

int LineAt(const Script& script, size_t at)
{
    if (script.firstLine <= 0)
        return 0;
    int line = script.firstLine;
    for (size_t i = 0; i < at && i < script.text.size(); ++i)
        line += script.text[i] == '\n';
    return line;
}

bool ScriptOf(const PartSource& source, uint32_t code, const char* name, Script* script)
{
    for (size_t i = 0; i < source.part.sections.size(); ++i) {
        const PartSection& section = source.part.sections[i];
        if (section.code != code)
            continue;
        // A script ends at its first zero byte, as the add-on reads it.
        const std::string text(section.content.begin(), section.content.end());
        script->name = name;
        script->text = text.substr(0, text.find('\0'));
        script->folded = FoldCase(script->text);
        script->firstLine = source.sectionTextLines[i];
        return true;
    }
    return false;
}

// The marker faults of one script; true when it holds a whole block, whose template
// (the text between the markers) is then `templateAt` and `templateEnd`.
bool CheckMarkers(const PartSource& source, const Script& script, std::vector<std::string>* warnings,
                  size_t* templateAt, size_t* templateEnd)
{
    const size_t open = script.folded.find(kOpen);
    if (open == std::string::npos)
        return false;
    const std::string what = "the " + std::string(script.name) + " script's ";
    const size_t early = script.folded.find(kClose);
    if (early < open)
        warnings->push_back(Where(source, LineAt(script, early)) + what +
                            "text names the marker \"MACRO_CALL]\" before its call template block: name the "
                            "markers only in the source's # comments");
    const size_t lineStart = script.text.rfind('\n', open) == std::string::npos ? 0 : script.text.rfind('\n', open) + 1;
    if (script.text.substr(lineStart, open - lineStart).find_first_not_of(" \t!") != std::string::npos)
        warnings->push_back(Where(source, LineAt(script, open)) + what +
                            "first \"[MACRO_CALL\" stands in text, and the add-on takes the call template from "
                            "there: start the block with \"![MACRO_CALL\" at the beginning of a line, and name the "
                            "markers only in the source's # comments");
    const size_t close = script.folded.find(kClose, open + kMarkerLength);
    if (close == std::string::npos) {
        warnings->push_back(Where(source, LineAt(script, open)) + what +
                            "\"[MACRO_CALL\" has no \"MACRO_CALL]\" after it: the add-on reads no call template "
                            "from it and keeps the lines from there on as they are; end the template with a "
                            "\"!MACRO_CALL]\" line");
        return false;
    }
    *templateAt = open + kMarkerLength;
    *templateEnd = close;
    return true;
}

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// The name at `at` (empty when none starts there), `at` moved past it.
std::string NameAt(const std::string& line, size_t* at)
{
    const size_t start = *at;
    if (start >= line.size() || !IsNameStart(line[start]) || (start > 0 && IsNameChar(line[start - 1])))
        return std::string();
    while (*at < line.size() && IsNameChar(line[*at]))
        ++*at;
    return line.substr(start, *at - start);
}

void SkipBlanks(const std::string& line, size_t* at)
{
    while (*at < line.size() && (line[*at] == ' ' || line[*at] == '\t' || line[*at] == '\r'))
        ++*at;
}

// The pairs "NAME=VALUE" of one line whose VALUE is a plain name, followed by a comma
// or the line's end; quoted texts are passed over. With `afterKeyword`, only those after
// the word "parameters", which then is cleared once found.
std::vector<std::pair<std::string, std::string>> HandedOver(const std::string& line, bool* afterKeyword)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t at = 0; at < line.size();) {
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            at = close == std::string::npos ? line.size() : close + 1;
            continue;
        }
        std::string name = NameAt(line, &at);
        if (name.empty()) {
            ++at;
            continue;
        }
        if (*afterKeyword) {
            *afterKeyword = !EqualIgnoringCase(name, "parameters");
            continue;
        }
        size_t next = at;
        SkipBlanks(line, &next);
        if (next >= line.size() || line[next] != '=')
            continue;
        ++next;
        SkipBlanks(line, &next);
        const std::string value = NameAt(line, &next);
        SkipBlanks(line, &next);
        if (!value.empty() && (next >= line.size() || line[next] == ','))
            pairs.emplace_back(name, value);
        at = std::max(at + 1, next);
    }
    return pairs;
}

// Every VALUE of "NAME=VALUE" after "parameters" in the call template that is a plain
// name and no parameter of the macro. Each line is read as the calls get it: its first
// "!" makes it live, a later one starts a comment; quoted texts become file names.
void CheckHandedOver(const PartSource& source, const Script& script, size_t at, size_t end,
                     std::vector<std::string>* warnings)
{
    bool beforeKeyword = true;
    while (at < end) {
        const size_t lineEnd = std::min(end, script.text.find('\n', at));
        std::string line = script.text.substr(at, lineEnd - at);
        if (const size_t bang = line.find('!'); bang != std::string::npos)
            line = line.substr(0, bang) + " " + line.substr(bang + 1, line.find('!', bang + 1) - bang - 1);
        for (const auto& [name, value] : HandedOver(line, &beforeKeyword)) {
            if (SourceParamIndex(source, value.c_str()) >= 0)
                continue;
            warnings->push_back(Where(source, LineAt(script, at)) + "the call template hands over " + name + "=" +
                                value + ", but the collection macro '" + source.name + "' has no parameter " + value +
                                ": give it one, or hand over another value");
        }
        at = lineEnd + 1;
    }
}

} // namespace

std::vector<std::string> CollectionMacroWarnings(const std::vector<PartSource>& sources)
{
    std::vector<std::string> warnings;
    for (const PartSource& source : sources) {
        const PartSource* container = ContainerTypeNaming(source, sources);
        const int ptype = SourceParamIndex(source, "qb_ptype");
        if (container && ptype < 0)
            warnings.push_back(Where(source, source.nameLine) + "the collection macro '" + source.name +
                               "' (the coll_guid of '" + container->name +
                               "') has no parameter qb_ptype, which the calls the add-on writes test: give it "
                               "a text parameter qb_ptype");
        if (!container && ptype < 0)
            continue;
        if (ptype >= 0 && source.params.params[size_t(ptype)].Kind() != kParamText)
            warnings.push_back(Where(source, source.paramLines[size_t(ptype)]) +
                               "the parameter qb_ptype of the collection macro '" + source.name +
                               "' is not a text, and the calls the add-on writes compare it with texts: make it "
                               "a text parameter");
        // The template is read from the 2D script, or from the 3D script when the 2D
        // script gives none.
        bool templateFound = false;
        for (const auto& [code, name] : {std::pair{kvsdk::kSect2DScript, "2D"}, std::pair{kvsdk::kSect3DScript, "3D"}}) {
            Script script;
            size_t at = 0, end = 0;
            if (!ScriptOf(source, code, name, &script) || !CheckMarkers(source, script, &warnings, &at, &end))
                continue;
            if (!templateFound)
                CheckHandedOver(source, script, at, end, &warnings);
            templateFound = true;
        }
    }
    return warnings;
}

} // namespace kvhost
