# Runs screen_embed on a faulty screen; passes only when it fails and names every fault.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${EMBED} 99_faulty ${OUT}/x.cpp ${OUT}/x.h ${FIXTURE}/a_01.screen
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(status EQUAL 0)
  message(FATAL_ERROR "screen_embed accepted a faulty screen")
endif()
foreach(expected "a_01.screen:2:17: U\\+201C is not in code page 437"
                 "a_01.screen:2:24: U\\+201D is not in code page 437"
                 "a_01.screen:3:1: attribute parameter")
  if(NOT messages MATCHES "${expected}")
    message(FATAL_ERROR "missing '${expected}' in:\n${messages}")
  endif()
endforeach()
