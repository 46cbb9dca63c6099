#include "kvhost/library/LibraryPart.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost {

std::string LibraryPart::Name() const
{
    size_t dot = fileName.rfind('.');
    // Door.v2.qbm gives Door.v2; a name whose only dot comes first, such as .qbm, stays whole.
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

std::string LibraryPart::Key() const
{
    // The prefix keeps equal names of different origins apart.
    switch (origin) {
    case Origin::File: return "file:" + path;
    case Origin::Embedded: return "embedded:" + std::to_string(embeddedNumber) + ":" + fileName;
    case Origin::BuiltIn: return "builtin:" + fileName;
    }
    return fileName;
}

bool LibraryPart::ReadFile(const std::string& filePath, std::string* error, bool* unread)
{
    if (FileStamp now; StampOf(filePath, &now))
        stamp = now;
    if (!ReadLibPartFile(filePath, &file, error, unread))
        return false;
    origin = Origin::File;
    path = filePath;
    return true;
}

std::string NormalPartPath(const std::string& path)
{
    return IO::Utf8FromPath(AbsolutePath(IO::PathFromUtf8(path)).lexically_normal());
}

} // namespace kvhost
