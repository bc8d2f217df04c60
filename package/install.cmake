# What `cmake --install` puts where, and the packages CPack makes of it.
#
# POSIX: installed as a Unix tool, the program in bin/, the two manual
# pages compressed in share/man/, and the README, NEWS, licence and example
# as its documentation; `cpack -G DEB` packs the same files under /usr.
# Windows: the same files side by side in one folder, the manual pages as
# plain text; `cpack -G ZIP` packs that folder.

set(KORVA_MANUAL_PAGES man1/korva98.1 man5/korva.cfg.5)
set(KORVA_EXAMPLE_FILES example/korva.cfg example/MAIL.TXT)
set(KORVA_DOC_FILES README.md NEWS LICENSE)

if(WIN32)
  set(KORVA_DOC_DIR .)
  set(KORVA_EXAMPLE_DIR example)
  # Plain text a Windows user can read in any editor: mandoc's rendering
  # without the overstrikes of bold and underline.
  find_program(KORVA_MANDOC mandoc REQUIRED)
  find_program(KORVA_COL col REQUIRED)
  set(manual_texts)
  foreach(page ${KORVA_MANUAL_PAGES})
    get_filename_component(name ${page} NAME)
    set(text ${CMAKE_BINARY_DIR}/man/${name}.txt)
    add_custom_command(
      OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${KORVA_MANDOC} -DCOL=${KORVA_COL}
              -DPAGE=${CMAKE_SOURCE_DIR}/man/${name} -DTEXT=${text}
              -P ${CMAKE_SOURCE_DIR}/package/render_manual.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/man/${name} ${CMAKE_SOURCE_DIR}/package/render_manual.cmake
      VERBATIM)
    list(APPEND manual_texts ${text})
  endforeach()
  add_custom_target(manual_texts ALL DEPENDS ${manual_texts})
  install(TARGETS korva98 RUNTIME DESTINATION .)
  install(FILES ${manual_texts} DESTINATION .)
else()
  include(GNUInstallDirs)
  set(KORVA_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
  set(KORVA_EXAMPLE_DIR ${CMAKE_INSTALL_DOCDIR}/example)
  # Compressed as man-db expects them, reproducibly: -n keeps the name and
  # time of the file out of the archive.
  find_program(KORVA_GZIP gzip REQUIRED)
  foreach(page ${KORVA_MANUAL_PAGES})
    get_filename_component(section ${page} DIRECTORY)
    get_filename_component(name ${page} NAME)
    set(packed ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(
      OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${name} ${CMAKE_BINARY_DIR}/man/${name}
      COMMAND ${KORVA_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${name}
      DEPENDS ${CMAKE_SOURCE_DIR}/man/${name}
      VERBATIM)
    list(APPEND manual_packs ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${manual_packs})
  install(TARGETS korva98 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # strip leaves the compilers' version strings in .comment; a stripped
  # install (--strip, and the package) drops them too, as Debian's own
  # packaging does.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:korva98>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

install(FILES ${KORVA_DOC_FILES} DESTINATION ${KORVA_DOC_DIR})
# The example is documentation: its files, try.sh included, are installed
# without the executable bit (run it as `bash .../example/try.sh`). Windows
# has no use for the shell script.
install(FILES ${KORVA_EXAMPLE_FILES} DESTINATION ${KORVA_EXAMPLE_DIR})
if(NOT WIN32)
  install(FILES example/try.sh DESTINATION ${KORVA_EXAMPLE_DIR})
endif()

set(CPACK_PACKAGE_NAME korva98)
set(CPACK_PACKAGE_VENDOR "the korva98 authors")
set(CPACK_PACKAGE_CONTACT "korva98 maintainers <maintainers@korva98.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "inserts random signatures into a Shift-JIS file of outgoing messages")
set(CPACK_PACKAGE_DESCRIPTION [=[
korva98 reads a file of outgoing messages written in Shift-JIS and
replaces a placeholder line in each message by a signature of up to three
lines, drawn at random from the signatures of the destination's board, or
from the general signatures. Messages to excluded destinations pass
unchanged. The settings come from korva.cfg beside the message file, and
the result replaces the message file in one step.

--check reports the mistakes in korva.cfg and the message file before a
run; --dry-run shows what a run would write.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The files the packages add (a Debian copyright file and changelog) and
# fix up are made by this script in CPack's staging folder.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/package/staging.cmake)
set(CPACK_KORVA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_KORVA_GZIP ${KORVA_GZIP})
# SOURCE_DATE_EPOCH, for the packages' times, from the sources when unset.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/package/project_config.cmake)

# cpack -G DEB (and a plain cpack): the files under /usr, the library
# dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_KORVA_DOC_DIR ${KORVA_DOC_DIR})
if(WIN32)
  # cpack -G ZIP: korva98-VERSION-win64.zip, one folder of that name.
  set(CPACK_GENERATOR ZIP)
  unset(CPACK_PACKAGING_INSTALL_PREFIX)
endif()
include(CPack)
