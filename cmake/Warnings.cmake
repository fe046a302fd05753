# Warnings for the project's own code; third-party headers come in as system includes, and
# third-party sources built here (GoogleTest and pugixml in the Windows build) are let off by
# halcyra_third_party().
add_compile_options(
  -Wall -Wextra -Wpedantic -Wimplicit-fallthrough -Wshadow -Wformat=2
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
if(HALCYRA_WERROR)
  add_compile_options(-Werror)
endif()

# halcyra_strict_conversions(<target>...)
# Every narrowing and every change of sign spelled out: for the signing library, where a
# truncated length or a negative size is a fault in a parser of outside input or in the arithmetic.
function(halcyra_strict_conversions)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
  endforeach()
endfunction()

# halcyra_third_party(<target>...)
# Code that is not ours, built from its own sources: its warnings are its makers' business.
function(halcyra_third_party)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -w)
  endforeach()
endfunction()
