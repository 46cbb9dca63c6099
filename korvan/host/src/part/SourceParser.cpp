// Parsing the part source form into a PartSource.
#include <cstring>
#include <map>

#include "korvan/sdk/FourCC.h"
#include "korvan/sdk/Records.h"
#include "kvhost/bytes/ByteReader.h"
#include "kvhost/part/PartSource.h"
#include "kvhost/text/Cp1252.h"
#include "part/SourceText.h"

namespace kvhost {

namespace {

using namespace part;

// The words of a statement after its keyword: positional words first, then key=value
// attributes and bare flags such as "noeol".
struct Statement {
    int line = 0;
    // Tokens rather than strings, because later steps treat a quoted word differently from a bare
    // one.
    std::vector<Token> words;
    std::map<std::string, std::string> attributes;
    std::vector<std::string> flags;
    std::string heredoc;  // the delimiter of "<<DELIM", if any
};

class Parser {
public:
    Parser(const std::string& text, const std::string& fileName, PartSource* source)
        : fileName_(fileName), source_(source)
    {
        // A line feed ends a line and does not start another: "a\nb\n" gives two lines, and so
        // does "a\nb".
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                lines_.push_back(text.substr(start));
                break;
            }
            lines_.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    bool Run(std::string* error)
    {
        source_->fileName = fileName_;
        bool named = false;
        while (next_ < lines_.size()) {
            // After the increment `next_` is the 1-based number of this line and also the index of
            // the following one, which is where ReadHeredoc starts.
            const int line = int(++next_);
            std::string text = lines_[next_ - 1];
            // Removes the carriage return of a CRLF file, which would otherwise stay in the
            // statement's text.
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            std::vector<Token> tokens;
            std::string fault;
            if (!Tokenize(text, &tokens, &fault))
                return Fail(line, fault, error);
            if (tokens.empty())
                continue;
            if (tokens[0].quoted)
                return Fail(line, "a statement begins with a keyword, not a quoted text", error);
            Statement st;
            st.line = line;
            const std::string keyword = tokens[0].text;
            if (!Split(tokens, &st, &fault))
                return Fail(line, fault, error);
            bool ok = false;
            if (keyword == "part" && named) {
                fault = "the part is named twice";
            } else if (keyword == "part") {
                ok = Part(st, &fault);
                named = true;
            } else if (keyword == "identity") {
                ok = Identity(st, &fault);
            } else if (keyword == "format") {
                ok = Format(st, &fault);
            } else if (keyword == "parent" || keyword == "ancestor") {
                ok = Ancestor(st, keyword == "parent", &fault);
            } else if (keyword == "parameters") {
                ok = Parameters(st, &fault);
            } else if (keyword == "param") {
                ok = Param(st, &fault);
            } else if (keyword == "section") {
                ok = Section(st, &fault);
            } else {
                fault = "unknown statement '" + keyword + "'";
            }
            // `faultLine_` is zero unless a fault lies inside a heredoc, so other faults are
            // reported at the statement's own line.
            if (!ok)
                return Fail(faultLine_ ? faultLine_ : line, fault, error);
        }
        if (!named)
            return Fail(int(lines_.size()), "the source does not name its part (a 'part NAME' line)", error);
        return true;
    }

private:
    bool Fail(int line, const std::string& fault, std::string* error)
    {
        *error = fileName_ + ":" + std::to_string(line) + ": " + fault;
        return false;
    }

