# Installs the build into a scratch prefix and makes its Debian package: both hold the reader,
# the screen companion, the door and its telnet service's units, their man pages compressed, the
# copyright and changelog; the package names the libraries they need. With LINTIAN, lintian has
# nothing to say about the package.
set(wanted bin/linkpaper bin/linkpaper-screen bin/linkpaper-door
  share/man/man1/linkpaper.1.gz share/man/man1/linkpaper-screen.1.gz share/man/man1/linkpaper-door.1.gz
  lib/systemd/system/linkpaper-telnet.socket lib/systemd/system/linkpaper-telnet@.service
  share/doc/linkpaper/copyright share/doc/linkpaper/changelog.gz)
file(REMOVE_RECURSE ${OUT})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/prefix
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
foreach(file IN LISTS wanted)
  if(NOT EXISTS ${OUT}/prefix/${file})
    message(FATAL_ERROR "cmake --install left out ${file}")
  endif()
endforeach()

execute_process(COMMAND ${CPACK} -G DEB -B ${OUT}/package WORKING_DIRECTORY ${BUILD}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages ${OUT}/package/*.deb)
if(NOT result EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack -G DEB failed: ${output}")
endif()
execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE contents)
foreach(file IN LISTS wanted)
  if(NOT contents MATCHES " \\./usr/${file}\n")
    message(FATAL_ERROR "the package leaves out /usr/${file}:\n${contents}")
  endif()
endforeach()
# The terminal's description comes from terminfo, whether or not curses is linked as well.
execute_process(COMMAND dpkg-deb --field ${packages} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libc6" OR NOT depends MATCHES "libtinfo")
  message(FATAL_ERROR "the package does not name the libraries it needs: ${depends}")
endif()
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} ${packages} OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(REGEX REPLACE "running with root privileges is not recommended!\n" "" said "${said}")
  if(NOT said STREQUAL "")
    message(FATAL_ERROR "lintian:\n${said}")
  endif()
endif()
file(REMOVE_RECURSE ${OUT})
