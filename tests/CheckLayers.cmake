# Fails when a source includes a header that its layer may not see: in the host, a
# floor above its own or a folder beside it on its floor; in the add-on, what the rules
# below keep out of a subsystem or out of the base of frame/. ROOT is the repository.
cmake_policy(VERSION 3.25)
#
# The host's floors, lowest first, one row each. A floor's sources (src/F/ and
# include/kvhost/F/) include their own folder and the floors below, never a floor above
# or another folder of their own row. A new floor is one more row at its place, and a
# folder that moves to another floor is moved to that row.
set(host_floors
  "text"
  "system"
  "part"
  "library loader addon"
  "services"
  "session"
  "cli")

# The add-on's rules, one row each: the sources it covers and those it leaves out (their
# paths under mirelo/; "-" leaves none out), what they may not include (an include's
# path), and why. The base of frame/ is every frame/ file but the module's wiring, which
# joins the subsystems together.
set(addon_rules
  # sources                except                                               forbidden
  "^(catalogue|scripts)/"  "-"                                                  "^(command/|frame/EntryPoints)"
      "a subsystem includes neither the commands nor the entry points"
  "^command/"              "-"                                                  "^frame/EntryPoints"
      "the commands do not include the entry points"
  "^frame/"                "^frame/(EntryPoints|ProcessAttach|LoadGlue_[a-z0-9]+)\\."    "^(catalogue|scripts|command|resources)/"
      "the base of frame/ includes no subsystem")

set(faults)

# Appends to `faults` each quoted include of `source` whose path matches `forbidden`,
# with `kvhost/` taken off the front.
function(check_includes source forbidden why)
  file(STRINGS ${source} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"(kvhost/)?([^\"]*)\".*" "\\2" included "${line}")
    if(included MATCHES "${forbidden}")
      list(APPEND faults "${source}: ${line} (${why})")
    endif()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

# The host: each floor may not see its row's other folders nor any folder of a row above.
set(host_folders)
foreach(row ${host_floors})
  string(REPLACE " " ";" folders "${row}")
  list(APPEND host_folders ${folders})
endforeach()
set(below)
foreach(row ${host_floors})
  string(REPLACE " " ";" folders "${row}")
  foreach(folder ${folders})
    set(unseen ${host_folders})
    list(REMOVE_ITEM unseen ${folder} ${below})
    string(REPLACE ";" "|" unseen "${unseen}")
    file(GLOB_RECURSE sources ${ROOT}/korvan/host/src/${folder}/*.cpp ${ROOT}/korvan/host/src/${folder}/*.h
                              ${ROOT}/korvan/host/include/kvhost/${folder}/*.h)
    foreach(source ${sources})
      check_includes(${source} "^(${unseen})/" "host floor ${folder}/ sees only ${folder}/ and the floors below")
    endforeach()
  endforeach()
  list(APPEND below ${folders})
endforeach()
# A host folder on no row would be checked by nothing.
file(GLOB host_source_folders LIST_DIRECTORIES true RELATIVE ${ROOT}/korvan/host/src ${ROOT}/korvan/host/src/*)
foreach(folder ${host_source_folders})
  if(IS_DIRECTORY ${ROOT}/korvan/host/src/${folder} AND NOT folder IN_LIST host_folders)
    list(APPEND faults "korvan/host/src/${folder}/: a host folder on no floor of host_floors")
  endif()
endforeach()

# The add-on.
file(GLOB_RECURSE addon_sources RELATIVE ${ROOT}/mirelo ${ROOT}/mirelo/*.cpp ${ROOT}/mirelo/*.h)
list(LENGTH addon_rules fields)
math(EXPR last "${fields} - 1")
foreach(first RANGE 0 ${last} 4)
  math(EXPR second "${first} + 1")
  math(EXPR third "${first} + 2")
  math(EXPR fourth "${first} + 3")
  list(GET addon_rules ${first} covered)
  list(GET addon_rules ${second} left_out)
  list(GET addon_rules ${third} forbidden)
  list(GET addon_rules ${fourth} why)
  foreach(source ${addon_sources})
    if(source MATCHES "${covered}" AND (left_out STREQUAL "-" OR NOT source MATCHES "${left_out}"))
      check_includes(${ROOT}/mirelo/${source} "${forbidden}" "${why}")
    endif()
  endforeach()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " listing "${faults}")
  message(FATAL_ERROR "includes that a layer may not see:\n  ${listing}")
endif()
