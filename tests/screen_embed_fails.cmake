# Runs screen_embed on a fixture's faulty screen, under the fixture's STYLE.md when it has one;
# passes only when the build step fails and names every fault the fixture's "expected" lists
# (one regular expression a line).
file(MAKE_DIRECTORY ${OUT})
set(style)
if(EXISTS ${FIXTURE}/STYLE.md)
  set(style --style ${FIXTURE}/STYLE.md)
endif()
execute_process(COMMAND ${EMBED} ${style} 99_faulty ${OUT}/x.cpp ${OUT}/x.h ${FIXTURE}/a_01.screen
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(status EQUAL 0)
  message(FATAL_ERROR "screen_embed accepted a faulty screen")
endif()
file(STRINGS ${FIXTURE}/expected expectations)
foreach(expected IN LISTS expectations)
  if(NOT messages MATCHES "${expected}")
    message(FATAL_ERROR "missing '${expected}' in:\n${messages}")
  endif()
endforeach()
