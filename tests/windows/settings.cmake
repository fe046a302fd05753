# The settings windows of the driver module, opened by a script host from "ShowSettingsDlg" on
# an X server of their own and worked by messages from a helper program; screenshots of every
# window go to the build's screenshots folder.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_executable(window_driver settings/window_driver.cpp settings/window_kit.cpp)
  target_include_directories(window_driver PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(window_driver PRIVATE UNICODE _UNICODE)
  target_link_options(window_driver PRIVATE -municode)
  add_test(NAME driver_settings_window
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
            sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/run_settings_window.sh $<TARGET_FILE:st_halcyrav41>
            ${CMAKE_CURRENT_SOURCE_DIR}/settings/settings_window.vbs $<TARGET_FILE:window_driver>
            ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(driver_settings_window PROPERTIES TIMEOUT 900 PASS_REGULAR_EXPRESSION SETTINGS-WINDOW-PASSED
    ENVIRONMENT "${wine_environment}")

  # The manual from the window's menu: in the browser control where the system has its engine,
  # by the default application otherwise.
  add_executable(manual_driver settings/manual_driver.cpp settings/window_kit.cpp)
  target_include_directories(manual_driver PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(manual_driver PRIVATE UNICODE _UNICODE)
  target_link_options(manual_driver PRIVATE -municode)
  add_test(NAME driver_manual_window
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
            sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/run_manual_window.sh $<TARGET_FILE:st_halcyrav41>
            ${CMAKE_CURRENT_SOURCE_DIR}/settings/settings_window.vbs $<TARGET_FILE:manual_driver>
            ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(driver_manual_window PROPERTIES TIMEOUT 900 PASS_REGULAR_EXPRESSION MANUAL-WINDOW-PASSED
    ENVIRONMENT "${wine_environment}")
endif()
