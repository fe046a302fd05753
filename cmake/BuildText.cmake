# What the programs' --version says of their build: the build type and the compiler.
# halcyra_build_text(<target> <source>): defines HALCYRA_BUILD_TEXT for that one source of the
# target, so that nothing else is rebuilt when it changes.
function(halcyra_build_text target source)
  set(type "${CMAKE_BUILD_TYPE}")
  if(NOT type)
    set(type "no build type")
  endif()
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
    "HALCYRA_BUILD_TEXT=\"${type}, ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\"")
endfunction()
