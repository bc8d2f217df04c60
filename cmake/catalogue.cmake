# The translations of the texts the project added: po/ja.po, compiled by
# msgfmt. POSIX builds read the catalogue through libintl, from
# share/locale beside the installed program or from locale/ beside the
# built one; Windows builds embed a CP932 copy in the program. The tests
# read that CP932 copy too.
#
# po/korva98.pot is made by xgettext from the sources (target `pot`, or
# tools/update-po), and committed.

find_package(Gettext REQUIRED)  # msgfmt, msgmerge
find_program(KORVA_MSGCONV msgconv REQUIRED)
find_program(KORVA_XGETTEXT xgettext REQUIRED)
find_program(KORVA_MSGATTRIB msgattrib REQUIRED)

set(KORVA_PO ${CMAKE_SOURCE_DIR}/po/ja.po)
set(KORVA_BUILT_LOCALE ${CMAKE_BINARY_DIR}/locale)
set(KORVA_MO ${KORVA_BUILT_LOCALE}/ja/LC_MESSAGES/korva98.mo)
set(KORVA_CP932_MO ${CMAKE_BINARY_DIR}/po/ja-cp932.mo)

add_custom_command(
  OUTPUT ${KORVA_MO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVA_BUILT_LOCALE}/ja/LC_MESSAGES
  COMMAND ${GETTEXT_MSGFMT_EXECUTABLE} --check -o ${KORVA_MO} ${KORVA_PO}
  DEPENDS ${KORVA_PO}
  VERBATIM)
add_custom_command(
  OUTPUT ${KORVA_CP932_MO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/po
  COMMAND ${KORVA_MSGCONV} --force-po -t CP932 -o ${CMAKE_BINARY_DIR}/po/ja-cp932.po ${KORVA_PO}
  COMMAND ${GETTEXT_MSGFMT_EXECUTABLE} --check -o ${KORVA_CP932_MO} ${CMAKE_BINARY_DIR}/po/ja-cp932.po
  DEPENDS ${KORVA_PO}
  VERBATIM)
add_custom_target(catalogue ALL DEPENDS ${KORVA_MO} ${KORVA_CP932_MO})

if(WIN32)
  # The CP932 catalogue as bytes of the program.
  set(KORVA_EMBEDDED_CATALOGUE ${CMAKE_BINARY_DIR}/po/japanese_catalogue.cc)
  add_custom_command(
    OUTPUT ${KORVA_EMBEDDED_CATALOGUE}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${KORVA_CP932_MO} -DOUTPUT=${KORVA_EMBEDDED_CATALOGUE}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_catalogue.cmake
    DEPENDS ${KORVA_CP932_MO} ${CMAKE_SOURCE_DIR}/cmake/embed_catalogue.cmake
    VERBATIM)
else()
  include(GNUInstallDirs)
  install(FILES ${KORVA_MO} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/ja/LC_MESSAGES)
endif()

# The message ids, collected from the product's sources (and the error
# table's explanations, in ground/).
file(GLOB KORVA_TRANSLATED_SOURCES RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/check/*.cc ${CMAKE_SOURCE_DIR}/config/*.cc ${CMAKE_SOURCE_DIR}/driver/*.cc
     ${CMAKE_SOURCE_DIR}/host/*.cc ${CMAKE_SOURCE_DIR}/lines/*.cc ${CMAKE_SOURCE_DIR}/platform/*.cc
     ${CMAKE_SOURCE_DIR}/signer/*.cc ${CMAKE_SOURCE_DIR}/text/*.cc
     ${CMAKE_SOURCE_DIR}/check/*.h ${CMAKE_SOURCE_DIR}/config/*.h ${CMAKE_SOURCE_DIR}/driver/*.h
     ${CMAKE_SOURCE_DIR}/ground/dos_error_table.h
     ${CMAKE_SOURCE_DIR}/host/*.h ${CMAKE_SOURCE_DIR}/lines/*.h ${CMAKE_SOURCE_DIR}/platform/*.h
     ${CMAKE_SOURCE_DIR}/signer/*.h ${CMAKE_SOURCE_DIR}/text/*.h)
list(FILTER KORVA_TRANSLATED_SOURCES EXCLUDE REGEX "_test\\.cc$")
list(SORT KORVA_TRANSLATED_SOURCES)
set(KORVA_XGETTEXT_OPTIONS
  --force-po --language=C++ --from-code=UTF-8 --keyword --keyword=Translate --keyword=N_
  --flag=Translate:1:c-format --flag=N_:1:c-format --sort-by-file --add-location=file --add-comments=TRANSLATORS:
  --package-name=korva98 --package-version=${PROJECT_VERSION} --msgid-bugs-address=
  --copyright-holder=)
add_custom_target(pot
  COMMAND ${KORVA_XGETTEXT} ${KORVA_XGETTEXT_OPTIONS} -o po/korva98.pot ${KORVA_TRANSLATED_SOURCES}
  COMMAND ${GETTEXT_MSGMERGE_EXECUTABLE} --quiet --update --backup=none --no-fuzzy-matching
          po/ja.po po/korva98.pot
  COMMAND ${KORVA_MSGATTRIB} --no-obsolete -o po/ja.po po/ja.po
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  VERBATIM)

find_program(KORVA_MSGCMP msgcmp REQUIRED)
function(korva_catalogue_test)
  string(REPLACE ";" "\\;" options "${KORVA_XGETTEXT_OPTIONS}")
  string(REPLACE ";" "\\;" sources "${KORVA_TRANSLATED_SOURCES}")
  add_test(NAME catalogue
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DXGETTEXT=${KORVA_XGETTEXT}
                   -DMSGFMT=${GETTEXT_MSGFMT_EXECUTABLE} -DMSGCMP=${KORVA_MSGCMP}
                   -DOPTIONS=${options} -DSOURCES=${sources} -DWORK=${CMAKE_BINARY_DIR}/po
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_catalogue.cmake)
endfunction()
