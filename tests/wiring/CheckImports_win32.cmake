# Fails unless the PE module MODULE needs only what a user's Windows and Korvan bring:
# its imports name only kernel32.dll, msvcrt.dll and the platform library (no GCC
# runtime DLL goes with the module), and it never asks for the shared GCC runtime by
# name, as the toolchain's own crtbegin.o does to register its frame tables there.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${listing}")
set(dlls)
foreach(line ${lines})
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(APPEND dlls ${dll})
endforeach()
list(SORT dlls)
if(NOT dlls STREQUAL "kernel32.dll;kvplatform.dll;msvcrt.dll")
  message(FATAL_ERROR "${MODULE} imports from [${dlls}]; expected only kernel32.dll, msvcrt.dll and kvplatform.dll")
endif()

file(STRINGS ${MODULE} runtimeNames REGEX "libgcc_s_[a-z0-9_-]+\\.dll")
if(runtimeNames)
  message(FATAL_ERROR "${MODULE} names the shared GCC runtime (${runtimeNames}): its frame tables "
                      "would be registered with whatever copy of it the host process has loaded")
endif()
