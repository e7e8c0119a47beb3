# Neither program uses the C++ stream library: linked in, it more than doubles an executable,
# and one string stream or file stream anywhere is enough to bring it.
foreach(program ${PROGRAMS})
  execute_process(COMMAND ${NM} -C ${program} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed OR symbols STREQUAL "")
    message(FATAL_ERROR "nm cannot read ${program}")
  endif()
  string(REGEX MATCH "std::(__cxx11::)?basic_(i|o|io)?(f|string)?stream<|std::basic_filebuf<" stream "${symbols}")
  if(stream)
    message(FATAL_ERROR "${program} uses the C++ stream library (${stream})")
  endif()
endforeach()
