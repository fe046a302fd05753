# The settings windows of the driver module, opened by a script host from "ShowSettingsDlg" on
# an X server of their own and worked by messages from a helper program of the module's
# architecture (it reads the list view and the help pop-up through memory of the host's
# process); screenshots of every window go to the build's screenshots folder.
add_executable(window_driver
  settings/window_driver.cpp settings/window_actions.cpp settings/remote_controls.cpp
  settings/screen_photo.cpp settings/png_file.cpp)
target_compile_definitions(window_driver PRIVATE UNICODE _UNICODE)
target_link_options(window_driver PRIVATE -municode)
target_link_libraries(window_driver PRIVATE comctl32 gdi32 user32)

# One fresh prefix, one host run per scenario; the device test and the initialisation where the
# Linux emulator was built beside this tree.
set(settings_window_arguments
  $<TARGET_FILE:st_halcyrav41> ${CMAKE_CURRENT_SOURCE_DIR}/settings/settings_window.vbs $<TARGET_FILE:window_driver>
  ${CMAKE_BINARY_DIR}/screenshots)
if(HALCYRA_GATEWAY_EMULATOR)
  get_filename_component(linux_bin ${HALCYRA_GATEWAY_EMULATOR} DIRECTORY)
  list(APPEND settings_window_arguments ${linux_bin} $<TARGET_FILE:trust_certificate>)
endif()
add_test(NAME driver_settings_window
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
          sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/run_settings_window.sh ${settings_window_arguments})
set_tests_properties(driver_settings_window PROPERTIES TIMEOUT 900 PASS_REGULAR_EXPRESSION SETTINGS-WINDOW-PASSED
  ENVIRONMENT "${wine_environment}")

# The manual from the window's menu: in the browser control where the system has its engine,
# by the default application otherwise.
add_executable(manual_driver settings/manual_driver.cpp settings/window_actions.cpp settings/screen_photo.cpp
  settings/png_file.cpp)
target_compile_definitions(manual_driver PRIVATE UNICODE _UNICODE)
target_link_options(manual_driver PRIVATE -municode)
target_link_libraries(manual_driver PRIVATE comctl32 gdi32 user32)
add_test(NAME driver_manual_window
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
          sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/run_manual_window.sh $<TARGET_FILE:st_halcyrav41>
          ${CMAKE_CURRENT_SOURCE_DIR}/settings/settings_window.vbs $<TARGET_FILE:manual_driver>
          ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(driver_manual_window PROPERTIES TIMEOUT 900 PASS_REGULAR_EXPRESSION MANUAL-WINDOW-PASSED
  ENVIRONMENT "${wine_environment}")
