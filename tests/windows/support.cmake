# The driver's support layer on the Windows API: folders, access lists, module file, version
# and raw-data resources, the replacement writer, file status, system names, the signing
# library's loader.
set(support_data ${CMAKE_CURRENT_SOURCE_DIR}/support)

# A library with its own version resource and raw-data resource, so that the tests can check
# that module functions answer for the library and not for the executable that loaded it.
add_library(support_versioned_module SHARED support/versioned_module.cpp)
set_target_properties(support_versioned_module PROPERTIES PREFIX "")
target_link_libraries(support_versioned_module PRIVATE driver_support)
halcyra_test_includes(support_versioned_module)
halcyra_embed_version_record(support_versioned_module
  FILE_VERSION 4.1.2.345
  FILE_VERSION_TEXT "4.1.2.345 тест"
  TRANSLATION 0409 04B0 0419 04E3
  STRING_BLOCKS 041904E3
  STRINGS ProductName Halcyra)
halcyra_embed_resources(support_versioned_module Notes ${support_data}/module_notes.txt)

windows_test(support_windows_test
  SOURCES ${tests}/support/ansi_text_test.cpp ${tests}/support/secret_bytes_test.cpp
          ${tests}/support/module_info_test.cpp ${tests}/support/replace_file_test.cpp
          ${tests}/support/system_info_test.cpp
          support/wide_text_test.cpp support/folders_test.cpp support/files_test.cpp
          support/module_test.cpp
  LIBS driver_support driver_signing automation_win)
halcyra_embed_version_record(support_windows_test FILE_VERSION 1.2.3.4 FILE_VERSION_TEXT "1.2.3.4-exe")
halcyra_embed_resources(support_windows_test HELP ${support_data}/module_notes.txt)
add_dependencies(support_windows_test support_versioned_module)
target_compile_definitions(support_windows_test PRIVATE
  VERSIONED_MODULE="$<TARGET_FILE_NAME:support_versioned_module>"
  EXECUTABLE_FILE_NAME="$<TARGET_FILE_NAME:support_windows_test>"
  MODULE_NOTES="Z:${support_data}/module_notes.txt")

windows_test(file_lock_windows_test
  SOURCES support/file_lock_test.cpp
  LIBS driver_support)
