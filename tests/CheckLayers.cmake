# Fails when a source includes a header that its layer may not see: a folder on a floor
# above its own, or another folder of its own floor. Three parts are built in floors: the
# host, the platform and the add-on; the platform sees neither of the others, and the
# host and the add-on see each other only through the SDK; and the system's own headers
# (host_system_headers), or a name of std::filesystem, in a host file outside its system/
# floor. ROOT is the repository.
#
# Every spelling of an include counts: `#  include`, <...> as well as "...", and a
# quoted path is taken from the including file's folder first, as the compiler takes
# it, so "../services/Services.h" names services/. An include whose path the check
# cannot read (a macro) is a fault too.
cmake_policy(VERSION 3.25)

# Each part's floors, lowest first, one row each. A floor's sources include their own
# folder and the floors below, never a floor above or another folder of their own row.
# A new floor is one more row at its place, and a folder that moves to another floor is
# moved to that row. A folder on no row is a fault, wherever its files lie (src/ or
# include/ alone).

# The host: src/F/ and include/kvhost/F/.
set(host_floors
  "text bytes"
  "system"
  "part"
  "library loader addon"
  "services"
  "session"
  "cli")

# The host's one door to the disk and the system: only its system/ floor includes these,
# the standard library's file access and the system's headers (a pattern each, matched
# against the whole spelling between <> or "").
set(host_system_headers
  "filesystem" "fstream"
  "windows\\.h" "winternl\\.h" "io\\.h"
  "unistd\\.h" "fcntl\\.h" "dlfcn\\.h" "signal\\.h" "elf\\.h" "link\\.h" "sys/.*")
set(host_door "system")

# The platform: src/F/, and its public headers, which lie together in
# include*/kvplatform/: each belongs to the folder whose sources implement it.
set(platform_floors
  "memory debug text"
  "io resources ui"
  "dg")
set(platform_headers
  "memory: Handle Memory TestHooks"
  "debug: Debug"
  "text: Texts UniString WideText"
  "io: IO"
  "resources: Resources ModuleInstance"
  "ui: UiDriver TerminalText"
  "dg: DG")

# The add-on: mirelo/F/. Its wiring (wiring/: the exports, the load glue, what starts
# every subsystem) is the floor above them all.
set(addon_floors
  "frame"
  "resources"
  "catalogue"
  "scripts"
  "command"
  "wiring")

# What each part sees of the others.
set(platform_sees)
set(host_sees platform)
set(addon_sees platform)

cmake_path(SET ROOT NORMALIZE "${ROOT}/")
set(faults)

foreach(part host platform addon)
  set(row 0)
  set(${part}_folders)
  foreach(floor ${${part}_floors})
    string(REPLACE " " ";" folders "${floor}")
    foreach(folder ${folders})
      set(${part}_row_${folder} ${row})
      list(APPEND ${part}_folders ${folder})
    endforeach()
    math(EXPR row "${row} + 1")
  endforeach()
endforeach()
foreach(entry ${platform_headers})
  string(REGEX MATCH "^([a-z]+): (.*)$" ignored "${entry}")
  string(REPLACE " " ";" headers "${CMAKE_MATCH_2}")
  foreach(header ${headers})
    set(platform_header_${header} ${CMAKE_MATCH_1})
  endforeach()
endforeach()

# Sets `var` to "PART FOLDER" for the file at `path` (normalized, absolute): the part and
# floor folder it belongs to; FOLDER is empty when it is in no folder of its part, and
# the whole is empty when the file is no part's.
function(layer_of path var)
  file(RELATIVE_PATH rel ${ROOT} ${path})
  set(layer)
  if(rel MATCHES "^korvan/host/(src|include/kvhost)/(.*)$")
    set(inside ${CMAKE_MATCH_2})
    set(layer "host")
  elseif(rel MATCHES "^korvan/platform/include[^/]*/kvplatform/([^/]+)\\.h$")
    set(layer "platform ${platform_header_${CMAKE_MATCH_1}}")
  elseif(rel MATCHES "^korvan/platform/src/(.*)$")
    set(inside ${CMAKE_MATCH_1})
    set(layer "platform")
  elseif(rel MATCHES "^mirelo/(.*)$")
    set(inside ${CMAKE_MATCH_1})
    set(layer "addon")
  endif()
  if(layer MATCHES "^(host|platform|addon)$")
    set(folder)
    if(inside MATCHES "^([^/]+)/")
      set(folder ${CMAKE_MATCH_1})
    endif()
    set(layer "${layer} ${folder}")
  endif()
  set(${var} "${layer}" PARENT_SCOPE)
