# Fails when a host source folder includes a header of a folder above it: text/ is the
# lowest, system/ (the file system seam, processes, system errors) builds on it, part/
# on both, library/ on those. HOST is korvan/host.
set(above_text "system|library|services|session|cli|loader|addon|part")
set(above_system "library|services|session|cli|loader|addon|part")
set(above_part "library|services|session|cli|loader|addon")
set(faults)
foreach(folder text system part)
  file(GLOB_RECURSE sources ${HOST}/src/${folder}/*.cpp ${HOST}/src/${folder}/*.h
                            ${HOST}/include/kvhost/${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      if(line MATCHES "^#include \"(kvhost/)?(${above_${folder}})/")
        list(APPEND faults "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  string(REPLACE ";" "\n  " listing "${faults}")
  message(FATAL_ERROR "includes that run upwards:\n  ${listing}")
endif()
