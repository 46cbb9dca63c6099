/*
 * Checks a JSON text against a schema by parsing both into the same kind of value tree and walking
 * the two together. Parser is a recursive descent reader that moves one position through the text
 * and gives up at the first syntax error. Check then descends through objects and arrays, taking
 * the matching subschema along and adding each fault to one shared list, so a single run can
 * report several. Keywords that Check does not look up have no effect.
 */
#include "JsonSchemaCheck.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

namespace testsupport {

namespace {

// One JSON value of whichever kind; fields that the kind does not use keep their defaults, which
// Same relies on. Members are a list of pairs, so they keep the order of the text and a repeated
// key stays in twice.
struct Value {
    enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    bool integral = false;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;

    // With a repeated key the first one wins. The pointer leads into members and holds only while
    // that list is unchanged.
    const Value* Member(const std::string& name) const
    {
        for (const auto& [key, value] : members)
            if (key == name)
                return &value;
        return nullptr;
    }
};

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}
    bool Parse(Value* value, std::string* error)
    {
        // Skip runs only after a value was read, so trailing white space is accepted but other
        // trailing text is not: "1 x" stops at byte 2, the x, and fails.
        if (!ParseValue(value) || (Skip(), at_ != text_.size())) {
            *error = "not JSON at byte " + std::to_string(at_);
            return false;
        }
        return true;
    }

private:
    void Skip()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    bool Take(char c)
    {
        Skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool Word(const char* word)
    {
        const std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0)
            return false;
        at_ += w.size();
        return true;
    }
    bool ParseString(std::string* out)
    {
        if (!Take('"'))
            return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            // Raw control characters are not allowed inside a JSON string; they must be written as
            // escapes.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                if (at_ >= text_.size())
                    return false;
                const char e = text_[at_++];
                if (e == 'u') {
                    if (at_ + 4 > text_.size())
                        return false;
                    const long code = std::strtol(text_.substr(at_, 4).c_str(), nullptr, 16);
                    at_ += 4;
                    c = code < 0x80 ? char(code) : '?';  // the checks need no more
                } else {
                    // The two strings run in parallel: the letter after the backslash is looked up
                    // in the first and replaced by the character at the same index in the second,
                    // so 'n' at index 5 becomes a line feed.
                    const std::string from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
                    const size_t k = from.find(e);
                    if (k == std::string::npos)
                        return false;
                    c = to[k];
                }
            }
            *out += c;
        }
        // The loop also ends when the text runs out; Take then finds no quote, and an unterminated
        // string fails.
        return Take('"');
    }
    // Expects a freshly made Value, since items, members and text are appended to and the kind is
    // left alone for null.
    bool ParseValue(Value* value)
    {
        Skip();
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (c == '{') {
            value->kind = Value::Kind::Object;
            ++at_;
            if (Take('}'))
                return true;
            do {
                std::string key;
                Value member;
                Skip();
                if (!ParseString(&key) || !Take(':') || !ParseValue(&member))
                    return false;
                value->members.emplace_back(key, std::move(member));
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            value->kind = Value::Kind::Array;
            ++at_;
            if (Take(']'))
                return true;
            // Each comma demands another item, so "[1,]" fails when ParseValue meets the bracket.
            // The object loop above rejects a trailing comma in the same way, for want of a key.
            do {
                Value item;
                if (!ParseValue(&item))
                    return false;
                value->items.push_back(std::move(item));
            } while (Take(','));
            return Take(']');
        }
        if (c == '"') {
            value->kind = Value::Kind::String;
            return ParseString(&value->text);
        }
        if (Word("true") || Word("false")) {
            value->kind = Value::Kind::Boolean;
            // Word has already moved past the literal, so its last two letters tell which it was:
            // "ue" for true, "se" for false.
            value->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return true;
        }
        if (Word("null"))
            return true;
        char* end = nullptr;
        // strtod finds the end of the number itself; a length of zero means that no value starts
        // here.
        value->number = std::strtod(text_.c_str() + at_, &end);
        const size_t length = size_t(end - (text_.c_str() + at_));
        if (length == 0)
            return false;
        const std::string written = text_.substr(at_, length);
        // Decided by spelling, not by value: 2 is integral, 2.0 and 2e0 are not, and so do not fit
        // the type "integer".
        value->integral = written.find_first_of(".eE") == std::string::npos;
        value->kind = Value::Kind::Number;
        at_ += length;
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
};

bool HasType(const Value& value, const std::string& type)
{
    using K = Value::Kind;
    if (type == "object")
        return value.kind == K::Object;
    if (type == "array")
        return value.kind == K::Array;
    if (type == "string")
        return value.kind == K::String;
    if (type == "boolean")
        return value.kind == K::Boolean;
    if (type == "null")
        return value.kind == K::Null;
    if (type == "integer")
        return value.kind == K::Number && value.integral;
    return type == "number" && value.kind == K::Number;
}

bool Same(const Value& a, const Value& b)
{
    if (a.kind != b.kind)
        return false;
    // Numbers compare by value, so 1 equals 1.0. For strings and booleans the field not in use is
    // at its default on both sides and cannot make a difference.
    return a.kind == Value::Kind::Number ? a.number == b.number : a.text == b.text && a.boolean == b.boolean;
}

void Check(const Value& value, const Value& schema, const std::string& where, std::vector<std::string>* faults)
{
    if (const Value* type = schema.Member("type")) {
        bool fits = false;
        if (type->kind == Value::Kind::String)
            fits = HasType(value, type->text);
        // For a single type name items is empty and this loop does nothing; for a list, one
        // fitting name is enough.
        for (const Value& one : type->items)
            fits = fits || HasType(value, one.text);
        if (!fits) {
            faults->push_back(where + ": not of the type the schema gives");
            // A value of the wrong type gets this one fault; the other keywords and its children
            // are not looked at.
            return;
        }
    }
    if (const Value* constant = schema.Member("const"); constant && !Same(value, *constant))
        faults->push_back(where + ": not the constant the schema gives");
    if (const Value* choices = schema.Member("enum")) {
        bool found = false;
        for (const Value& choice : choices->items)
            found = found || Same(value, choice);
        if (!found)
            faults->push_back(where + ": none of the values the schema allows");
    }
    if (const Value* minimum = schema.Member("minimum");
        minimum && value.kind == Value::Kind::Number && value.number < minimum->number)
        faults->push_back(where + ": below the minimum");
    if (value.kind == Value::Kind::Object) {
        if (const Value* required = schema.Member("required"))
            for (const Value& name : required->items)
                if (value.Member(name.text) == nullptr)
                    faults->push_back(where + ": lacks \"" + name.text + "\"");
        const Value* properties = schema.Member("properties");
        const Value* additional = schema.Member("additionalProperties");
        for (const auto& [key, member] : value.members) {
            const Value* sub = properties ? properties->Member(key) : nullptr;
            if (sub)
                Check(member, *sub, where + "." + key, faults);
            else if (additional && additional->kind == Value::Kind::Boolean && !additional->boolean)
                faults->push_back(where + ": \"" + key + "\" is not in the schema");
        }
    }
    if (value.kind == Value::Kind::Array)
        if (const Value* items = schema.Member("items"))
            for (size_t i = 0; i < value.items.size(); ++i)
                Check(value.items[i], *items, where + "[" + std::to_string(i) + "]", faults);
}

} // namespace

std::vector<std::string> JsonSchemaFaults(const std::string& json, const std::string& schema)
{
    Value document, rules;
    std::string error;
    // The schema is parsed first, and its errors get their own prefix so that a broken schema is
    // not mistaken for a fault in the document.
    if (!Parser(schema).Parse(&rules, &error))
        return {"the schema: " + error};
    if (!Parser(json).Parse(&document, &error))
        return {"$: " + error};
    std::vector<std::string> faults;
    Check(document, rules, "$", &faults);
    return faults;
}

} // namespace testsupport
