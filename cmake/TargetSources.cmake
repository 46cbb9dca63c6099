# The two targets keep their system-specific code in files of their own, side by side:
# Name_posix.cpp / Name_elf.cpp for Linux, Name_win32.cpp for Windows. This drops the
# other target's files from a list of sources, so the layout shows the boundary and no
# source file asks which target it is built for.
#
#   mirelo_target_sources(VAR)   keeps in the list VAR only this target's files
function(mirelo_target_sources var)
  if(WIN32)
    list(FILTER ${var} EXCLUDE REGEX "_(posix|elf)\\.cpp$")
  else()
    list(FILTER ${var} EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# The per-target include folder beside a component's include/: include_elf or
# include_win32, for the few declarations whose types differ between the targets.
if(WIN32)
  set(MIRELO_TARGET_INCLUDE include_win32)
else()
  set(MIRELO_TARGET_INCLUDE include_elf)
endif()
