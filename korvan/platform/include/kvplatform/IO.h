// InputOutput: file locations, names and files. A location is a file path.
//
// Texts the add-on passes in are Windows-1252; paths on disk are UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "kvplatform/UniString.h"

namespace IO {

class Name {
public:
    Name() = default;
    explicit Name(QB::UniString text) : text_(std::move(text)) {}
    QB::UniString ToString() const { return text_; }

private:
    QB::UniString text_;
};

class Location {
public:
    Location() = default;
    // A location that is only a file name (Windows-1252), in no folder yet.
    explicit Location(const char* bareName);
    Location(const Location&) = default;
    Location& operator=(const Location&) = default;
    virtual ~Location();

    static Location FromPath(const std::string& utf8Path);

    // Equal when both name the same file: the lexically normal paths are equal.
    bool operator==(const Location& other) const;
    bool operator!=(const Location& other) const { return !(*this == other); }

    // The last component of the path. 0, or an error code when the location is empty.
    int32_t GetLastLocalName(Name* name) const;

    bool IsEmpty() const { return path_.empty(); }
    const std::string& GetPath() const { return path_; }  // UTF-8

private:
    std::string path_;
};

class File {
public:
    enum OnNotFound { Fail = 0, Create = 1 };

    File(const Location& location, OnNotFound mode);

    // A file without any write permission bit is write-protected, also for root:
    // a library author who marks a part read-only means it.
    int32_t IsWriteProtected(bool* isProtected) const;  // 0, or an error when it does not exist
    bool IsWriteable() const;

private:
    Location location_;
};

} // namespace IO
