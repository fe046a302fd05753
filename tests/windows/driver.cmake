# The driver module itself: a sale through st_halcyrav41.dll, driven by the platform's script
# host against the Linux gateway emulator and the Linux tools beside it (vesk makes the point's
# key, eqhost scrambles the passphrase).
if(HALCYRA_GATEWAY_EMULATOR)
  get_filename_component(linux_bin ${HALCYRA_GATEWAY_EMULATOR} DIRECTORY)
  add_test(NAME driver_script_sale
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/run_sale.sh $<TARGET_FILE:st_halcyrav41>
            ${CMAKE_CURRENT_SOURCE_DIR}/driver/sale.vbs $<TARGET_FILE:trust_certificate> ${linux_bin}
            WINDOWS-SALE-PASSED)
  set_tests_properties(driver_script_sale PROPERTIES TIMEOUT 600
    ENVIRONMENT "${wine_environment}")
endif()

# The module loaded by hand, as the platform's class activation does, entry point by entry point.
windows_test(driver_module_start_test
  SOURCES driver/module_start_test.cpp
  LIBS driver_support ole32)
add_dependencies(driver_module_start_test st_halcyrav41)
target_compile_definitions(driver_module_start_test PRIVATE DRIVER_MODULE=L"Z:$<TARGET_FILE:st_halcyrav41>")

# What the installer ships: the version resources and the debug information kept apart.
windows_test(driver_shipped_modules_test
  SOURCES driver/shipped_modules_test.cpp
  LIBS version)
add_dependencies(driver_shipped_modules_test st_halcyrav41 vesk)
target_compile_definitions(driver_shipped_modules_test PRIVATE SHIPPED_FOLDER=L"Z:$<TARGET_FILE_DIR:st_halcyrav41>")

# The installer package of this build: installed, sold through, uninstalled.
if(HALCYRA_GATEWAY_EMULATOR)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(program_files "Program Files")
  else()
    set(program_files "Program Files (x86)")
  endif()
  add_test(NAME driver_msi_install
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/run_msi.sh ${CMAKE_BINARY_DIR}
            ${PROJECT_SOURCE_DIR}/packaging/msi/make-msi.sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/run_sale.sh
            ${CMAKE_CURRENT_SOURCE_DIR}/driver/sale.vbs $<TARGET_FILE:trust_certificate> ${linux_bin}
            WINDOWS-SALE-PASSED ${program_files})
  set_tests_properties(driver_msi_install PROPERTIES TIMEOUT 600 ENVIRONMENT "${wine_environment}")
endif()
