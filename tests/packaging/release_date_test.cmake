# rigset_release_date (cmake/ReleaseDate.cmake): the change log's date of a
# version from the metainfo's release entry, weekday and month named, for
# dates on both sides of the year's start and a leap day; and the project's
# metainfo names a release for the project's version.
#   cmake -DSOURCE=<tree> -DVERSION=<project version> -DWORK=<folder> -P release_date_test.cmake
include(${SOURCE}/cmake/ReleaseDate.cmake)
set(work ${WORK}/release_date_test)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/metainfo.xml [[
<component>
  <releases>
    <release version="2.0.0" date="2025-01-05"/>
    <release version="1.10.1" date="2024-02-29"/>
    <release version="1.1.1" date="2023-12-31"/>
  </releases>
</component>
]])
foreach(case "2.0.0|Sun, 05 Jan 2025" "1.10.1|Thu, 29 Feb 2024" "1.1.1|Sun, 31 Dec 2023")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 version)
  list(GET parts 1 expected)
  rigset_release_date(${work}/metainfo.xml ${version} date)
  if(NOT date STREQUAL "${expected} 00:00:00 +0000")
    message(FATAL_ERROR "release ${version}: \"${date}\", expected \"${expected} 00:00:00 +0000\"")
  endif()
endforeach()
# The project's own version has its release entry.
rigset_release_date(${SOURCE}/packaging/com.norvik.rigset.metainfo.xml ${VERSION} date)
message(STATUS "release ${VERSION}: ${date}")
