# Fails unless the PE module MODULE exports exactly the two entry functions, by their
# undecorated names, and nothing else: the export table as OBJDUMP -p lists it.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

# The names follow the line "[Ordinal/Name Pointer] Table" as "[ n] Name" lines.
string(FIND "${listing}" "[Ordinal/Name Pointer] Table" start)
set(names)
if(NOT start EQUAL -1)
  string(SUBSTRING "${listing}" ${start} -1 table)
  string(REGEX MATCHALL "[^\n]+" lines "${table}")
  list(REMOVE_AT lines 0)
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*\\[[ 0-9]+\\] (.+)$")
      list(APPEND names ${CMAKE_MATCH_1})
    else()
      break()
    endif()
  endforeach()
endif()
list(SORT names)

if(NOT names STREQUAL "GetExportedFuncAddrs;SetImportedFuncAddrs")
  message(FATAL_ERROR "${MODULE} exports [${names}]; expected only GetExportedFuncAddrs and "
                      "SetImportedFuncAddrs")
endif()
