# The settings windows of the driver module, opened by a script host from "ShowSettingsDlg" on
# an X server of their own and worked by messages from a helper program; screenshots of every
# window go to the build's screenshots folder.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_executable(window_driver settings/window_driver.cpp)
  target_compile_definitions(window_driver PRIVATE UNICODE _UNICODE)
  target_link_options(window_driver PRIVATE -municode)
  add_test(NAME driver_settings_window
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
            sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/run_settings_window.sh $<TARGET_FILE:st_halcyrav41>
            ${CMAKE_CURRENT_SOURCE_DIR}/settings/settings_window.vbs $<TARGET_FILE:window_driver>
            ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(driver_settings_window PROPERTIES TIMEOUT 900 PASS_REGULAR_EXPRESSION SETTINGS-WINDOW-PASSED
    ENVIRONMENT "${wine_environment}")
endif()
