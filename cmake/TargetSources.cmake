# The two targets keep their system-specific code in files of their own, side by side:
# Name_posix.* / Name_elf.* for Linux, Name_win32.* for Windows, beside the Name.h both
# share. A file without a counterpart implements what only its target has (the
# declarations of include_win32/, such as WideText.h). These functions are the one
# place that picks this target's files, so the layout shows the boundary and no source
# file asks which target it is built for.
#
#   mirelo_target_sources(VAR)      keeps in the list VAR only this target's files
#   mirelo_target_file(VAR STEM EXT) sets VAR to this target's STEM_<target>EXT, the
#                                   first of STEM_posix, STEM_elf (Linux) or STEM_win32
#                                   (Windows) that exists; empty when this target has
#                                   none
if(WIN32)
  set(MIRELO_TARGET_SUFFIXES win32)
  set(MIRELO_OTHER_TARGET_SUFFIXES posix elf)
else()
  set(MIRELO_TARGET_SUFFIXES posix elf)
  set(MIRELO_OTHER_TARGET_SUFFIXES win32)
endif()

function(mirelo_target_sources var)
  list(JOIN MIRELO_OTHER_TARGET_SUFFIXES "|" other)
  list(FILTER ${var} EXCLUDE REGEX "_(${other})\\.cpp$")
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

function(mirelo_target_file var stem ext)
  set(found)
  foreach(suffix ${MIRELO_TARGET_SUFFIXES})
    if(NOT found AND EXISTS ${stem}_${suffix}${ext})
      set(found ${stem}_${suffix}${ext})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# The per-target include folder beside a component's include/: include_elf or
# include_win32, for the few declarations whose types differ between the targets.
if(WIN32)
  set(MIRELO_TARGET_INCLUDE include_win32)
else()
  set(MIRELO_TARGET_INCLUDE include_elf)
endif()