    // For `section CODE version=2 noeol <<END` this gives the word CODE, the attribute version
    // with "2", the flag noeol and the heredoc END. A bare word counts as a flag only once an
    // attribute has come before it; until then it is a positional word, which Section has to allow
    // for.
    static bool Split(const std::vector<Token>& tokens, Statement* st, std::string* fault)
    {
        for (size_t i = 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            // Quoting keeps a text with an equals sign from being read as an attribute. The split
            // is at the first sign, so `a=b=c` gives key "a" and value "b=c"; a token that begins
            // with the sign is not an attribute.
            const size_t eq = t.quoted ? std::string::npos : t.text.find('=');
            if (!t.quoted && t.text.rfind("<<", 0) == 0) {
                st->heredoc = t.text.substr(2);
                if (st->heredoc.empty() || i + 1 != tokens.size()) {
                    *fault = "a text begins with <<NAME, at the end of its statement";
                    return false;
                }
            } else if (eq != std::string::npos && eq > 0) {
                // emplace does not replace an existing key, so a repeated attribute is caught here
                // instead of one value silently winning.
                if (!st->attributes.emplace(t.text.substr(0, eq), t.text.substr(eq + 1)).second) {
                    *fault = "the attribute " + t.text.substr(0, eq) + " is given twice";
                    return false;
                }
            } else if (st->attributes.empty() && st->flags.empty()) {
                st->words.push_back(t);
            } else if (!t.quoted) {
                st->flags.push_back(t.text);
            } else {
                *fault = "a quoted text after the attributes";
                return false;
            }
        }
        return true;
    }

    // Takes and removes attribute `key`; true when it was not given.
    static bool TakeNumber(Statement& st, const char* key, uint64_t max, uint64_t* value, std::string* fault)
    {
        const auto it = st.attributes.find(key);
        if (it == st.attributes.end())
            return true;
        if (!ParseUnsigned(it->second, max, value)) {
            *fault = std::string(key) + "=" + it->second + " is not a number up to " + std::to_string(max);
            return false;
        }
        // Attributes that were understood are erased, so that NothingLeft can report what remains
        // as unknown. The other Take methods do the same.
        st.attributes.erase(it);
        return true;
    }
    template <typename T>
    static bool TakeInt(Statement& st, const char* key, T* value, std::string* fault)
    {
        // Starting from the current value means that a missing attribute leaves the field at its
        // default.
        uint64_t v = *value;
        // The limit is the largest value of the unsigned type T, 65535 for a uint16_t, so the cast
        // below loses nothing.
        if (!TakeNumber(st, key, uint64_t(T(~T(0))), &v, fault))
            return false;
        *value = T(v);
        return true;
    }
    static bool TakeHex(Statement& st, const char* key, size_t size, uint8_t* bytes, std::string* fault)
    {
        const auto it = st.attributes.find(key);
        if (it == st.attributes.end())
            return true;
        std::vector<uint8_t> parsed;
        // The length must match exactly; the memcpy below copies `size` bytes into a fixed field
        // and relies on it.
        if (!ParseHex(it->second, &parsed) || parsed.size() != size) {
            *fault = std::string(key) + "= takes " + std::to_string(size) + " bytes in hex";
            return false;
        }
        std::memcpy(bytes, parsed.data(), size);
        st.attributes.erase(it);
        return true;
    }
    static bool TakeCode(Statement& st, const char* key, uint32_t* code, std::string* fault)
    {
        const auto it = st.attributes.find(key);
        if (it == st.attributes.end())
            return true;
        if (!ParseCode(it->second, code)) {
            *fault = std::string(key) + "= takes a four-character code";
            return false;
        }
        st.attributes.erase(it);
        return true;
    }
    static bool TakeFlag(Statement& st, const char* flag)
    {
        // Takes out one occurrence only, so a flag given twice is left over for NothingLeft to
        // refuse.
        for (auto it = st.flags.begin(); it != st.flags.end(); ++it)
            if (*it == flag) {
                st.flags.erase(it);
                return true;
            }
        return false;
    }
    // Everything given must have been understood.
    static bool NothingLeft(const Statement& st, size_t words, std::string* fault)
    {
        // `words` is how many positional words the caller has used, which makes `words` the index
        // of the first surplus one. Call this after the Take methods, or valid attributes would be
        // reported as unknown.
        if (st.words.size() > words) {
            *fault = "unexpected '" + st.words[words].text + "'";
            return false;
        }
        if (!st.attributes.empty()) {
            *fault = "unknown attribute " + st.attributes.begin()->first + "=";
            return false;
        }
        if (!st.flags.empty()) {
            *fault = "unexpected '" + st.flags.front() + "'";
            return false;
        }
        if (!st.heredoc.empty()) {
            *fault = "this statement takes no text";
            return false;
        }
        return true;
    }
    static bool Words(const Statement& st, size_t count, const char* usage, std::string* fault)
    {
        // Checks the minimum only; NothingLeft checks the maximum. It has to come before a
        // statement method reads `st.words` by index.
        if (st.words.size() < count) {
            *fault = std::string("expected: ") + usage;
            return false;
        }
        return true;
    }