endfunction()

# The roots a part's sources name their own headers from, and the other parts' headers.
set(host_root ${ROOT}korvan/host/src)
set(platform_root ${ROOT}korvan/platform/src)
set(addon_root ${ROOT}mirelo)

# Sets `var` to the layer ("PART FOLDER", see layer_of) of the header that `spelling`
# names in `source` of `part`; `quoted`: written "...".
function(included_layer source part spelling quoted var)
  get_filename_component(folder ${source} DIRECTORY)
  if(quoted AND (spelling MATCHES "^\\.\\.?/" OR EXISTS ${folder}/${spelling}))
    cmake_path(SET path NORMALIZE "${folder}/${spelling}")
  elseif(spelling MATCHES "^kvhost/")
    set(path ${ROOT}korvan/host/include/${spelling})
  elseif(spelling MATCHES "^kvplatform/")
    set(path ${ROOT}korvan/platform/include/${spelling})
  else()
    set(path ${${part}_root}/${spelling})
  endif()
  layer_of(${path} layer)
  set(${var} "${layer}" PARENT_SCOPE)
endfunction()

# Appends to `faults` each include of `source` (of folder `folder` of `part`) that its
# floor may not see.
function(check_includes source part folder)
  file(RELATIVE_PATH shown ${ROOT} ${source})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      list(APPEND faults "${shown}: ${line} (an include whose file the check cannot read)")
      continue()
    endif()
    set(quoted FALSE)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
    endif()
    set(spelling "${CMAKE_MATCH_2}")
    if(part STREQUAL "host" AND NOT folder STREQUAL host_door)
      foreach(pattern ${host_system_headers})
        if(spelling MATCHES "^${pattern}$")
          list(APPEND faults "${shown}: ${line} (only the host's ${host_door}/ floor includes the system's headers)")
        endif()
      endforeach()
    endif()
    included_layer(${source} ${part} "${spelling}" ${quoted} layer)
    if(NOT layer MATCHES "^([a-z]+) ([a-z]*)$")
      continue()  # the system's, the SDK's, the tests'
    endif()
    set(seen_part ${CMAKE_MATCH_1})
    set(seen ${CMAKE_MATCH_2})
    if(NOT seen_part STREQUAL part)
      if(NOT seen_part IN_LIST ${part}_sees)
        list(APPEND faults "${shown}: ${line} (the ${part} includes nothing of the ${seen_part})")
      endif()
    elseif(seen IN_LIST ${part}_folders AND NOT seen STREQUAL folder
           AND NOT ${part}_row_${seen} LESS ${part}_row_${folder})
      list(APPEND faults "${shown}: ${line} (${part} floor ${folder}/ sees only ${folder}/ and the floors below)")
    endif()
  endforeach()
  # A path is a Path there: the file system library, reached through Path.h, would
  # open the door again.
  if(part STREQUAL "host" AND NOT folder STREQUAL host_door)
    file(STRINGS ${source} named REGEX "std::filesystem")
    foreach(line IN LISTS named)
      list(APPEND faults "${shown}: ${line} (only the host's ${host_door}/ floor names std::filesystem; elsewhere a path is a Path)")
    endforeach()
  endif()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

set(host_sources korvan/host/src korvan/host/include)
set(platform_sources korvan/platform/src korvan/platform/include korvan/platform/include_elf
                     korvan/platform/include_win32)
set(addon_sources mirelo)
foreach(part host platform addon)
  set(globs)
  foreach(folder ${${part}_sources})
    list(APPEND globs ${ROOT}${folder}/*.cpp ${ROOT}${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE sources ${globs})
  foreach(source ${sources})
    layer_of(${source} layer)
    set(folder)
    if(layer MATCHES "^[a-z]+ (.+)$")
      set(folder ${CMAKE_MATCH_1})
    endif()
    file(RELATIVE_PATH shown ${ROOT} ${source})
    if("${folder}" STREQUAL "" AND source MATCHES "/kvplatform/[^/]+\\.h$")
      list(APPEND faults "${shown}: a platform header of no folder of platform_headers")
    elseif("${folder}" STREQUAL "")
      # A part's root files (the host's main.cpp) stand above all its floors.
    elseif(NOT folder IN_LIST ${part}_folders)
      list(APPEND faults "${shown}: in ${folder}/, a folder on no floor of ${part}_floors")
    else()
      check_includes(${source} ${part} ${folder})
    endif()
  endforeach()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " listing "${faults}")
  message(FATAL_ERROR "includes that a layer may not see:\n  ${listing}")
endif()
