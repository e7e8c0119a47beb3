# Configures the sources in a scratch directory with GoogleTest, Google Benchmark and every
# pkg-config module but ncursesw out of reach. With the tests left out that must succeed; with
# them in it must fail, or the check proves nothing.
function(configure_scratch testing result_variable)
  file(REMOVE_RECURSE ${OUT})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${OUT} -G Ninja -DBUILD_TESTING=${testing}
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
            -DPKG_CONFIG_EXECUTABLE=${PKG_CONFIG}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_variable} ${result} PARENT_SCOPE)
  set(configure_output "${output}" PARENT_SCOPE)
endfunction()

configure_scratch(OFF lean)
if(NOT lean EQUAL 0)
  message(FATAL_ERROR "the reader alone does not configure without the test tools:\n${configure_output}")
endif()
configure_scratch(ON full)
file(REMOVE_RECURSE ${OUT})
if(full EQUAL 0)
  message(FATAL_ERROR "the tests configured without GoogleTest: the test tools were not out of reach")
endif()
