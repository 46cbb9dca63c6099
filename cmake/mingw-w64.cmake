# The part of the two MinGW-w64 toolchain files that they share: cross-compiles for
# Windows with Debian's MinGW-w64 compilers (POSIX threads variant, so the C++ runtime
# has std::thread and friends) for the target triple MIRELO_MINGW_TRIPLE; tests run
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MIRELO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIRELO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MIRELO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MIRELO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test program, and every test that runs a built program, goes through Wine of
# the build's width. The Wine prefix is made in the build folder (scripts/wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
# scripts/wine-run.sh reads the triple from the build's cache to pick Wine's width.
set(MIRELO_MINGW_TRIPLE ${MIRELO_MINGW_TRIPLE} CACHE INTERNAL "MinGW-w64 target triple of this build")
