#!/bin/sh
# Compiler and linker launcher of the add-on module's own targets on Windows: runs the
# Win32 threads variant of the compiler the build is configured with (…-posix becomes
# …-win32), so that the module carries no threads library. The rest of the build keeps
# the POSIX threads variant, whose C++ runtime GoogleTest needs.
compiler="$1"
shift
exec "${compiler%-posix}-win32" "$@"
