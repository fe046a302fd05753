# The HTTP layer on WinINet: the request and response model with the URI split of this build,
# then the exchange and the catalog download against the Linux gateway emulator.
windows_test(http_model_test
  SOURCES ${tests}/http/request_test.cpp ${tests}/http/response_test.cpp
  LIBS driver_http)

windows_test(http_client_test
  SOURCES ${tests}/http/client_test.cpp ${tests}/http/transfer_clock_test.cpp
  LIBS driver_http driver_support)
# Left out: the module's folder through /proc, links planted with POSIX calls, libcurl's codes,
# and the Russian errno texts (Windows keeps the system's own).
# The platform's codes are checked against a live exchange below.
set_property(TEST http_client_test APPEND PROPERTY ENVIRONMENT
  "GTEST_FILTER=-ClientTest.DumpsWithoutFolderGoBesideTheModuleFile:ClientTest.DumpsReplacePlantedLinksAndNeverWriteThroughThem:InternetErrorText.LibraryTextTrimmedThenCode:ClientTest.MissingDumpFolderFailsWithFileError")

# The exchange needs the emulator, a Linux program: only where it was built beside this tree.
if(HALCYRA_GATEWAY_EMULATOR)
  add_executable(http_wininet_test
    http/wininet_exchange_test.cpp
    ${PROJECT_SOURCE_DIR}/driver/gateway/file_download_client.cpp
    ${PROJECT_SOURCE_DIR}/driver/gateway/file_download_win.cpp
    ${PROJECT_SOURCE_DIR}/driver/gateway/replacement_file.cpp
    ${PROJECT_SOURCE_DIR}/driver/catalog/catalog_errors.cpp)
  target_link_libraries(http_wininet_test PRIVATE driver_http driver_log driver_support crypt32 gtest gtest_main)
  halcyra_test_includes(http_wininet_test)
  halcyra_use_include_root(http_wininet_test driver_gateway)
  halcyra_use_include_root(http_wininet_test driver_catalog)
  # The platform resumes TLS sessions of its process, and a resumed session shows no certificate:
  # the impostor certificate is only met by a process of its own.
  set(impostor "WinInetExchange.UntrustedCertificate*")
  foreach(run IN ITEMS "http_wininet_test;-${impostor}" "http_wininet_untrusted_test;${impostor}")
    list(GET run 0 name)
    list(GET run 1 filter)
    add_test(NAME ${name}
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/http/with_emulator.sh ${HALCYRA_GATEWAY_EMULATOR}
              ${tests}/libvesk_keys/data/public_petrov.txt $<TARGET_FILE:trust_certificate>
              $<TARGET_FILE:http_wininet_test>
              --gtest_brief=1 --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${wine_environment}")
  endforeach()
endif()
