if(HALCYRA_SANITIZE OR HALCYRA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(HALCYRA_FUZZ)
  # Coverage for every library the fuzz targets reach, not just the target's own file.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
