/*
 * Parses a version resource block, a tree of nodes that each have a header, a UTF-16 key, a value
 * and child nodes, and prints the result as text. ReadNode checks one node against the end of its
 * parent and ForEachChild walks siblings with it, so nested calls lead from the root through the
 * sections and string tables down to single entries. Node offsets count from the start of the
 * whole block, and node values are views into it, so the block must outlive the nodes.
 * VersionInfoText needs only the filled VersionInfo.
 */
#include "kvhost/addon/VersionInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "kvhost/bytes/ByteReader.h"
#include "kvplatform/UniString.h"

namespace kvhost::addon {

using bytes::ByteSpan;
using bytes::InRange;
using bytes::U16At;
using bytes::U32At;

namespace {

// Three 16-bit words: the node's length in bytes, the length of its value, and its type, where 1
// means text.
constexpr size_t kNodeHeaderSize = 6;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedInfoSize = 52;
constexpr uint16_t kTextValue = 1;

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

struct Node {
    std::string key;   // UTF-8
    ByteSpan value;    // within the node
    bool text = false;
    size_t childrenAt = 0;
    size_t end = 0;    // one past the node
};

// UTF-16 text of [at, end) up to its first zero unit, as UTF-8.
std::string TextAt(ByteSpan block, size_t at, size_t end)
{
    std::u16string units;
    for (; at + 2 <= end && U16At(block, at) != 0; at += 2)
        units.push_back(char16_t(U16At(block, at)));
    return QB::UniString(units).ToUtf8();
}

// Reads the node at `at`, which must lie within [at, limit).
bool ReadNode(ByteSpan block, size_t at, size_t limit, Node* node, std::string* error)
{
    const uint16_t length = U16At(block, at);
    // The length includes the header, so anything below 6 is malformed. Refusing it also
    // guarantees that ForEachChild moves forward; a length of 0 would otherwise keep it at the
    // same node.
    if (!InRange(at, kNodeHeaderSize, limit) || length < kNodeHeaderSize || !InRange(at, length, limit)) {
        *error = "a node at byte " + std::to_string(at) + " does not fit its parent";
        return false;
    }
    node->end = at + length;
    const uint16_t valueLength = U16At(block, at + 2);
    node->text = U16At(block, at + 4) == kTextValue;

    // Stops on the key's zero unit, not after it. For the root, "VS_VERSION_INFO" has 15 units
    // from byte 6, so keyEnd is 36 and the value starts at Align4(38) = 40.
    size_t keyEnd = at + kNodeHeaderSize;
    while (keyEnd + 2 <= node->end && U16At(block, keyEnd) != 0)
        keyEnd += 2;
    if (keyEnd + 2 > node->end) {
        *error = "the key of the node at byte " + std::to_string(at) + " has no end";
        return false;
    }
    node->key = TextAt(block, at + kNodeHeaderSize, keyEnd);

    // A text value's length counts UTF-16 units, some compilers' including its zero,
    // others' not; the text ends at its zero or at the node's end.
    const size_t valueAt = std::min(Align4(keyEnd + 2), node->end);
    size_t valueBytes = node->text ? size_t(valueLength) * 2 : valueLength;
    if (node->text)
        valueBytes = std::min(valueBytes, node->end - valueAt);
    // Only a binary value can fail here, since a text value was cut to the node's end above.
    if (!InRange(valueAt, valueBytes, node->end)) {
        *error = "the value of \"" + node->key + "\" does not fit its node";
        return false;
    }
    node->value = block.subspan(valueAt, valueBytes);
    // For a node without children this is the node's end, so ForEachChild does nothing. A root
    // with a 52-byte value at 40 has its first child at 92.
    node->childrenAt = std::min(Align4(valueAt + valueBytes), node->end);
    return true;
}

// Calls `visit` for each child of `parent`; stops at the first failure.
template <typename Visit>
bool ForEachChild(ByteSpan block, const Node& parent, Visit visit, std::string* error)
{
    // A child's length leaves out the padding behind it, so the next position is aligned. That may
    // step past the parent's end after the last child, which ends the loop normally. A visitor
    // that returns false must have filled the error itself.
    for (size_t at = parent.childrenAt; at < parent.end; ) {
        Node child;
        if (!ReadNode(block, at, parent.end, &child, error) || !visit(child))
            return false;
        at = Align4(child.end);
    }
    return true;
}

bool ReadFixedInfo(const Node& root, VersionInfo* info, std::string* error)
{
    // The fixed info is optional: without a value the read succeeds and hasFixedInfo stays false.
    if (root.value.empty())
        return true;
    if (root.value.size() < kFixedInfoSize || U32At(root.value, 0) != kFixedInfoSignature) {
        *error = "the fixed file info lacks its signature 0xFEEF04BD";
        return false;
    }
    FixedFileInfo& f = info->fixed;
    // The order here is the order in the data, so entries must not be moved. Eleven fields of 4
    // bytes from offset 8 end at 52, which is kFixedInfoSize.
    uint32_t* fields[] = {&f.fileVersionMS, &f.fileVersionLS, &f.productVersionMS, &f.productVersionLS,
                          &f.flagsMask,     &f.flags,         &f.os,               &f.fileType,
                          &f.fileSubtype,   &f.dateMS,        &f.dateLS};
    size_t at = 8;  // after the signature and the structure's version
    for (uint32_t* field : fields) {
        *field = U32At(root.value, at);
        at += 4;
    }
    info->hasFixedInfo = true;
    return true;
}

// Pads with zeros to at least `digits` digits: Hex(0x407, 4) gives "0x0407". A larger value is not
// cut.
std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Compares the whole value, not single bits, so a combination outside the list is "unknown".
const char* OperatingSystemName(uint32_t os)
{
    switch (os) {
    case 0x00000001: return "16-bit Windows";
    case 0x00000004: return "32-bit Windows";
    case 0x00010001: return "16-bit Windows on MS-DOS";
    case 0x00010004: return "32-bit Windows on MS-DOS";
    case 0x00040000: return "Windows NT";
    case 0x00040004: return "32-bit Windows on Windows NT";
    default: return "unknown";
    }
}

const char* FileTypeName(uint32_t type)
{
    switch (type) {
    case 1: return "application";
    case 2: return "dynamic-link library";
    case 3: return "driver";
    case 4: return "font";
    case 5: return "virtual device";
    case 7: return "static library";
    default: return "unknown";
    }
}

// A name's position is its bit number, so the order matters: 0x28 has bits 3 and 5 and gives
// "private build, special build". Higher bits are not named.
std::string FlagNames(uint32_t flags)
{
    static const char* const kNames[] = {"debug", "prerelease", "patched", "private build",
                                         "info inferred", "special build"};
    std::string names;
    for (size_t bit = 0; bit < std::size(kNames); ++bit)
        if ((flags & (1u << bit)) != 0)
            names += (names.empty() ? "" : ", ") + std::string(kNames[bit]);
    return names.empty() ? "none" : names;
}

// "language 0x0407, code page 1252"
std::string TranslationText(uint16_t language, uint16_t codePage)
{
    return "language " + Hex(language, 4) + ", code page " + std::to_string(codePage);
}

// Lines "  name   value" with the values in one column.
void AppendAligned(std::string& out, const std::string& indent,
                   const std::vector<std::pair<std::string, std::string>>& lines)
{
    size_t width = 0;
    for (const auto& [name, value] : lines)
        width = std::max(width, name.size());
    // The longest name gets two spaces behind it and shorter ones more: with a width of 16, "file
    // type" (9) is followed by 9 spaces.
    for (const auto& [name, value] : lines)
        out += indent + name + std::string(width - name.size() + 2, ' ') + value + "\n";
}

} // namespace

// Clears *info first, then fills it while walking. After a failure it holds what was read before
// the fault, so the return value must be checked.
bool ReadVersionInfo(ByteSpan block, VersionInfo* info, std::string* error)
{
    *info = VersionInfo();
    Node root;
    if (!ReadNode(block, 0, block.size(), &root, error))
        return false;
    if (root.key != "VS_VERSION_INFO") {
        *error = "the block starts with \"" + root.key + "\", not \"VS_VERSION_INFO\"";
        return false;
    }
    if (!ReadFixedInfo(root, info, error))
        return false;

    // Each visitor returns the result of its own ForEachChild, so a fault at any depth stops the
    // whole walk and its error text reaches the caller.
    return ForEachChild(block, root, [&](const Node& section) {
        if (section.key == "StringFileInfo")
            return ForEachChild(block, section, [&](const Node& table) {
                VersionStringTable strings{table.key, {}};
                const bool read = ForEachChild(block, table, [&](const Node& entry) {
                    strings.texts.emplace_back(entry.key, TextAt(entry.value, 0, entry.value.size()));
                    return true;
                }, error);
                // The table is stored even when reading its entries failed, so the texts before
                // the fault are kept; `read` still reports the failure.
                info->stringTables.push_back(std::move(strings));
                return read;
            }, error);
        if (section.key == "VarFileInfo")
            return ForEachChild(block, section, [&](const Node& var) {
                // The value is a list of 4-byte pairs, language first and code page second. One to
                // three bytes left at the end are ignored.
                if (var.key == "Translation")
                    for (size_t at = 0; at + 4 <= var.value.size(); at += 4)
                        info->translations.push_back({U16At(var.value, at), U16At(var.value, at + 2)});
                return true;
            }, error);
        return true;  // a section this reader does not know
    }, error);
}

std::string VersionNumberText(uint32_t mostSignificant, uint32_t leastSignificant)
{
    return std::to_string(mostSignificant >> 16) + "." + std::to_string(mostSignificant & 0xFFFF) + "." +
           std::to_string(leastSignificant >> 16) + "." + std::to_string(leastSignificant & 0xFFFF);
}

// Leaves out a part that has no data and puts a blank line between those present; the tests of
// out.empty() keep the text from starting with one.
std::string VersionInfoText(const VersionInfo& info)
{
    std::string out;
    if (info.hasFixedInfo) {
        const FixedFileInfo& f = info.fixed;
        out += "Fixed file info\n";
        // The flags are shown raw in hex, but only bits that the mask declares valid are named:
        // flags 0x3 with mask 0x1 give "0x00000003 (debug)".
        std::vector<std::pair<std::string, std::string>> lines = {
            {"file version", VersionNumberText(f.fileVersionMS, f.fileVersionLS)},
            {"product version", VersionNumberText(f.productVersionMS, f.productVersionLS)},
            {"file flags mask", Hex(f.flagsMask, 8)},
            {"file flags", Hex(f.flags, 8) + " (" + FlagNames(f.flags & f.flagsMask) + ")"},
            {"operating system", Hex(f.os, 8) + " (" + OperatingSystemName(f.os) + ")"},
            {"file type", Hex(f.fileType, 8) + " (" + FileTypeName(f.fileType) + ")"},
            {"file subtype", Hex(f.fileSubtype, 8)},
        };
        if (f.dateMS != 0 || f.dateLS != 0)
            lines.push_back({"file date", Hex(f.dateMS, 8) + " " + Hex(f.dateLS, 8)});
        AppendAligned(out, "  ", lines);
    }
    for (const VersionStringTable& table : info.stringTables) {
        out += (out.empty() ? "" : "\n") + std::string("String table ") + table.key;
        uint32_t key = 0;
        const char* end = table.key.data() + table.key.size();
        // A table key of eight hex digits is the language followed by the code page: "040904B0"
        // gives language 0x0409, code page 1200. The length and end checks leave any other key
        // printed without a translation.
        const auto parsed = std::from_chars(table.key.data(), end, key, 16);
        if (table.key.size() == 8 && parsed.ec == std::errc() && parsed.ptr == end)
            out += " (" + TranslationText(uint16_t(key >> 16), uint16_t(key)) + ")";
        out += "\n";
        AppendAligned(out, "  ", table.texts);
    }
    if (!info.translations.empty()) {
        out += (out.empty() ? "" : "\n") + std::string("Translations\n");
        for (const Translation& t : info.translations)
            out += "  " + TranslationText(t.language, t.codePage) + "\n";
    }
    return out;
}

} // namespace kvhost::addon
