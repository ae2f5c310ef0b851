# Renders every manual page with groff's warnings all on; any message fails.
set(failed FALSE)
foreach(page ${PAGES})
  execute_process(COMMAND ${GROFF} -ww -z -man -Tutf8 ${page}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message("${page}:\n${out}${err}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "manual pages with warnings")
endif()
