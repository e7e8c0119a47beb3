# Configures the sources in a scratch directory with tools out of reach. With GoogleTest, Google
# Benchmark and every pkg-config module but ncursesw out of reach, the reader alone must
# configure and the tests must not, or the check proves nothing. With GoogleTest but no outside
# test tool (no program in the usual places, pkg-config knowing ncursesw alone), the tests must
# configure, each group that needs a tool left out with one line, unless every tool is required.
function(configure_scratch result_variable)
  file(REMOVE_RECURSE ${OUT})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${OUT} -G Ninja -DPKG_CONFIG_EXECUTABLE=${PKG_CONFIG} ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(REMOVE_RECURSE ${OUT})
  set(${result_variable} ${result} PARENT_SCOPE)
  set(configure_output "${output}" PARENT_SCOPE)
endfunction()

set(without_gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
configure_scratch(lean -DBUILD_TESTING=OFF ${without_gtest})
if(NOT lean EQUAL 0)
  message(FATAL_ERROR "the reader alone does not configure without the test tools:\n${configure_output}")
endif()
configure_scratch(full -DBUILD_TESTING=ON ${without_gtest})
if(full EQUAL 0)
  message(FATAL_ERROR "the tests configured without GoogleTest: the test tools were not out of reach")
endif()

# No program is found in the usual places; the compiler, Ninja and the binary tools come from the
# calling build.
file(WRITE ${OUT}_no_programs.cmake "set(CMAKE_IGNORE_PATH /usr/bin /bin /usr/local/bin CACHE STRING \"\")\n")
set(without_programs -DBUILD_TESTING=ON -C ${OUT}_no_programs.cmake ${BUILD_PROGRAMS})
configure_scratch(unit_tests_only ${without_programs})
if(NOT unit_tests_only EQUAL 0)
  message(FATAL_ERROR "the tests do not configure without the outside test tools:\n${configure_output}")
endif()
foreach(group "frame tests" "terminal tests" "X terminal tests" "ansilove tests")
  if(NOT configure_output MATCHES "-- Left out: the ${group} [^\n]*; not found: [^\n]+\n")
    message(FATAL_ERROR "no line says the ${group} are left out:\n${configure_output}")
  endif()
endforeach()
configure_scratch(required ${without_programs} -DLINKPAPER_REQUIRE_TEST_TOOLS=ON)
if(required EQUAL 0 OR NOT configure_output MATCHES "need the pkg-config module vterm" OR NOT configure_output MATCHES "need ansilove")
  message(FATAL_ERROR "with every test tool required, a missing one did not stop the configure:\n${configure_output}")
endif()
