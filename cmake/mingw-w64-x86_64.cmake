# 64-bit Windows (the win64 preset): MinGW-w64 x86-64, a test vehicle for machines
# whose 32-bit Wine cannot start. The module users install stays the 32-bit one.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MIRELO_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
