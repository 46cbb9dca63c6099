// A rewritten part keeps its security descriptor and its attributes on Windows, whose
// files carry them in place of POSIX owners and permissions.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "kvhost/system/FileSystem.h"
#include "kvplatform/IO.h"

namespace kvhost {
namespace {

// The file's access list in the system's text form; empty when it cannot be read.
std::wstring AccessList(const std::wstring& path)
{
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    LPWSTR text = nullptr;
    if (needed == 0 || !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return std::wstring();
    const std::wstring list = text;
    LocalFree(text);
    return list;
}

bool SetAccessList(const std::wstring& path, const wchar_t* list)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(list, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const bool set = SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
}

TEST(PartFiles, AtomicWriteKeepsTheSecurityDescriptorAndAttributesOfTheFile)
{
    TempFolder dir;
    const std::string path = dir / "Makro.qbm";
    const std::wstring wide = IO::PathFromUtf8(path).wstring();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
    // An access list of its own, not the one its folder hands down, as an office gives
    // a shared macro; and hidden from the folder's listing.
    const std::wstring defaultList = AccessList(wide);
    if (!SetAccessList(wide, L"D:P(A;;FA;;;WD)(A;;FR;;;BU)") || AccessList(wide) == defaultList)
        GTEST_SKIP() << "the file system keeps no access list of a file's own here";
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const std::wstring list = AccessList(wide);

    ASSERT_TRUE(WriteFileAtomically(path, {4, 5}, &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 5}));
    EXPECT_TRUE(AccessList(wide) == list) << "the rewrite took its folder's access list";
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}

} // namespace
} // namespace kvhost
