# Fails unless MODULE defines exactly the two entry functions in its dynamic symbol
# table and nothing else.
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(functions)
set(others)
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
    set(type ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(type MATCHES "^[TtWwi]$")
      list(APPEND functions ${name})
    else()
      list(APPEND others ${name})
    endif()
  endif()
endforeach()
list(SORT functions)

if(NOT functions STREQUAL "GetExportedFuncAddrs;SetImportedFuncAddrs" OR others)
  message(FATAL_ERROR "${MODULE} exports functions [${functions}] and other symbols "
                      "[${others}]; expected only GetExportedFuncAddrs and SetImportedFuncAddrs")
endif()
