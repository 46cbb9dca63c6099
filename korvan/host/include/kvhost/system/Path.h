// A path as a value: joining, its folder, its file name and extension, comparing. All
// of it is lexical and asks the disk nothing; every question to the disk, and every
// change there, is a function of system/ (Folders.h, FileSystem.h, FileStamp.h).
#pragma once

#include <filesystem>

namespace kvhost {

using Path = std::filesystem::path;

} // namespace kvhost
