/*
 * Converts between UTF-8 strings and filesystem paths, and implements Location, which keeps its
 * path as a UTF-8 string. Comparison and last-name lookup both go through NormalPath, which works
 * on the text alone and never asks the disk, while the stored path stays as it was given. An empty
 * Location is dealt with before any path is built.
 */
#include <filesystem>

#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"

namespace IO {
namespace {

// The lexically normal form, without a trailing separator, so "a/./b/" and "a/b" are
// the same file.
std::filesystem::path NormalPath(const std::string& utf8Path)
{
    std::filesystem::path normal = PathFromUtf8(utf8Path).lexically_normal();
    // "a/b/" has no filename, so its parent "a/b" is taken; the root "/" has no relative part and
    // stays whole.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

} // namespace

std::filesystem::path PathFromUtf8(const std::string& utf8Path)
{
    // Going through char8_t makes the path read the bytes as UTF-8 whatever the system's narrow
    // encoding is.
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.generic_u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string FolderOf(const std::string& utf8Path)
{
    const size_t slash = utf8Path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/x" has its slash at 0, where substr would give an empty string; "a/b" gives "a".
    return slash == 0 ? "/" : utf8Path.substr(0, slash);
}

Location::Location(const char* bareName) : path_(bareName != nullptr ? CHCp1252ToUtf8(bareName) : "") {}

Location::~Location() = default;

void* Location::operator new(size_t size) { return ::operator new(size); }

void Location::operator delete(void* block) { ::operator delete(block); }

Location Location::FromPath(const std::string& utf8Path)
{
    Location location;
    location.path_ = utf8Path;
    return location;
}

bool Location::operator==(const Location& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() && other.IsEmpty();
    return NormalPath(path_) == NormalPath(other.path_);
}

int32_t Location::GetLastLocalName(Name* name) const
{
    if (name == nullptr || IsEmpty())
        return kIOErrNoName;
    const std::filesystem::path last = NormalPath(path_).filename();
    if (last.empty())
        return kIOErrNoName;
    *name = Name(QB::UniString::FromUtf8(Utf8FromPath(last)));
    return 0;
}

} // namespace IO
