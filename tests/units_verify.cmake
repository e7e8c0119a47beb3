# The telnet service's units as systemd reads them, the service's ExecStart pointed at the built
# door: systemd-analyze verify must have nothing to say.
#   cmake -DSOURCE=... -DDOOR=... -DANALYZE=... -DOUT=... -P units_verify.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
get_filename_component(bindir ${DOOR} DIRECTORY)
file(READ ${SOURCE}/door/linkpaper-telnet@.service.in service)
string(REPLACE "@CMAKE_INSTALL_FULL_BINDIR@" "${bindir}" service "${service}")
file(WRITE ${OUT}/linkpaper-telnet@.service "${service}")
file(COPY ${SOURCE}/door/linkpaper-telnet.socket DESTINATION ${OUT})
execute_process(COMMAND ${ANALYZE} verify --man=no linkpaper-telnet.socket linkpaper-telnet@.service
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify: ${said}")
endif()
file(REMOVE_RECURSE ${OUT})
