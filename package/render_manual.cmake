# cmake -DMANDOC=... -DCOL=... -DPAGE=man/x.1 -DTEXT=x.1.txt -P render_manual.cmake
# A manual page as plain UTF-8 text: mandoc's terminal rendering, whose
# bold and underline are overstrikes, without them (col -b), tabs as
# blanks (col -x).
execute_process(COMMAND ${MANDOC} -T utf8 ${PAGE}
                COMMAND ${COL} -bx
                OUTPUT_FILE ${TEXT}
                RESULTS_VARIABLE results)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    file(REMOVE ${TEXT})
    message(FATAL_ERROR "rendering ${PAGE} failed: ${results}")
  endif()
endforeach()