    bool Part(Statement& st, std::string* fault)
    {
        if (!Words(st, 1, "part NAME", fault) || !NothingLeft(st, 1, fault))
            return false;
        std::string name;
        if (!TokenUtf8(st.words[0], &name, fault) || !CheckPartName(name, fault))
            return false;
        source_->name = name;
        source_->nameLine = st.line;
        return true;
    }

    bool Identity(Statement& st, std::string* fault)
    {
        if (!Words(st, 1, "identity new | identity {...}-{...}", fault) || !NothingLeft(st, 1, fault))
            return false;
        if (identitySeen_) {
            *fault = "the identity is given twice";
            return false;
        }
        // A flag of its own is needed because `identity new` leaves `source_->identity` empty,
        // just as a source without the statement does.
        identitySeen_ = true;
        // A quoted "new" is not the keyword; it goes on to be parsed as a unique ID.
        if (!st.words[0].quoted && st.words[0].text == "new") {
            source_->identity.reset();
            return true;
        }
        UnID id;
        if (!ParseUnIDText(st.words[0].text, &id)) {
            *fault = "'" + st.words[0].text + "' is neither \"new\" nor a unique ID {...}-{...}";
            return false;
        }
        source_->identity = id;
        return true;
    }

    bool Format(Statement& st, std::string* fault)
    {
        LibPartFile& p = source_->part;
        // The chain stops at the first fault, with NothingLeft last because it judges what the
        // others left. A further `format` statement is accepted and changes only the fields it
        // gives.
        return TakeInt(st, "version", &p.formatVersion, fault) && TakeCode(st, "type", &p.fileType, fault) &&
               TakeCode(st, "creator", &p.creator, fault) && TakeInt(st, "word100", &p.headerWord100, fault) &&
               TakeHex(st, "reserved", p.headerReserved.size(), p.headerReserved.data(), fault) &&
               NothingLeft(st, 0, fault);
    }

    bool Ref(const Token& token, int line, SourceRef* ref, std::string* fault)
    {
        // The line is kept because a name is resolved after parsing, when the builder needs it for
        // its error.
        ref->line = line;
        UnID id;
        // A bare token that reads as a unique ID is one; quoting it makes it a name.
        if (!token.quoted && ParseUnIDText(token.text, &id)) {
            ref->unID = id;
            return true;
        }
        return TokenUtf8(token, &ref->name, fault);
    }

    PartSection& AddSection(uint32_t code)
    {
        PartSection section;
        section.code = code;
        section.version = DefaultSectionVersion(code);
        source_->part.sections.push_back(section);
        source_->sectionTextLines.push_back(0);
        return source_->part.sections.back();
    }

    bool Ancestor(Statement& st, bool parent, std::string* fault)
    {
        if (!Words(st, 1, parent ? "parent NAME | parent {...}-{...}" : "ancestor NAME | ancestor {...}-{...}", fault) ||
            !NothingLeft(st, 1, fault))
            return false;
        // One comparison covers both faults: a parent when the ancestry section already exists,
        // and an ancestor when it does not.
        if (parent == source_->ancestrySection.has_value()) {
            *fault = parent ? "the parent is given twice" : "an ancestor comes after the parent";
            return false;
        }
        if (parent) {
            // The index is taken before the push, so it is that of the new section. The section
            // thus stands where the `parent` line stood among the others; its content is encoded
            // later from `ancestors`.
            source_->ancestrySection = source_->part.sections.size();
            AddSection(kvsdk::kSectAncestry);
        }
        SourceRef ref;
        if (!Ref(st.words[0], st.line, &ref, fault))
            return false;
        source_->ancestors.push_back(ref);
        return true;
    }

