# Included by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# The times in a package come from SOURCE_DATE_EPOCH, so that the same
# sources give the same package byte for byte, whenever and wherever they
# are built. A packager may set it; when it is not set, it is taken here
# from the sources, so that a plain `cpack` gives that package too: the
# time of the last commit, or, in sources without .git (a release
# tarball), midnight UTC of the date of the newest section of NEWS.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  return()
endif()

set(source ${CPACK_KORVA_SOURCE_DIR})
set(epoch "")
if(EXISTS ${source}/.git)
  find_program(KORVA_GIT git)
  if(KORVA_GIT)
    execute_process(COMMAND ${KORVA_GIT} -C ${source} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      set(epoch "")
    endif()
  endif()
endif()

if(epoch STREQUAL "")
  # "Changes in VERSION (YYYY-MM-DD)", the first such line of NEWS.
  file(STRINGS ${source}/NEWS section REGEX "^Changes in [^ ]+ \\([0-9]+-[0-9]+-[0-9]+\\)$"
       LIMIT_COUNT 1)
  if(NOT section MATCHES "\\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
    message(FATAL_ERROR "NEWS has no section 'Changes in VERSION (YYYY-MM-DD)' to date the package by")
  endif()
  # Days since 1970-01-01 of a date of the proleptic Gregorian calendar
  # (years from 0), counted from March so that a leap day ends the year.
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR epoch "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
endif()

set(ENV{SOURCE_DATE_EPOCH} ${epoch})
