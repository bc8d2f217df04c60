# The catalogue test: po/korva98.pot is what xgettext makes of the sources
# now, and po/ja.po translates every message of it, none fuzzy, with holes
# that msgfmt --check finds matching.
#   -DSOURCE_DIR= -DXGETTEXT= -DMSGFMT= -DMSGCMP= -DOPTIONS=<;-list> -DSOURCES=<;-list> -DWORK=
execute_process(
  COMMAND ${XGETTEXT} ${OPTIONS} -o ${WORK}/korva98.pot ${SOURCES}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext failed")
endif()
# The two without their creation dates.
file(READ ${WORK}/korva98.pot made)
file(READ ${SOURCE_DIR}/po/korva98.pot committed)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" made "${made}")
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" committed "${committed}")
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "po/korva98.pot is not what the sources give: "
                      "run `cmake --build --preset release --target pot` and commit it")
endif()
execute_process(
  COMMAND ${MSGFMT} --check --statistics -o ${WORK}/ja.mo ${SOURCE_DIR}/po/ja.po
  ERROR_VARIABLE statistics RESULT_VARIABLE failed)
message("${statistics}")
if(failed OR statistics MATCHES "fuzzy|untranslated")
  message(FATAL_ERROR "po/ja.po: every message translated, none fuzzy")
endif()
execute_process(
  COMMAND ${MSGCMP} --use-untranslated ${SOURCE_DIR}/po/ja.po ${SOURCE_DIR}/po/korva98.pot
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "po/ja.po and po/korva98.pot hold different messages")
endif()
