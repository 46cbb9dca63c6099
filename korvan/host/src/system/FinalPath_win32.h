// The path Windows gives an open file or folder, for the real location of a link and the
// folder a drive or share stands for (FinalPath_win32.cpp).
#pragma once

#include <windows.h>

#include <filesystem>

namespace kvhost {

// In the ordinary form of a drive letter or a share ("\\?\C:\..." becomes "C:\...",
// "\\?\UNC\server\..." becomes "\\server\..."); empty when the system gives none.
std::filesystem::path FinalPathOf(HANDLE open);

} // namespace kvhost
