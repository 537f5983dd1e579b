# The account service's base URL is one build setting: the page is built to call it, and the
# shell's content security policy admits it for connections.
#
# vevuru_account_connect_source(<out> <base url> <release> <domain>) checks the base URL and
# sets <out> to the policy's extra connect-src source: in a release build the HTTPS wildcard of
# the service's hosting domain (the base URL must lie under it and must not be a local address);
# in a development build exactly the base URL's origin, which may be a loopback one.
function(vevuru_account_connect_source out base_url release domain)
  if(NOT base_url MATCHES "^(https?)://([a-z0-9]([a-z0-9.-]*[a-z0-9])?)(:[0-9]+)?$")
    message(FATAL_ERROR "The account service's base URL must be an origin such as "
                        "https://accounts.example.com, without a path or a trailing slash, "
                        "not \"${base_url}\"")
  endif()
  set(scheme "${CMAKE_MATCH_1}")
  set(host "${CMAKE_MATCH_2}")
  if(NOT release)
    set(${out} "${base_url}" PARENT_SCOPE)
    return()
  endif()
  string(FIND "${base_url}" "localhost" localhost_at)
  string(FIND "${base_url}" "127.0.0.1" loopback_at)
  if(NOT localhost_at EQUAL -1 OR NOT loopback_at EQUAL -1)
    message(FATAL_ERROR "A release build cannot use the local account service (${base_url}): "
                        "set ACCOUNT_API_BASE_URL to the deployed service's HTTPS origin.")
  endif()
  string(LENGTH ".${domain}" suffix_length)
  string(LENGTH "${host}" host_length)
  math(EXPR suffix_at "${host_length} - ${suffix_length}")
  set(host_suffix "")
  if(suffix_at GREATER 0)
    string(SUBSTRING "${host}" ${suffix_at} -1 host_suffix)
  endif()
  if(NOT scheme STREQUAL "https" OR NOT host_suffix STREQUAL ".${domain}")
    message(FATAL_ERROR "A release build's account service must be an HTTPS host under "
                        "${domain}, which its policy admits, not \"${base_url}\"")
  endif()
  set(${out} "https://*.${domain}" PARENT_SCOPE)
endfunction()
