# SPDX-License-Identifier: MIT
# The page in a real headless Chromium, compared with the emulated PC.  The
# page is built apart, by web.sh into build-web/web; without it the test is
# skipped, unless KORVEN_REQUIRE_WEB is set (test.sh sets it).
add_executable(korven-web-expect ${CMAKE_CURRENT_LIST_DIR}/web_expect.cpp)
target_link_libraries(korven-web-expect PRIVATE korven_simulator)

set(KORVEN_WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/build-web/web CACHE PATH
    "The folder of the page built by web.sh")
# The page is brought up to date with its sources before the browser tests
# load it (web.sh builds only what changed), so they never test an old page.
if(KORVEN_WEB_PAGE_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build-web/web")
  add_test(NAME web.page COMMAND sh ${CMAKE_SOURCE_DIR}/web.sh)
  set_tests_properties(web.page PROPERTIES FIXTURES_SETUP korven_web_page TIMEOUT 600)
endif()
add_test(NAME web.browser
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/web_test.py ${KORVEN_WEB_PAGE_DIR}
          $<TARGET_FILE:korven-web-expect> ${CMAKE_SOURCE_DIR}/diskette ${KORVEN_FONT_FILE}
          ${CMAKE_BINARY_DIR}/web-test)
set_tests_properties(web.browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
                     FIXTURES_REQUIRED korven_web_page)

# The page delivered: loading, failures, the bounded query string, the
# build's files, offline use and the user's own diskette.
add_test(NAME web.app
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/web_app_test.py ${KORVEN_WEB_PAGE_DIR}
          $<TARGET_FILE:korven-web-expect> ${CMAKE_SOURCE_DIR}/diskette
          ${CMAKE_SOURCE_DIR}/platform/web/publish.cmake)
set_tests_properties(web.app PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     FIXTURES_REQUIRED korven_web_page)
