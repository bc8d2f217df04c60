# Run by CPack once the installed files are in its staging folder, before
# it packs them. The Debian package gets what Debian's policy asks of a
# package's documentation: a machine-readable copyright file (which holds
# the licence, so LICENSE itself goes) and a changelog in Debian's format,
# made from the newest entry of NEWS, both reproducible.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(source ${CPACK_KORVA_SOURCE_DIR})
set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_KORVA_DOC_DIR})

# copyright: the notice and the licence text of LICENSE, in the format of
# https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/.
# LICENSE is the MIT licence of the text Debian names Expat.
file(STRINGS ${source}/LICENSE license_lines)
set(notice "")
set(body "")
set(in_body FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(notice ${CMAKE_MATCH_1})
    set(in_body TRUE)
  elseif(in_body)
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endif()
endforeach()
if(notice STREQUAL "")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...'")
endif()
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: korva98
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${notice}
License: Expat
${body}")
file(REMOVE ${doc}/LICENSE)

# changelog.gz, as a native package has it: the entries of the newest
# "Changes in VERSION (DATE)" section of NEWS.
file(STRINGS ${source}/NEWS news_lines)
set(entries "")
set(date "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^Changes in ([^ ]+) \\(([0-9-]+)\\)$")
    if(NOT date STREQUAL "")
      break()
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
      message(FATAL_ERROR "NEWS starts with ${CMAKE_MATCH_1}, the package is ${CPACK_PACKAGE_VERSION}")
    endif()
    set(date ${CMAKE_MATCH_2})
  elseif(NOT date STREQUAL "" AND line MATCHES "^  ")
    string(APPEND entries "${line}\n")
  endif()
endforeach()
if(date STREQUAL "")
  message(FATAL_ERROR "NEWS has no section 'Changes in ${CPACK_PACKAGE_VERSION} (DATE)'")
endif()
execute_process(COMMAND date -u -R -d "${date} 00:00:00" OUTPUT_VARIABLE stamp
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(changelog ${CPACK_TOPLEVEL_DIRECTORY}/changelog)
file(WRITE ${changelog}
"korva98 (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

${entries}
 -- ${CPACK_PACKAGE_CONTACT}  ${stamp}
")
execute_process(COMMAND ${CPACK_KORVA_GZIP} -9n INPUT_FILE ${changelog} OUTPUT_FILE ${doc}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${changelog})
file(CHMOD ${doc}/copyright ${doc}/changelog.gz
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
