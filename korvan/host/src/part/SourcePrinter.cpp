// Printing a library part in its source form. Whatever the readable form would not
// give back exactly is printed in hex, so that building the print gives the same file.
#include <algorithm>
#include <cmath>

#include "korvan/sdk/FourCC.h"
#include "kvhost/part/PartSource.h"
#include "part/ParamLayout.h"
#include "part/SourceText.h"

namespace kvhost {

namespace {

using namespace part;

// Each field is written only when it differs from its default, with a leading space so that the
// result can follow a keyword directly. An empty result means a default header, which is the test
// HasDefaultHeader makes.
std::string SectionAttributes(const PartSection& s)
{
    std::string out;
    if (s.version != DefaultSectionVersion(s.code))
        out += " version=" + std::to_string(s.version);
    if (s.tailWord != kDefaultSectionTail)
        out += " tail=" + HexNumber(s.tailWord);
    if (s.entryWord != 0)
        out += " entry=" + HexNumber(s.entryWord);
    return out;
}

bool HasDefaultHeader(const PartSection& s)
{
    return SectionAttributes(s).empty();
}

std::string FormatLine(const LibPartFile& part)
{
    // A default-constructed file supplies the values to compare with, so a change to the defaults
    // in LibPartFile also changes which fields are printed here.
    const LibPartFile defaults;
    std::string out;
    if (part.formatVersion != defaults.formatVersion)
        out += " version=" + std::to_string(part.formatVersion);
    if (part.fileType != defaults.fileType)
        out += " type=" + CodeWord(part.fileType);
    if (part.creator != defaults.creator)
        out += " creator=" + CodeWord(part.creator);
    if (part.headerWord100 != defaults.headerWord100)
        out += " word100=" + HexNumber(part.headerWord100);
    if (part.headerReserved != defaults.headerReserved)
        out += " reserved=" + HexText(part.headerReserved.data(), part.headerReserved.size());
    return out.empty() ? "" : "format" + out + "\n";
}

// The 'ANCS' section as 'parent' and 'ancestor' lines, when they say all of it.
// A part by name when `namer` knows it, else by its unique ID.
std::string RefText(const UnID& id, const PartIDNamer& namer)
{
    std::string name;
    if (namer && namer(id, &name))
        return NameToken(name);
    return UnIDText(id);
}

// Returns false before anything is added to `out`, so the caller can offer the same string to the
// next printer. The lines have no place for header attributes, so a section with a changed header
// is refused, as is content that encodes back to other bytes.
bool PrintAncestry(const PartSection& s, const PartIDNamer& namer, std::string* out)
{
    std::vector<UnID> ancestors;
    if (!HasDefaultHeader(s) || !DecodeAncestry(s.content, &ancestors) || ancestors.empty() ||
        EncodeAncestry(ancestors) != s.content)
        return false;
    // The order is kept because the first entry is the parent: three IDs give one 'parent' line
    // and two 'ancestor' lines.
    for (size_t i = 0; i < ancestors.size(); ++i)
        *out += (i == 0 ? "parent " : "ancestor ") + RefText(ancestors[i], namer) + "\n";
    return true;
}

std::string ParamLine(const PartParam& p, const PartIDNamer& namer)
{
    std::string line = "  param " + NameToken(ToUtf8(p.name));
    uint32_t kindCode = p.Kind();
    // The value of word12 that goes unprinted depends on the kind: 0 for a text, 1 for the others.
    // A text with word12 of 1 therefore prints " word12=1".
    uint32_t defaultWord12 = 1;
    switch (p.Kind()) {
    case kParamLength:
        line += " length " + NumberText(p.length);
        break;
    case kParamFlag:
        // Only 1 and 0 have words; a flag of 2 prints as "2" and so keeps its value.
        line += " flag " + (p.flag == 1 ? std::string("on") : p.flag == 0 ? std::string("off") : std::to_string(p.flag));
        break;
    case kParamText: {
        UnID id;
        // The 'unid-of' form needs an ID in exactly the spelling UnIDText gives; lower-case hex
        // digits, for one, would come back changed. When the namer has no name, RefText returns
        // the same ID text, the last test fails and the text is quoted.
        const bool named = ParseUnIDText(p.text, &id) && UnIDText(id) == p.text && RefText(id, namer) != p.text;
        line += " text " + (named ? "unid-of " + RefText(id, namer) : QuoteText(p.text));
        defaultWord12 = 0;
        break;
    }
    default:
        line += " other";
        break;
    }
    // An undecoded parameter gets its description even when it is empty, so a quoted text stands
    // there in every such line.
    if (!p.description.empty() || !p.IsDecoded())
        line += " " + QuoteText(p.description);
    if (!p.IsDecoded()) {
        // The record is copied so that the current typeCode and word12 can be put over the raw
        // bytes, lowest byte first: a word12 of 1 becomes 01 00 00 00. The line then ends with the
        // whole record and the raw value, without the separate attributes below.
        std::array<uint8_t, 64> record = p.raw;
        for (int i = 0; i < 4; ++i) {
            record[kRecTypeAt + i] = uint8_t(p.typeCode >> (8 * i));
            record[kRecWord12At + i] = uint8_t(p.word12 >> (8 * i));
        }
        return line + " record=" + HexText(record.data(), record.size()) +
               " value=" + HexText(p.rawValue.data(), p.rawValue.size()) + "\n";
    }
    if (p.typeCode != kindCode)
        line += " type=" + HexNumber(p.typeCode);
    if (p.word12 != defaultWord12)
        line += " word12=" + std::to_string(p.word12);
    // Only bytes 4 to 11 of the record are looked at and printed, and a single nonzero byte among
    // them prints all eight.
    if (std::any_of(p.raw.begin() + 4, p.raw.begin() + 12, [](uint8_t b) { return b != 0; }))
        line += " raw=" + HexText(p.raw.data() + 4, 8);
    return line + "\n";
}

// The 'PARD' section as 'parameters' and 'param' lines, when they say all of it.
bool PrintParameters(const PartSection& s, const PartIDNamer& namer, std::string* out)
{
    ParamSection params;
    std::string fault;
    // Decoding alone is not enough: the decoded form has to encode to the same bytes, or the
    // section is left to the printers that follow.
    if (!DecodeParamSection(s.content, &params, &fault) || EncodeParamSection(params) != s.content)
        return false;
    // This check stands before the first write to `out`, so a refusal leaves the string untouched
    // for the next printer.
    for (const PartParam& p : params.params)
        if (p.Kind() == kParamLength && std::isnan(p.length))
            return false;  // a number text would not keep its bits
    std::string line = "parameters" + SectionAttributes(s);
    // The prefix is taken by value, so blanking the range changes only the copy. A difference
    // inside that range alone prints no prefix, while a difference outside it prints all 96 bytes
    // as they are.
    auto comparable = [](std::array<uint8_t, 96> prefix) {
        std::fill(prefix.begin() + kCount16At, prefix.begin() + kValuesSectionAt + 4, 0);  // rewritten anyway
        return prefix;
    };
    if (comparable(params.prefix) != comparable(DefaultParamPrefix()))
        line += " prefix=" + HexText(params.prefix.data(), params.prefix.size());
    if (params.listWord != ParamSection{}.listWord)
        line += " list=" + std::to_string(params.listWord);
    *out += line + "\n";
    for (const PartParam& p : params.params)
        *out += ParamLine(p, namer);
    return true;
}

// Text sections: no control characters but tab, carriage return and line feed, and
// zero bytes only at the end.
bool PrintText(const PartSection& s, std::string* out)
{
    const std::vector<uint8_t>& c = s.content;
    size_t end = c.size();
    // Trailing zero bytes are counted instead of printed: 'A', 0, 0 leaves the text "A" and "
    // zeros=2". A zero byte further in stays in the range and is refused by the check below.
    while (end > 0 && c[end - 1] == 0)
        --end;
    for (size_t i = 0; i < end; ++i)
        if ((c[i] < 0x20 && c[i] != '\t' && c[i] != '\n' && c[i] != '\r') || c[i] == 0x7F)
            return false;
    const std::string text(c.begin(), c.begin() + ptrdiff_t(end));
    std::string line = "section " + CodeWord(s.code) + SectionAttributes(s);
    if (end < c.size())
        line += " zeros=" + std::to_string(c.size() - end);
    // An empty section or one of zeros alone takes a single line without a delimiter, such as four
    // zero bytes with " zeros=4".
    if (text.empty()) {
        *out += line + "\n";
        return true;
    }
    // A text without a final line feed gets one in the print so that the delimiter starts its own
    // line; " noeol" records that it is not content.
    const bool finalLineFeed = text.back() == '\n';
    std::string delimiter = "END";
    // Tries END, END2, END3 and so on until no line of the text equals the delimiter. The line
    // feed put before the text lets its first line match too, and the one added at the end does
    // the same for the last.
    for (int n = 2;; ++n) {
        const std::string body = "\n" + text + (finalLineFeed ? "" : "\n");
        if (body.find("\n" + delimiter + "\n") == std::string::npos &&
            body.find("\n" + delimiter + "\r\n") == std::string::npos)
            break;
        delimiter = "END" + std::to_string(n);
    }
    *out += line + (finalLineFeed ? "" : " noeol") + " <<" + delimiter + "\n" + ToUtf8(text) +
            (finalLineFeed ? "" : "\n") + delimiter + "\n";
    return true;
}

// The last resort, which takes any content. END cannot clash here, because the lines hold only
// two-digit hex bytes.
void PrintHex(const PartSection& s, std::string* out)
{
    *out += "section " + CodeWord(s.code) + SectionAttributes(s) + " hex <<END\n" + HexLines(s.content) + "END\n";
}

} // namespace

std::string PrintPartSource(const LibPartFile& part, const std::string& name, const PartIDNamer& namer)
{
    std::string out = "part " + NameToken(name) + "\n";
    out += "identity " + UnIDText(part.unID) + "\n";
    out += FormatLine(part);
    // Only the first section of each of these two codes gets the readable form; a second one goes
    // on to PrintText or PrintHex.
    bool ancestryShown = false;
    bool paramsShown = false;
    bool lastWasBlock = true;  // a blank line after the header
    for (const PartSection& s : part.sections) {
        // A fresh string for each section, which a printer that refuses leaves empty for the next
        // one in the chain.
        std::string item;
        bool block = true;
        if (s.code == kvsdk::kSectAncestry && !ancestryShown && PrintAncestry(s, namer, &item)) {
            ancestryShown = true;
        } else if (s.code == kvsdk::kSectParameters && !paramsShown && PrintParameters(s, namer, &item)) {
            paramsShown = true;
        } else if (PrintText(s, &item)) {
            // The item is a block when its first line feed is not its last character, that is,
            // when it has more than one line.
            block = item.find('\n') + 1 != item.size();
        } else {
            PrintHex(s, &item);
        }
        // Blank lines set blocks apart on both sides, while one-line sections that follow each
        // other stay together.
        if (block || lastWasBlock)
            out += "\n";
        out += item;
        lastWasBlock = block;
    }
    return out;
}

} // namespace kvhost
