// Builds compiled resource files (.res) in memory, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvplatform/Resources.h"

namespace kvtest {

// Appends one entry after another to a single byte buffer, starting with the empty entry from the
// constructor. Every entry is padded to a multiple of four bytes, so the next one starts aligned.
// The Add calls return the builder and can be chained.
class ResFileBuilder {
public:
    ResFileBuilder() { AddEntry(Id(uint16_t(0)), Id(uint16_t(0)), 0, {}); }  // the empty first entry

    // The constructors convert implicitly so that Add takes a number or a text directly. A plain 0
    // would fit both equally well, hence the uint16_t cast for the first entry.
    struct Id {
        Id(uint16_t n) : number(n) {}
        Id(const char* t) : text(t) {}
        uint16_t number = 0;
        std::string text;  // ASCII; empty: numbered
    };

    ResFileBuilder& Add(Id type, Id name, uint16_t language, const std::vector<uint8_t>& data)
    {
        AddEntry(type, name, language, data);
        return *this;
    }
    // A string list: the count of bytes that follow, then the zero-ended strings.
    ResFileBuilder& AddStrings(uint16_t number, const std::vector<std::string>& strings,
                                uint16_t language = kRSLangEnUS)
    {
        return Add("STRS", number, language, StringList(strings));
    }

    // {"ab", "c"} gives the count 5, then 61 62 00 63 00, nine bytes in all; the count leaves out
    // its own four bytes. An empty list gives four zero bytes.
    static std::vector<uint8_t> StringList(const std::vector<std::string>& strings)
    {
        std::vector<uint8_t> body;
        for (const std::string& s : strings) {
            body.insert(body.end(), s.begin(), s.end());
            body.push_back(0);
        }
        std::vector<uint8_t> out;
        PutU32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // Low byte first, whatever the machine's own byte order: 0x1030 becomes 30 10.
    static void PutU16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    static void PutU32(std::vector<uint8_t>& out, uint32_t v)
    {
        PutU16(out, uint16_t(v));
        PutU16(out, uint16_t(v >> 16));
    }

private:
    static void PutId(std::vector<uint8_t>& out, const Id& id)
    {
        // 0xFFFF in front marks a number; a text is written as 16-bit units with a zero unit at
        // its end, so "STRS" takes ten bytes.
        if (id.text.empty()) {
            PutU16(out, 0xFFFF);
            PutU16(out, id.number);
            return;
        }
        for (char c : id.text)
            PutU16(out, uint16_t(uint8_t(c)));
        PutU16(out, 0);
    }
    static void Pad(std::vector<uint8_t>& out)
    {
        while (out.size() % 4 != 0)
            out.push_back(0);
    }

    void AddEntry(const Id& type, const Id& name, uint16_t language, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> header;
        PutId(header, type);
        PutId(header, name);
        Pad(header);
        PutU32(header, 0);         // data version
        PutU16(header, 0x1030);    // memory flags
        PutU16(header, language);
        PutU32(header, 0);         // version
        PutU32(header, 0);         // characteristics
        PutU32(bytes_, uint32_t(data.size()));
        // The header size includes the two size fields themselves. With type "STRS" and a numbered
        // name, 10 + 4 bytes are padded to 16, the fixed fields add 16, and these 8 make 40.
        PutU32(bytes_, uint32_t(header.size() + 8));
        bytes_.insert(bytes_.end(), header.begin(), header.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        // This padding is not part of the data size written above.
        Pad(bytes_);
    }

    std::vector<uint8_t> bytes_;
};

// Registers a resource file for the life of the object.
class ScopedModule {
public:
    ScopedModule(const std::vector<uint8_t>& bytes, const char* name) : bytes_(bytes)
    {
        // Points into the member copy, not the caller's vector, so the bytes stay in place until
        // the destructor has removed the module.
        const RSResFile resFile{bytes_.data(), uint32_t(bytes_.size()), name};
        id_ = RSAddResFileModule(&resFile);
    }
    ~ScopedModule() { RSRemoveModule(id_); }
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;
    RSModuleId Id() const { return id_; }

private:
    std::vector<uint8_t> bytes_;
    RSModuleId id_ = kRSNoModule;
};

} // namespace kvtest
