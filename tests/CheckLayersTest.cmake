# The layer check against a small tree (TREE) whose includes keep every floor: clean it
# passes, and with any one of the lines below planted it fails, naming that line. Each
# case is a copy of the tree under WORK; CHECK is the check.
cmake_policy(VERSION 3.25)

# file | planted line (appended; a new file is made) | what the failure names, when it is
# not the line itself
set(cases
  [=[korvan/host/src/part/Part.cpp|#  include "kvhost/services/Host.h"|]=]
  [=[korvan/host/src/part/Part.cpp|#include <kvhost/services/Host.h>|]=]
  [=[korvan/host/src/part/Part.cpp|#include "../services/Services.h"|]=]
  [=[korvan/host/src/part/Part.cpp|namespace fs = std::filesystem|]=]
  [=[korvan/host/src/part/Part.cpp|const bool there = std::filesystem::exists(path)|]=]
  [=[korvan/host/src/loader/Loader.cpp|#include "kvhost/library/Library.h"|]=]
  [=[korvan/host/include/kvhost/addon/Addon.h|#include "kvhost/session/Session.h"|]=]
  [=[korvan/host/include/kvhost/widgets/Widget.h|#pragma once|in widgets/, a folder on no floor]=]
  [=[korvan/host/src/part/Part.cpp|#include <filesystem>|]=]
  [=[korvan/host/src/library/Scan.cpp|#include <windows.h>|]=]
  [=[korvan/host/src/cli/Run.cpp|#  include <fstream>|]=]
  [=[korvan/host/include/kvhost/library/Lock.h|#include <sys/file.h>|]=]
  [=[korvan/host/include/kvhost/bytes/Reader.h|#include "kvhost/text/Words.h"|]=]
  [=[korvan/platform/src/ui/Ui.cpp|#include "dg/DialogResource.h"|]=]
  [=[korvan/platform/src/ui/Ui.cpp|#include "kvplatform/DG.h"|]=]
  [=[korvan/platform/src/ui/Choices.h|#include "../dg/DialogResource.h"|]=]
  [=[korvan/platform/src/io/File.cpp|#include "kvhost/part/Part.h"|]=]
  [=[korvan/platform/include/kvplatform/Gadget.h|#pragma once|a platform header of no folder]=]
  [=[mirelo/catalogue/Catalogue.cpp|#include "scripts/Script.h"|]=]
  [=[mirelo/catalogue/Catalogue.cpp|#include "wiring/ProcessAttach.h"|]=]
  [=[mirelo/scripts/Script.h|#include "../wiring/ProcessAttach.h"|]=]
  [=[mirelo/frame/Base.h|#include "catalogue/Catalogue.h"|]=]
  [=[mirelo/frame/Base.h|#include "kvhost/services/Host.h"|]=]
  [=[mirelo/catalogue/Catalogue.cpp|#include CATALOGUE_HEADER|]=])

function(run_check root result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(unnoticed)
run_check(${TREE} rc output)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the clean tree fails the check:\n${output}")
endif()
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(LENGTH fields count)
  set(named "${file}: ${line}")
  if(count GREATER 2)
    list(GET fields 2 said)
    if(NOT said STREQUAL "")
      set(named "${file}: ${said}")
    endif()
  endif()
  math(EXPR n "${n} + 1")
  set(work ${WORK}/${n})
  file(REMOVE_RECURSE ${work})
  file(COPY ${TREE}/ DESTINATION ${work})
  file(APPEND ${work}/${file} "${line}\n")
  run_check(${work} rc output)
  string(FIND "${output}" "${named}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    list(APPEND unnoticed "${file}: ${line}\n    (the check said: ${output})")
  endif()
endforeach()
if(unnoticed)
  string(REPLACE ";" "\n  " listing "${unnoticed}")
  message(FATAL_ERROR "planted includes the check let through:\n  ${listing}")
endif()
