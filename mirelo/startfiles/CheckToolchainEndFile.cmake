# The module's own crtbegin.o (crtbegin_win32.c) does half of a pair whose other half
# is the toolchain's crtend.o, and holds only while that end file does what it does
# today: a constructor that calls __gcc_register_frame, and nothing else. An end file
# that also deregisters (a destructor or an atexit of its own) makes the module abort
# at its unload; one that no longer calls __gcc_register_frame leaves every throw of
# the module unregistered. Checked when the build is configured, so that a changed
# toolchain stops the build instead of shipping a module that ends its host.
#
#   mirelo_check_toolchain_end_file(COMPILER...)   the command of the compiler that links the module
function(mirelo_check_toolchain_end_file)
  execute_process(COMMAND ${ARGN} -print-file-name=crtend.o
                  OUTPUT_VARIABLE endFile OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT IS_ABSOLUTE "${endFile}" OR NOT EXISTS "${endFile}")
    message(FATAL_ERROR "The module's start file needs the toolchain's crtend.o, which ${ARGN} "
                        "does not name (${endFile}).")
  endif()
  execute_process(COMMAND ${CMAKE_NM} ${endFile} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -h ${endFile} OUTPUT_VARIABLE sections)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CMAKE_NM} cannot read the toolchain's end file ${endFile}.")
  endif()
  string(REGEX MATCHALL "U [^\n]+" undefined "${symbols}")
  list(TRANSFORM undefined REPLACE "^U " "")
  string(REGEX MATCHALL "\\.(ctors|dtors|init_array|fini_array)[.0-9]*" starts "${sections}")
  set(faults)
  if(NOT undefined STREQUAL "___gcc_register_frame")
    list(JOIN undefined ", " undefined)
    if(undefined STREQUAL "")
      set(undefined "nothing")
    endif()
    list(APPEND faults "it should call ___gcc_register_frame and nothing else, and calls ${undefined}")
  endif()
  if(NOT starts MATCHES "^\\.ctors[.0-9]*$")
    list(JOIN starts ", " starts)
    if(starts STREQUAL "")
      set(starts "none")
    endif()
    list(APPEND faults "it should hold one constructor (.ctors) and no destructor, and holds ${starts}")
  endif()
  if(faults)
    list(JOIN faults "; " faults)
    message(FATAL_ERROR "The toolchain's end file ${endFile} has changed: ${faults}. The module's own "
                        "start file (mirelo/startfiles/crtbegin_win32.c) registers the module's frame "
                        "tables on the understanding that crtend.o only calls __gcc_register_frame at "
                        "start-up; adapt it to the new end file before building the module.")
  endif()
endfunction()
