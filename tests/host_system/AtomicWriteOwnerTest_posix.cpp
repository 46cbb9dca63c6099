// A rewritten part keeps its owner, group, permissions, ACL and extended attributes, or
// is not replaced: POSIX owners and attributes, which Windows files do not have in this
// form, so the tests are built for POSIX systems alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ChildAsUser.h"
#include "TempFolder.h"
#include "kvhost/part/LibPartFile.h"
#include "kvhost/system/FileSystem.h"

namespace kvhost {
namespace {

using Attributes = std::map<std::string, std::string>;

// Every extended attribute of `path` that this process may read, the ACL among them.
Attributes ExtendedAttributes(const std::string& path)
{
    Attributes attributes;
    std::vector<char> names(size_t(std::max<ssize_t>(::listxattr(path.c_str(), nullptr, 0), 0)));
    const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < listed; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        std::string value(size_t(std::max<ssize_t>(::getxattr(path.c_str(), name, nullptr, 0), 0)), '\0');
        value.resize(size_t(std::max<ssize_t>(::getxattr(path.c_str(), name, value.data(), value.size()), 0)));
        attributes[name] = value;
    }
    return attributes;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    return files;
}

class AtomicWriteKeeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A root session must not hand a user's part to root.
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root may give a file to another owner";
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, {1, 2, 3}, &error)) << error;
        ASSERT_EQ(::chown(path.c_str(), 1001, 1500), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    }

    // Gives two more users write, as an office does for a shared library; false where
    // the file system or the tools cannot.
    bool GrantTwoUsersWrite()
    {
        const std::string command = "setfacl -m u:1003:rw,u:1004:rw '" + path + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 && ExtendedAttributes(path).count("system.posix_acl_access");
    }

    TempFolder dir;
    const std::string path = dir / "Makro.qbm";
};

TEST_F(AtomicWriteKeeps, TheOwnerGroupPermissionsACLAndExtendedAttributesOfTheFile)
{
    const bool acl = GrantTwoUsersWrite();
    if (!acl)
        std::cout << "[ note     ] no ACL here (setfacl of Debian's acl package, a file system with ACLs)\n";
    ::setxattr(path.c_str(), "user.autor", "Ilse", 4, 0);  // where the file system takes one
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    const Attributes attributes = ExtendedAttributes(path);

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, {4, 5}, &error)) << error;
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, 1001u);
    EXPECT_EQ(now.st_gid, 1500u);
    EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
    EXPECT_EQ(ExtendedAttributes(path), attributes);
}

// A user who may write the file but is not its owner cannot give the new file the
// owner (nor a group that is not the user's): the old file stays, and the error says why.
TEST_F(AtomicWriteKeeps, TheFileAsItIsWhenTheUserRewritingItCannotKeepItsOwner)
{
    if (!GrantTwoUsersWrite()) {
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);  // no ACL here: the others may write all the same
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // the user may make the temporary file
    const Attributes attributes = ExtendedAttributes(path);

    const kvtest::UserRun run = kvtest::RunAsUser(1003, 1003, [&](std::string* error) {
        return WriteFileAtomically(path, {4, 5}, error) ? 1 : 0;
    });
    ASSERT_TRUE(run.ran) << run.fault;
    EXPECT_EQ(run.code, 0) << "the file was replaced";
    EXPECT_NE(run.text.find("cannot keep its owner and group 1001:1500"), std::string::npos) << run.text;

    std::string error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, 1001u);
    EXPECT_EQ(now.st_gid, 1500u);
    EXPECT_EQ(ExtendedAttributes(path), attributes);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Makro.qbm"}) << "a temporary file stayed";
}

} // namespace
} // namespace kvhost
