# The base log's platform layer: named mutexes, the window-class board, the daily file.
set(log_win_sources
  ${PROJECT_SOURCE_DIR}/driver/log/process_board_win.cpp
  ${PROJECT_SOURCE_DIR}/driver/log/log_platform_win.cpp)

# A second process for what a process shares with others (the locks) and what it does not (the
# board).
add_executable(log_board_probe log/board_probe.cpp ${log_win_sources})
target_include_directories(log_board_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(log_board_probe PRIVATE user32 advapi32)

windows_test(log_platform_test
  SOURCES log/board_test.cpp log/log_file_test.cpp ${log_win_sources}
  LIBS user32 advapi32)
add_dependencies(log_platform_test log_board_probe)
target_compile_definitions(log_platform_test PRIVATE BOARD_PROBE="Z:$<TARGET_FILE:log_board_probe>")
