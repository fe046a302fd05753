# Warnings for the project's own code; third-party headers come in as system includes.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wimplicit-fallthrough
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
if(HALCYRA_WERROR)
  add_compile_options(-Werror)
endif()
