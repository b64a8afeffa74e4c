# The release date of a version as the Debian change log writes it
# ("Mon, 14 Dec 2026 00:00:00 +0000"), read from the AppStream metainfo's
# <release version="..." date="YYYY-MM-DD"> entry of that version, so that
# the package and the metainfo name the same date. A version the metainfo
# names no release for stops the configuration.
function(rigset_release_date metainfo version out_var)
  file(READ ${metainfo} text)
  string(REPLACE "." "\\." version_re "${version}")
  if(NOT text MATCHES "<release version=\"${version_re}\" date=\"([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\"")
    message(FATAL_ERROR "${metainfo} names no release ${version} with its date (YYYY-MM-DD)")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(day_text ${CMAKE_MATCH_3})
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # The weekday by Zeller's congruence (0 Saturday), January and February
  # counting as months 13 and 14 of the year before.
  set(zm ${month})
  set(zy ${year})
  if(month LESS 3)
    math(EXPR zm "${month} + 12")
    math(EXPR zy "${year} - 1")
  endif()
  math(EXPR weekday "(${day} + (13 * (${zm} + 1)) / 5 + ${zy} + ${zy} / 4 - ${zy} / 100 + ${zy} / 400) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${weekday} weekday)
  math(EXPR month "${month} - 1")
  set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET names ${month} month)
  set(${out_var} "${weekday}, ${day_text} ${month} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
