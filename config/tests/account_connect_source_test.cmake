cmake_minimum_required(VERSION 3.25)
# The account service's base URL as a build setting: which connect-src source each build admits
# and which base URLs a build refuses. Run as a script (cmake -P); each case runs in a cmake
# process of its own, since a refusal ends the process that meets it.
include("${CMAKE_CURRENT_LIST_DIR}/../AccountService.cmake")

if(DEFINED CASE_BASE_URL)
  vevuru_account_connect_source(source "${CASE_BASE_URL}" "${CASE_RELEASE}" "diduvirazir.com")
  message(STATUS "source=${source}")
  return()
endif()

# base URL | release | the source admitted, or the start of the refusal
set(cases
  "http://127.0.0.1:47821|OFF|http://127.0.0.1:47821"
  "https://accounts.diduvirazir.com|OFF|https://accounts.diduvirazir.com"
  "https://accounts.diduvirazir.com|ON|https://*.diduvirazir.com"
  "https://eu.accounts.diduvirazir.com:8443|ON|https://*.diduvirazir.com"
  "http://127.0.0.1:47821|ON|A release build cannot use the local account service"
  "https://localhost|ON|A release build cannot use the local account service"
  "https://127.0.0.1.diduvirazir.com|ON|A release build cannot use the local account service"
  "http://accounts.diduvirazir.com|ON|A release build's account service must be an HTTPS host"
  "https://accounts.example.com|ON|A release build's account service must be an HTTPS host"
  "https://diduvirazir.com.example.org|ON|A release build's account service must be an HTTPS host"
  "https://accounts.diduvirazir.com/|OFF|The account service's base URL must be an origin"
  "https://accounts.diduvirazir.com/api|ON|The account service's base URL must be an origin"
  "|OFF|The account service's base URL must be an origin"
)
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 base_url)
  list(GET fields 1 release)
  list(GET fields 2 expected)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DCASE_BASE_URL=${base_url}" "-DCASE_RELEASE=${release}"
            -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(expected MATCHES "^https?://")
    set(ok FALSE)
    if(code EQUAL 0 AND said MATCHES "source=([^ ]*)" AND CMAKE_MATCH_1 STREQUAL expected)
      set(ok TRUE)
    endif()
  else()
    string(FIND "${said}" "${expected}" at)
    set(ok FALSE)
    if(NOT code EQUAL 0 AND NOT at EQUAL -1)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    message("FAILED: base URL \"${base_url}\", release ${release}: expected \"${expected}\", got (${code}) ${said}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
