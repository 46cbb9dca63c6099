#include <filesystem>

#include "kvplatform/IO.h"
#include "kvplatform/Texts.h"

namespace IO {
namespace {

// The lexically normal form, without a trailing separator, so "a/./b/" and "a/b" are
// the same file.
std::filesystem::path NormalPath(const std::string& utf8Path)
{
    std::filesystem::path normal = std::filesystem::path(utf8Path).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

} // namespace

Location::Location(const char* bareName) : path_(bareName != nullptr ? CHCp1252ToUtf8(bareName) : "") {}

Location::~Location() = default;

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
    *name = Name(QB::UniString::FromUtf8(last.string()));
    return 0;
}

} // namespace IO
