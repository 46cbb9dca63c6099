# Fails unless the resource section of the PE module MODULE holds exactly the
# resources of the compiled resource script RES: both decompiled by RC (windres) into
# resource script text, which must be the same but for the memory flags (MOVEABLE,
# PURE, ...) that a .res records and a DLL's resource section has no place for.
foreach(input "coff;${MODULE}" "res;${RES}")
  list(GET input 0 format)
  list(GET input 1 file)
  execute_process(COMMAND ${RC} -J ${format} -O rc -i ${file}
                  OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RC} cannot read the resources of ${file}: ${error}")
  endif()
  string(REGEX REPLACE " (MOVEABLE|FIXED|PURE|IMPURE|PRELOAD|LOADONCALL|DISCARDABLE)" "" text "${text}")
  set(resources_${format} "${text}")
endforeach()
if(resources_res STREQUAL "")
  message(FATAL_ERROR "${RES} holds no resources")
endif()
if(NOT resources_coff STREQUAL resources_res)
  file(WRITE ${MODULE}.resources.rc "${resources_coff}")
  message(FATAL_ERROR "The resource section of ${MODULE} is not ${RES}: compare ${MODULE}.resources.rc with "
                      "what `${RC} -J res -O rc -i ${RES}` prints")
endif()