    bool Parameters(Statement& st, std::string* fault)
    {
        // The section may have been opened by an earlier `parameters` or by a `param`. The
        // presence of parameters decides which message is given.
        if (source_->paramSection) {
            *fault = source_->params.params.empty() ? "a second 'parameters'" : "'parameters' comes before its 'param's";
            return false;
        }
        PartSection& pard = OpenParameters();
        ParamSection& params = source_->params;
        return TakeInt(st, "version", &pard.version, fault) && TakeInt(st, "tail", &pard.tailWord, fault) &&
               TakeInt(st, "entry", &pard.entryWord, fault) &&
               TakeHex(st, "prefix", params.prefix.size(), params.prefix.data(), fault) &&
               TakeInt(st, "list", &params.listWord, fault) && NothingLeft(st, 0, fault);
    }

    // Opens the section on first need, so `param` works without a `parameters` line and the
    // section then takes its place at the first `param`.
    PartSection& OpenParameters()
    {
        if (!source_->paramSection) {
            source_->paramSection = source_->part.sections.size();
            AddSection(kvsdk::kSectParameters);
        }
        return source_->part.sections[*source_->paramSection];
    }

    static const Token* WordAt(const Statement& st, size_t at)
    {
        return at < st.words.size() ? &st.words[at] : nullptr;
    }

    // A parameter's value after its kind, at word *used; *used passes the words taken.
    bool LengthValue(const Statement& st, size_t* used, PartParam* p, std::string* fault)
    {
        p->typeCode = kParamLength;
        const Token* v = WordAt(st, *used);
        if (!v || v->quoted || !ParseNumber(v->text, &p->length)) {
            *fault = "a length takes a number";
            return false;
        }
        ++*used;
        return true;
    }

    bool FlagValue(const Statement& st, size_t* used, PartParam* p, std::string* fault)
    {
        p->typeCode = kParamFlag;
        const Token* v = WordAt(st, *used);
        uint64_t n = 0;
        const bool negative = v && !v->quoted && v->text.size() > 1 && v->text[0] == '-';
        if (v && !v->quoted && (v->text == "on" || v->text == "off")) {
            p->flag = v->text == "on" ? 1 : 0;
        } else if (v && !v->quoted &&
                   ParseUnsigned(v->text.substr(negative ? 1 : 0), negative ? 0x80000000u : 0xFFFFFFFFu, &n)) {
            p->flag = negative ? int32_t(-int64_t(n)) : int32_t(uint32_t(n));
        } else {
            *fault = "a flag takes on, off or a number";
            return false;
        }
        ++*used;
        return true;
    }

    bool TextValue(const Statement& st, size_t* used, PartParam* p, std::optional<SourceRef>* ref,
                   std::string* fault)
    {
        p->typeCode = kParamText;
        p->word12 = 0;
        const Token* v = WordAt(st, *used);
        if (v && v->quoted) {
            if (v->text.find('\0') != std::string::npos) {
                *fault = "a text value cannot hold a zero byte";
                return false;
            }
            p->text = v->text;
            ++*used;
            return true;
        }
        if (v && v->text == "unid-of" && *used + 1 < st.words.size()) {
            ref->emplace();
            if (!Ref(st.words[*used + 1], st.line, &**ref, fault))
                return false;
            *used += 2;
            return true;
        }
        *fault = "a text takes a quoted text or unid-of NAME";
        return false;
    }

    // The quoted description after the value, where there is one.
    bool Description(const Statement& st, size_t* used, PartParam* p, std::string* fault)
    {
        const Token* d = WordAt(st, *used);
        if (!d || !d->quoted)
            return true;
        if (d->text.find('\0') != std::string::npos) {
            *fault = "a description cannot hold a zero byte";
            return false;
        }
        if (d->text.size() > kMaxParamDescription) {
            *fault = "the description of '" + p->name + "' is longer than " + std::to_string(kMaxParamDescription) +
                     " characters";
            return false;
        }
        p->description = d->text;
        ++*used;
        return true;
    }

