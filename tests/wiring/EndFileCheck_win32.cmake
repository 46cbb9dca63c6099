# The configure-time check of the toolchain's crtend.o (mirelo/startfiles/
# CheckToolchainEndFile.cmake) passes the toolchain's own end file and refuses, naming
# what changed, end files that deregister the frame tables or no longer register them.
# CC: the compiler that links the module; NM, OBJDUMP: the toolchain's; WORK_DIR: a
# scratch folder.
set(CMAKE_NM ${NM})
set(CMAKE_OBJDUMP ${OBJDUMP})
include(${SOURCE_DIR}/mirelo/startfiles/CheckToolchainEndFile.cmake)
separate_arguments(cc UNIX_COMMAND "${CC}")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# A compiler whose crtend.o is the end file made from SOURCE.
function(end_file_from name source)
  file(WRITE ${WORK_DIR}/${name}.c "${source}")
  execute_process(COMMAND ${cc} -c ${WORK_DIR}/${name}.c -o ${WORK_DIR}/${name}/crtend.o RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CC} cannot compile the end file ${name}")
  endif()
  file(WRITE ${WORK_DIR}/${name}/cc "#!/bin/sh\necho ${WORK_DIR}/${name}/crtend.o\n")
  file(CHMOD ${WORK_DIR}/${name}/cc PERMISSIONS OWNER_READ OWNER_EXECUTE)
endfunction()

set(register "void __gcc_register_frame(void);
static void start(void) { __gcc_register_frame(); }
static void (*const ctor)(void) __attribute__((used, section(\".ctors.65535\"))) = start;\n")
file(MAKE_DIRECTORY ${WORK_DIR}/deregisters ${WORK_DIR}/registersNothing)
end_file_from(deregisters "${register}void __gcc_deregister_frame(void);
static void end(void) { __gcc_deregister_frame(); }
static void (*const dtor)(void) __attribute__((used, section(\".dtors.65535\"))) = end;\n")
end_file_from(registersNothing "int endOfTables;\n")

# Each refused end file runs the check in a child, whose fatal error is the answer.
foreach(case "deregisters;calls ___gcc_deregister_frame, ___gcc_register_frame.*holds .ctors.65535, .dtors.65535"
             "registersNothing;calls nothing.*holds none")
  list(GET case 0 name)
  list(GET case 1 expected)
  file(WRITE ${WORK_DIR}/${name}.cmake "set(CMAKE_NM ${NM})\nset(CMAKE_OBJDUMP ${OBJDUMP})\n"
       "include(${SOURCE_DIR}/mirelo/startfiles/CheckToolchainEndFile.cmake)\n"
       "mirelo_check_toolchain_end_file(${WORK_DIR}/${name}/cc)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/${name}.cmake RESULT_VARIABLE status ERROR_VARIABLE error)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(status EQUAL 0 OR NOT error MATCHES "has changed: .*${expected}")
    message(FATAL_ERROR "the end file that ${name} was not refused with what changed: ${error}")
  endif()
endforeach()

mirelo_check_toolchain_end_file(${cc})
file(REMOVE_RECURSE ${WORK_DIR})
