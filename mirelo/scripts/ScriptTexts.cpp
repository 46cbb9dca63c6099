// The texts the add-on writes into a collection macro, the reading of the library
// author's call template, and the test whether a section already holds a text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "catalogue/CollMacroManager.h"
#include "frame/BoundedCopy.h"
#include "frame/HostServices.h"
#include "frame/Strings.h"
#include "korvan/sdk/FourCC.h"
#include "kvplatform/Memory.h"
#include "kvplatform/Texts.h"
#include "scripts/TemplateFind.h"
#include "scripts/TextBlocks.h"

using namespace mirelo;
using namespace mirelo::scripts;

namespace {

using Members = TypVektor<LibPartMainData, StdAllokator>;

// The markers around the call template, copied from the string cache on the first
// extraction and kept for the life of the module.
char gStartMarker[32];
char gEndMarker[32];
bool gMarkersCopied = false;

constexpr int kHeaderNameMax = 32;   // longer names are cut in the header comment
constexpr std::string_view kHeaderStart = "!\n!\tName\t: ";
constexpr std::string_view kHeaderVersion = "\n!\tVersion\t: ";
constexpr std::string_view kHeaderEnd = "\n!\tWritten by Mirelo Add-On\n!\n";
constexpr size_t kVersionDigitsMax = 5;  // an unsigned 16-bit number
constexpr int kValueLineLen = 64;    // one line of the value list, and the room per member

constexpr const char kEndText[] = "\n\nend pt\n";
constexpr const char kEmptyValueList[] = "\ndim pt[1]\npt[1]= \"\"\n";
constexpr const char kConditionStart[] = "if qb_ptype= \"";
constexpr const char kConditionEnd[] = "\" then\n";
constexpr const char kDefaultCallStart[] = "\tcall \"";
constexpr const char kDefaultCallEnd[] = "\" parameters A=A, B=B, ZZYZX=ZZYZX\n\tend\n";
constexpr const char kEndif[] = "endif\n";

constexpr int64_t Len(const char* literal) { return int64_t(std::char_traits<char>::length(literal)); }

// A name field of a member, ended within its field whatever the record holds.
struct FieldName {
    explicit FieldName(const char (&field)[32]) { length = CopyText(text, field); }
    char text[32];
    int64_t length;
};

// The double quotes of a text: how many, and how many characters stand between the
// two quotes of each pair (an odd last quote opens no pair).
struct QuotedStrings {
    int64_t quotes = 0;
    int64_t contentLength = 0;

