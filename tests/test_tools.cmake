# Tests that need a tool from outside the build are left out when it is missing, each group with
# one line at configure time; LINKPAPER_REQUIRE_TEST_TOOLS (scripts/test.sh turns it on) makes
# every such tool required instead, so that the test command never passes with a test left out
# unnoticed. A group of tests declares what it needs and is added only when all of it is found:
#
#   find_test_tools(HAVE_BROWSER "the browser tests" PROGRAMS chromium|chromium-browser FILES x.psf)
#   if(HAVE_BROWSER)
#     ... add the tests; TEST_TOOL_chromium holds the program's path ...
#   endif()
#
# PROGRAMS lists programs on PATH (alternatives joined by |, the variable named after the first);
# PKG a pkg-config module, whose imported target is PkgConfig::TEST_PKG_<module>; FILES files that
# must be there.
find_package(PkgConfig REQUIRED)

function(find_test_tools result tests)
  cmake_parse_arguments(PARSE_ARGV 2 need "" "PKG" "PROGRAMS;FILES")
  set(missing)
  foreach(alternatives IN LISTS need_PROGRAMS)
    string(REPLACE "|" ";" names "${alternatives}")
    list(GET names 0 first)
    find_program(TEST_TOOL_${first} NAMES ${names})
    if(NOT TEST_TOOL_${first})
      list(APPEND missing ${alternatives})
    endif()
  endforeach()
  foreach(file IN LISTS need_FILES)
    if(NOT EXISTS ${file})
      list(APPEND missing ${file})
    endif()
  endforeach()
  if(need_PKG)
    pkg_check_modules(TEST_PKG_${need_PKG} QUIET IMPORTED_TARGET GLOBAL ${need_PKG})
    if(NOT TEST_PKG_${need_PKG}_FOUND)
      list(APPEND missing "the pkg-config module ${need_PKG}")
    endif()
  endif()
  set(${result} ON PARENT_SCOPE)
  if(missing)
    list(JOIN missing ", " missing)
    set(${result} OFF PARENT_SCOPE)
    if(LINKPAPER_REQUIRE_TEST_TOOLS)
      # Configuring goes on, so that one run names every tool missing, then stops.
      message(SEND_ERROR "${tests} need ${missing}, not found (scripts/install-deps.sh test installs it)")
    else()
      message(STATUS "Left out: ${tests}; not found: ${missing}")
    endif()
  endif()
endfunction()
