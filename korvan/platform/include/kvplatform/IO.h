// InputOutput: file locations, names and files. A location is a file path.
//
// Texts the add-on passes in are Windows-1252; a location keeps its path as UTF-8,
// which is what the file system takes on Linux and is turned into UTF-16 on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "kvplatform/UniString.h"

namespace IO {

// Error codes of this library; 0 is success.
constexpr int32_t kIOErrNoName = 1;    // the location names no file
constexpr int32_t kIOErrNotFound = 2;  // the file does not exist or cannot be examined

// The file system's path for a UTF-8 path, and back: the same bytes on Linux, UTF-16 on
// Windows. Every file a location or a host path names is opened through these. The
// UTF-8 form separates folders with "/" on both targets (Windows takes it as well).
std::filesystem::path PathFromUtf8(const std::string& utf8Path);
std::string Utf8FromPath(const std::filesystem::path& path);
// The folder of a UTF-8 path: what comes before its last "/", "/" for a file in the
// root, "." for a bare file name.
std::string FolderOf(const std::string& utf8Path);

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
    // A location the host puts into a record is deleted by the add-on: through the
    // virtual destructor, and from the platform's own heap, whichever module says new
    // or delete and whatever C runtime it links.
    virtual ~Location();
    static void* operator new(size_t size);
    static void operator delete(void* block);

    static Location FromPath(const std::string& utf8Path);

    // Equal when both name the same file: the lexically normal paths are equal.
    bool operator==(const Location& other) const;
    bool operator!=(const Location& other) const { return !(*this == other); }

    // The last component of the path. 0, or kIOErrNoName when the location is empty or
    // names only a root.
    int32_t GetLastLocalName(Name* name) const;

    bool IsEmpty() const { return path_.empty(); }
    const std::string& GetPath() const { return path_; }  // UTF-8

private:
    std::string path_;
};

class File {
public:
    enum OnNotFound { Fail = 0, Create = 1 };

    // With Create, a missing file is created empty.
    File(const Location& location, OnNotFound mode);

    // A file without any write permission bit is write-protected, also for root:
    // a library author who marks a part read-only means it. So is a file whose folder
    // takes no new file (no write bit, or the system refuses), since a part is
    // rewritten through a temporary file beside it.
    int32_t IsWriteProtected(bool* isProtected) const;  // 0, or kIOErrNotFound (then false)
    bool IsWriteable() const;                           // false when it does not exist

private:
    Location location_;
};

// Whether a new file can be made in the folder at `folder`: it has a write permission
// bit (a folder nobody may write is protected also for root) and the system lets this
// process write in it.
bool IsFolderWriteable(const Location& folder);
// Whether IsFolderWriteable may ask the system by making a file in the folder, which
// goes again when it is closed (on Windows, where a folder's attributes do not tell; it
// may unless told otherwise). A host that must leave every folder as it is, a dry run,
// turns it off: a folder then counts as writeable, and the host judges the write.
void AllowFolderProbes(bool allow);

} // namespace IO
