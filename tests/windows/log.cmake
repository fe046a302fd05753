# The base log's platform layer: named mutexes, the window-class board, the daily file.
set(log_win_sources
  ${PROJECT_SOURCE_DIR}/driver/log/process_board_win.cpp
  ${PROJECT_SOURCE_DIR}/driver/log/process_board_text.cpp
  ${PROJECT_SOURCE_DIR}/driver/log/log_platform_win.cpp
  ${PROJECT_SOURCE_DIR}/driver/log/log_append.cpp)

# A second process for what a process shares with others (the locks) and what it does not (the
# board).
add_executable(log_board_probe log/board_probe.cpp ${log_win_sources})
halcyra_test_includes(log_board_probe)
halcyra_use_include_root(log_board_probe driver_log)
target_link_libraries(log_board_probe PRIVATE driver_support user32 advapi32)

windows_test(log_platform_test
  SOURCES log/board_test.cpp log/log_file_test.cpp ${tests}/log/process_board_names_test.cpp ${log_win_sources}
  LIBS driver_support user32 advapi32)
halcyra_use_include_root(log_platform_test driver_log)
add_dependencies(log_platform_test log_board_probe)
target_compile_definitions(log_platform_test PRIVATE BOARD_PROBE="Z:$<TARGET_FILE:log_board_probe>")

# The whole base log: the test program is the host; two small modules built from the Linux
# tests' module source share its folder through the board, in the Linux tests of that.
foreach(module log_module_one log_module_two)
  add_library(${module} SHARED ${tests}/log/log_test_module.cpp)
  set_target_properties(${module} PROPERTIES PREFIX "")
  target_link_libraries(${module} PRIVATE driver_log_throw_reports driver_support)
  halcyra_test_includes(${module})
endforeach()
halcyra_embed_version_record(log_module_two FILE_VERSION 2.0.0.2 FILE_VERSION_TEXT "2.0.0.2 модуль")
windows_test(log_base_test
  SOURCES log/base_log_test.cpp ${tests}/log/log_files.cpp ${tests}/log/logger_test.cpp
          ${tests}/log/module_sharing_test.cpp
  LIBS driver_log_throw_reports driver_support driver_signing)
add_dependencies(log_base_test log_module_one log_module_two log_board_probe)
target_compile_definitions(log_base_test PRIVATE
  BOARD_PROBE="Z:$<TARGET_FILE:log_board_probe>"
  MODULE_ONE="Z:$<TARGET_FILE:log_module_one>"
  MODULE_TWO="Z:$<TARGET_FILE:log_module_two>"
  MODULE_TWO_FILE_NAME="$<TARGET_FILE_NAME:log_module_two>")

# The driver's debug log, the other log the module keeps.
windows_test(log_debug_test
  SOURCES log/debug_log_test.cpp
  LIBS driver_host driver_support)