    // An "other" parameter: its whole record in hex, and its value's bytes, of a type
    // that is none of the decoded kinds.
    bool OtherRecord(Statement& st, PartParam* p, std::string* fault)
    {
        if (!TakeHex(st, "record", p->raw.size(), p->raw.data(), fault))
            return false;
        const auto v = st.attributes.find("value");
        if (v != st.attributes.end()) {
            if (!ParseHex(v->second, &p->rawValue)) {
                *fault = "value= takes bytes in hex";
                return false;
            }
            st.attributes.erase(v);
        }
        p->typeCode = bytes::U32At(p->raw, 0);
        p->word12 = bytes::U32At(p->raw, 12);
        if (p->IsDecoded()) {
            *fault = "the record's type is a length, text or flag; write it as one";
            return false;
        }
        return true;
    }

    // A decoded kind's type= and word12=, whose type must stay of that kind.
    bool KindRecord(Statement& st, const std::string& kind, PartParam* p, std::string* fault)
    {
        const uint32_t kindCode = p->typeCode;
        if (!TakeInt(st, "type", &p->typeCode, fault) || !TakeInt(st, "word12", &p->word12, fault))
            return false;
        if (p->Kind() != kindCode) {
            *fault = "type=" + HexNumber(p->typeCode) + " is not a " + kind;
            return false;
        }
        return true;
    }

    bool Param(Statement& st, std::string* fault)
    {
        if (!Words(st, 2, "param NAME KIND VALUE \"DESCRIPTION\"", fault))
            return false;
        OpenParameters();
        if (source_->params.params.size() >= kMaxParams) {
            *fault = "more than " + std::to_string(kMaxParams) + " parameters";
            return false;
        }
        PartParam p;
        if (!TokenCp1252(st.words[0], &p.name, fault))
            return false;
        if (p.name.size() >= size_t(kvsdk::kNameLen) || p.name.find('\0') != std::string::npos) {
            *fault = "the parameter name '" + st.words[0].text + "' is longer than 31 characters";
            return false;
        }
        const std::string kind = st.words[1].quoted ? "" : st.words[1].text;
        size_t used = 2;
        std::optional<SourceRef> ref;
        bool valued = true;
        if (kind == "length")
            valued = LengthValue(st, &used, &p, fault);
        else if (kind == "flag")
            valued = FlagValue(st, &used, &p, fault);
        else if (kind == "text")
            valued = TextValue(st, &used, &p, &ref, fault);
        else if (kind != "other") {
            *fault = "unknown parameter kind '" + st.words[1].text + "' (length, text, flag or other)";
            return false;
        }
        if (!valued || !Description(st, &used, &p, fault) || !TakeHex(st, "raw", 8, p.raw.data() + 4, fault))
            return false;
        if (!(kind == "other" ? OtherRecord(st, &p, fault) : KindRecord(st, kind, &p, fault)) ||
            !NothingLeft(st, used, fault))
            return false;
        source_->params.params.push_back(std::move(p));
        source_->textRefs.push_back(ref);
        source_->paramLines.push_back(st.line);
        return true;
    }