    bool Replaceable() const { return quotes % 2 == 0; }
    int64_t ReplacedLength(int64_t textLength, int64_t nameLength) const
    {
        return textLength - contentLength + quotes / 2 * nameLength;
    }
};

QuotedStrings FindQuotedStrings(const char* text)
{
    QuotedStrings found;
    const char* open = nullptr;
    for (const char* quote = std::strchr(text, '"'); quote != nullptr; quote = std::strchr(quote + 1, '"')) {
        ++found.quotes;
        if (open == nullptr) {
            open = quote;
        } else {
            found.contentLength += quote - open - 1;
            open = nullptr;
        }
    }
    return found;
}

// Appends `text` with the content of every quoted string replaced by `name`.
void AppendReplaced(CTextSink& sink, const char* text, const char* name)
{
    for (;;) {
        const char* open = std::strchr(text, '"');
        const char* close = open != nullptr ? std::strchr(open + 1, '"') : nullptr;
        if (close == nullptr) {
            sink.Append(text);
            return;
        }
        sink.Append(text, open - text + 1);
        sink.Append(name);
        sink.AppendChar('"');
        text = close + 1;
    }
}

void CopyMarkers()
{
    if (gMarkersCopied)
        return;
    CopyText(gStartMarker, GetCachedString(kCachedStartMarker));
    CopyText(gEndMarker, GetCachedString(kCachedEndMarker));
    gMarkersCopied = true;
}

const char* FindMarker(const char* marker, const char* text, int32_t length)
{
    if (marker[0] == '\0' || length <= 0)
        return nullptr;
    return CHSearchSubstring(marker, text, length, kCHIgnoreCase, 0);
}

// Whether `text` starts with a header comment as BuildHeaderComment writes it, of any
// name and version.
bool StartsWithHeader(std::string_view text)
{
    if (text.substr(0, kHeaderStart.size()) != kHeaderStart)
        return false;
    const size_t version = text.find(kHeaderVersion, kHeaderStart.size());
    if (version == std::string_view::npos || version - kHeaderStart.size() > size_t(kHeaderNameMax))
        return false;
    const size_t digits = version + kHeaderVersion.size();
    size_t end = digits;
    while (end < text.size() && end - digits < kVersionDigitsMax && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end > digits && text.substr(end, kHeaderEnd.size()) == kHeaderEnd;
}

// The length of the author's text at the start of a script: all of it but the header
// comment that the add-on writes at a line's start, the calls after that, and the line
// feed that it puts between the author's block and the header. Names in the header and
// in the calls may hold the markers; the add-on's own text is never read as the author's.
int32_t AuthoredLength(const char* text, int32_t length)
{
    const std::string_view script(text, size_t(length));
    for (size_t at = script.find(kHeaderStart); at != std::string_view::npos;
         at = script.find(kHeaderStart, at + 1)) {
        if ((at == 0 || script[at - 1] == '\n') && StartsWithHeader(script.substr(at)))
            return int32_t(at == 0 ? 0 : at - 1);
    }
    return length;
}

int32_t LineOf(const char* text, const char* at)
{
    return 1 + int32_t(std::count(text, at, '\n'));
}

// The line of the zero byte that ends the section's text when anything but zero bytes
// follows it in the section, unread; 0 otherwise.
int32_t ZeroByteLine(QBHandle section, int32_t textLength)
{
    const char* text = *section;
    const char* sectionEnd = text + BMGetHandleSize(section);
    const bool more = std::any_of(text + textLength, sectionEnd, [](char c) { return c != '\0'; });
    return more ? LineOf(text, text + textLength) : 0;
}

} // namespace

void CCollMacroManager::BuildHeaderComment(char* header, const char* name)
{
    // A host that cannot tell its version leaves the record as it is: version 0.
    kvsdk::ApplicationInfo info{};
    host::ApplicationRequest(kvsdk::kOpApplicationInfo, reinterpret_cast<intptr_t>(&info), 0);
    char version[32] = {};
    std::snprintf(version, sizeof version, "%d", int(info.version));
    char cutName[kHeaderNameMax + 1];
    CopyText(cutName, name != nullptr ? name : "");

    CTextSink sink(header, kHeaderAreaLen);
    sink.Append(kHeaderStart.data(), int64_t(kHeaderStart.size()));
    sink.Append(cutName);
    sink.Append(kHeaderVersion.data(), int64_t(kHeaderVersion.size()));
    sink.Append(version);
    sink.Append(kHeaderEnd.data(), int64_t(kHeaderEnd.size()));
}

char* CCollMacroManager::BuildEndPtText()
{
    constexpr int64_t kSize = 16;
    char* block = AllocateTextBlock(kSize);
    if (block != nullptr)
        CopyText(block, kSize, kEndText);
    return block;
}

char* CCollMacroManager::BuildValueList(const Members& members)
{
    const int64_t n = members.Count();
    if (n == 0) {
        constexpr int64_t kSize = 32;
        char* block = AllocateTextBlock(kSize);
        if (block != nullptr)
            CopyText(block, kSize, kEmptyValueList);
        return block;
    }
    // No line is longer than its 64-byte line area, so n + 1 of them always fit.
    const int64_t size = (n + 1) * kValueLineLen;
    char* block = AllocateTextBlock(size);
    if (block == nullptr)
        return nullptr;
    CTextSink sink(block, size);
    char line[kValueLineLen];
    std::snprintf(line, sizeof line, "\n\ndim pt[%d]\n", int(n));
    sink.Append(line);
    for (uint32_t i = 0; i < members.Count(); ++i) {
        const FieldName shortName(members[i].shortName);
        std::snprintf(line, sizeof line, "\npt[%d]= \"%s\"", int(i + 1), shortName.text);
        sink.Append(line);
    }
    return block;
}

char* CCollMacroManager::BuildMacroCallBlock(char* callTemplate, const Members& members)
{
    const bool useTemplate = callTemplate != nullptr && callTemplate[0] != '\0';
    const int64_t templateLength = useTemplate ? int64_t(std::strlen(callTemplate)) : 0;
    const QuotedStrings quotes = useTemplate ? FindQuotedStrings(callTemplate) : QuotedStrings{};

    // Each member gets the template with its own file name in the quoted strings,
    // replaced straight into the block, and the block is sized from the texts it will
    // really hold, whatever the names do to the template. No second block is needed,
    // so a member never gets the template unreplaced for lack of memory.
    int64_t size = 2;  // the leading line feed and the zero byte
    for (uint32_t i = 0; i < members.Count(); ++i) {
        const FieldName shortName(members[i].shortName);
        const FieldName fileName(members[i].fileName);
        size += Len(kConditionStart) + shortName.length + Len(kConditionEnd) + Len(kEndif);
        if (useTemplate) {
            int64_t body = templateLength;
            if (quotes.Replaceable())
                body = std::max(body, quotes.ReplacedLength(templateLength, fileName.length));
            size += body;
        } else {
            size += Len(kDefaultCallStart) + fileName.length + Len(kDefaultCallEnd);
        }
    }

    CTextBlock block(AllocateTextBlock(size));
    if (!block)
        return nullptr;

    CTextSink sink(block.Get(), size);
    sink.Append("\n");
    for (uint32_t i = 0; i < members.Count(); ++i) {
        const FieldName shortName(members[i].shortName);
        const FieldName fileName(members[i].fileName);
        sink.Append(kConditionStart);
        sink.Append(shortName.text);
        sink.Append(kConditionEnd);
        if (useTemplate) {
            if (quotes.Replaceable())
                AppendReplaced(sink, callTemplate, fileName.text);
            else
                sink.Append(callTemplate);  // an odd quote: repeated unchanged
        } else {
            sink.Append(kDefaultCallStart);
            sink.Append(fileName.text);
            sink.Append(kDefaultCallEnd);
        }
        sink.Append(kEndif);
    }
    return block.Release();
}

void CCollMacroManager::ReplaceQuotedStrings(char* text, int32_t textSize, const char* name)
{
    if (text == nullptr || name == nullptr)
        return;
    const QuotedStrings quotes = FindQuotedStrings(text);
    if (!quotes.Replaceable())
        return;
    const int64_t size = quotes.ReplacedLength(int64_t(std::strlen(text)), int64_t(std::strlen(name))) + 1;
    if (size > textSize)
        return;  // the result would not fit the text's area: the text stays as it is
    CTextBlock work(AllocateTextBlock(size));
    if (!work)
        return;
    CTextSink sink(work.Get(), size);
    AppendReplaced(sink, text, name);
    CopyText(text, size_t(textSize), work.Get());
}

bool CCollMacroManager::QuotesUnpaired(const char* callTemplate)
{
    return !FindQuotedStrings(callTemplate).Replaceable();
}

bool CCollMacroManager::ExtractMacroCall(CTextBlock& markerBlock, char* callTemplate, QBHandle section,
                                         TemplateFind* found)
{
    TemplateFind unreported;
    TemplateFind& find = found != nullptr ? *found : unreported;
    find = TemplateFind{};
    const int32_t sectionLength = HandleTextLength(section);
    if (section != nullptr && *section != nullptr)
        find.zeroLine = ZeroByteLine(section, sectionLength);
    if (sectionLength == 0)
        return true;
    CopyMarkers();

    const char* text = *section;
    const int32_t length = AuthoredLength(text, sectionLength);
    const char* textEnd = text + length;
    const int64_t startLength = int64_t(std::strlen(gStartMarker));
    const int64_t endLength = int64_t(std::strlen(gEndMarker));
    const char* start = FindMarker(gStartMarker, text, length);
    // The end marker is looked for after the start marker: one before it (or inside
    // it) frames nothing.
    const char* from = start != nullptr ? start + startLength : nullptr;
    const char* end = from != nullptr ? FindMarker(gEndMarker, from, int32_t(textEnd - from)) : nullptr;
    markerBlock.Reset();
    callTemplate[0] = '\0';
    if (start == nullptr)
        return true;

    // The block is written back whole, so its block is sized from its text. A start
    // marker without an end marker after it opens a block all the same: the rest of the
    // author's text is the block, kept as it is, and gives no template.
    const char* blockEnd = end != nullptr ? end + endLength : textEnd;
    const int64_t blockLength = blockEnd - start;
    markerBlock.Reset(AllocateTextBlock(blockLength + 2));
    if (!markerBlock)
        return false;
    CTextSink block(markerBlock.Get(), blockLength + 2);
    block.AppendChar('!');
    block.Append(start, blockLength);

    find.line = LineOf(text, start);
    if (end == nullptr)
        find.kind = TemplateFind::Kind::NoEndMarker;
    else if (end - from >= kTemplateAreaLen - 1)
        find.kind = TemplateFind::Kind::TooLong;
    else
        find.kind = TemplateFind::Kind::Template;
    // Only the first block counts: a later one goes with the rest of the author's text.
    const char* second = end != nullptr ? FindMarker(gStartMarker, blockEnd, int32_t(textEnd - blockEnd)) : nullptr;
    if (second != nullptr)
        find.secondLine = LineOf(text, second);
    if (find.kind != TemplateFind::Kind::Template)
        return true;

    // The template is stored commented out: the first "!" of each line goes.
    CTextSink call(callTemplate, kTemplateAreaLen);
    bool lineUncommented = false;
    for (const char* p = from; p < end; ++p) {
        char c = *p;
        if (c == '\n') {
            lineUncommented = false;
        } else if (c == '\r' && p + 1 < end && p[1] != '\n') {
            find.loneCarriageReturn = true;  // the author sees a new line; the "!" rule does not
        } else if (c == '!' && !lineUncommented) {
            c = '\t';
            lineUncommented = true;
        }
        call.AppendChar(c);
    }
    call.AppendChar('\n');
    return true;
}

bool CCollMacroManager::SectionLacksText(const char* text, QBHandle section)
{
    const int32_t length = HandleTextLength(section);
    if (length == 0)
        return true;
    if (text == nullptr)
        return false;
    // A section the add-on wrote ends with the text it is tested for, byte for byte:
    // that quick comparison settles it, and only other sections are searched.
    const size_t textLength = std::strlen(text);
    if (textLength <= size_t(length) && std::memcmp(*section + length - textLength, text, textLength) == 0)
        return false;
    return CHSearchSubstring(text, *section, length, kCHIgnoreCase, 0) == nullptr;
}
