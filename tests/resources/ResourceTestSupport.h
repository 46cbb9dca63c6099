// The module's resource file registered with the platform's resource manager, and a
// builder for the little-endian bytes the resources are expected to hold.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "kvplatform/Resources.h"
#include "resources/ResourceModule.h"

namespace restest {

// Bytes as a string, so that a mismatch prints readably.
class Bytes {
public:
    Bytes& U16(uint16_t v)
    {
        bytes_.push_back(char(v & 0xFF));
        bytes_.push_back(char(v >> 8));
        return *this;
    }
    Bytes& U32(uint32_t v) { return U16(uint16_t(v & 0xFFFF)).U16(uint16_t(v >> 16)); }
    Bytes& Raw(std::string_view s) { bytes_.append(s); return *this; }
    Bytes& Text(std::string_view s) { return Raw(s).Zeros(1); }  // with its zero byte
    Bytes& Texts(std::initializer_list<std::string_view> texts)
    {
        for (std::string_view t : texts)
            Text(t);
        return *this;
    }
    Bytes& Zeros(size_t n) { bytes_.append(n, '\0'); return *this; }
    // A four-character code: the first character is the high byte of a 32-bit number.
    Bytes& Code(std::string_view c)
    {
        uint32_t v = 0;
        for (char ch : c)
            v = v << 8 | uint8_t(ch);
        return U32(v);
    }
    // Space-separated hex bytes: "81 77 23".
    Bytes& Hex(std::string_view hex)
    {
        for (size_t i = 0; i + 1 < hex.size(); i += 3)
            bytes_.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        return *this;
    }
    const std::string& str() const { return bytes_; }
    operator std::string() const { return bytes_; }

private:
    std::string bytes_;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string DataOf(const RSResource& r)
{
    return std::string(reinterpret_cast<const char*>(r.data), r.size);
}

inline uint32_t U32At(const std::string& data, size_t offset)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(data.at(offset + i))) << (8 * i);
    return v;
}

inline uint16_t U16At(const std::string& data, size_t offset)
{
    return uint16_t(uint8_t(data.at(offset)) | uint8_t(data.at(offset + 1)) << 8);
}

// Registers the module's embedded resource file for the tests of one suite, the way the
// module registers it when it is loaded.
class RegisteredResFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        module_ = RSAddModule(mirelo::ResourceModule("Mirelo.kvx"));
    }
    static void TearDownTestSuite()
    {
        RSRemoveModule(module_);
        module_ = kRSNoModule;
    }
    void SetUp() override { ASSERT_NE(module_, kRSNoModule) << "the resource file was refused"; }

    // The data of a resource in the module's language; empty (and a failure) when the
    // module lacks it.
    static std::string Find(const RSType& type, uint16_t number)
    {
        const RSResource* r = RSFindResource(module_, type, number, kRSLangEnUS);
        EXPECT_NE(r, nullptr) << (type.name.empty() ? std::to_string(type.number) : type.name)
                              << " " << number << " is missing";
        return r != nullptr ? DataOf(*r) : std::string();
    }

    static inline RSModuleId module_ = kRSNoModule;
};

}  // namespace restest