    bool Section(Statement& st, std::string* fault)
    {
        uint32_t code = 0;
        if (!Words(st, 1, "section CODE", fault))
            return false;
        if (st.words[0].quoted || !ParseCode(st.words[0].text, &code)) {
            *fault = "'" + st.words[0].text + "' is not a four-character section code";
            return false;
        }
        for (size_t i = 1; i < st.words.size(); ++i)  // "hex", "noeol"
            st.flags.insert(st.flags.begin() + ptrdiff_t(i - 1), st.words[i].quoted ? "\"" : st.words[i].text);
        st.words.resize(1);
        PartSection section;
        section.code = code;
        section.version = DefaultSectionVersion(code);
        uint64_t zeros = 0;
        const bool hex = TakeFlag(st, "hex");
        const bool noEol = TakeFlag(st, "noeol");
        if (!TakeInt(st, "version", &section.version, fault) || !TakeInt(st, "tail", &section.tailWord, fault) ||
            !TakeInt(st, "entry", &section.entryWord, fault) || !TakeNumber(st, "zeros", 1u << 20, &zeros, fault))
            return false;
        const std::string delimiter = st.heredoc;
        st.heredoc.clear();
        if (!NothingLeft(st, 1, fault))
            return false;
        if ((hex || noEol) && delimiter.empty()) {
            *fault = std::string(hex ? "hex" : "noeol") + " needs a text: <<END";
            return false;
        }
        if (hex && (noEol || zeros)) {
            *fault = "hex content takes neither noeol nor zeros=";
            return false;
        }
        if (!delimiter.empty()) {
            std::string body;
            size_t lineCount = 0;
            if (!ReadHeredoc(delimiter, st.line, hex, &body, &lineCount, fault))
                return false;
            if (hex) {
                if (!ParseHex(body, &section.content)) {
                    *fault = "the hex content is not pairs of hex digits";
                    return false;
                }
            } else {
                if (noEol) {
                    if (lineCount == 0) {
                        *fault = "noeol needs at least one line of text";
                        return false;
                    }
                    body.pop_back();
                }
                section.content.assign(body.begin(), body.end());
            }
        }
        section.content.insert(section.content.end(), size_t(zeros), 0);
        source_->part.sections.push_back(std::move(section));
        source_->sectionTextLines.push_back(delimiter.empty() || hex ? 0 : st.line + 1);
        return true;
    }

    // The lines after the current one up to the line `delimiter`, each with its line
    // feed, converted to Windows-1252 unless they are hex.
    bool ReadHeredoc(const std::string& delimiter, int opener, bool hex, std::string* body, size_t* lineCount,
                     std::string* fault)
    {
        // Moves the same `next_` that Run uses, so after the closing line Run goes on with the
        // statement below it.
        while (next_ < lines_.size()) {
            const std::string& line = lines_[next_++];
            // The delimiter has to be the whole line, apart from a carriage return; an indented
            // one is content.
            if (line == delimiter || line == delimiter + "\r")
                return true;
            std::string converted;
            if (hex) {
                converted = line;
            } else if (!ToCp1252(line, &converted)) {
                // `next_` has already moved on, so it equals the 1-based number of the line at
                // fault.
                faultLine_ = int(next_);
                *fault = "the text holds characters that Windows-1252 cannot hold";
                return false;
            }
            *body += converted;
            *body += '\n';
            ++*lineCount;
        }
        // The end of the file would be of little help in finding the fault, so it is reported at
        // the line that opened the text.
        faultLine_ = opener;
        *fault = "the text begun here has no closing line " + delimiter;
        return false;
    }

    std::string fileName_;
    PartSource* source_;
    std::vector<std::string> lines_;
    // Index of the next unread line, shared by Run and ReadHeredoc; it only moves forward.
    size_t next_ = 0;
    bool identitySeen_ = false;
    int faultLine_ = 0;  // where a fault inside a text lies, when not on its statement's line
};

} // namespace

bool ParsePartSource(const std::string& text, const std::string& fileName, PartSource* source, std::string* error)
{
    // Parsed into a local so that a failed parse leaves `*source` untouched.
    PartSource parsed;
    if (!Parser(text, fileName, &parsed).Run(error))
        return false;
    *source = std::move(parsed);
    return true;
}

// Parses and builds in one call. `*part` and `*name` are set only when both steps succeed, and
// `name` may be null.
bool ParsePartSource(const std::string& text, const std::string& fileName, const PartNameResolver& resolve,
                     LibPartFile* part, std::string* name, std::string* error)
{
    PartSource source;
    if (!ParsePartSource(text, fileName, &source, error) || !BuildPartSource(source, resolve, part, error))
        return false;
    if (name)
        *name = source.name;
    return true;
}

} // namespace kvhost
