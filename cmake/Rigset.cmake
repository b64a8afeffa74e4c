# Common settings for the project's own targets.

if(RIGSET_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The sanitizers' reports need file and line of every frame: line tables are
# enough (-g1), full debug information (-g) is for stepping through in a
# debugger.
set(RIGSET_SANITIZE_DEBUG "-g" CACHE STRING "Debug information of the sanitizer builds: -g or -g1")
if(RIGSET_SANITIZE)
  add_compile_options(-fsanitize=${RIGSET_SANITIZE} -fno-omit-frame-pointer ${RIGSET_SANITIZE_DEBUG})
  add_link_options(-fsanitize=${RIGSET_SANITIZE})
  if(RIGSET_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# lld, where installed, links the many test programs several times faster
# than the default linker.
find_program(RIGSET_LLD ld.lld)
if(RIGSET_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The optimised programs, which the package installs, resolve every symbol
# at start, so that the table of symbol addresses is read-only from then on
# (with the read-only relocations the linker makes by default).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_link_options(LINKER:-z,now)
endif()

# Warnings are errors on our own code only (not on generated moc files).
# The fuzz build uses clang and only has to build, so it keeps the warnings
# but does not stop on them.
function(rigset_warnings target)
  if(RIGSET_FUZZ)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # GCC 12 reports -Wrestrict inside libstdc++'s string concatenation when
    # optimising (GCC bug 105329): a compiler fault, not ours.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    # Compiled in a batch (cmake/Unity.cmake), a test's fixture, in its
    # file's anonymous namespace, is no longer in the main file, and GCC then
    # reports every test derived from it; compiled alone, the same file is
    # never reported.
    if(RIGSET_UNITY_BATCH GREATER 0 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# One library per folder: every .cpp directly in the folder (and in its
# subfolders named in SUBDIRS) belongs to it. A folder without sources is an
# INTERFACE library so that others can link it already.
#   rigset_folder_library(<name> [SUBDIRS d...] [LIBS l...])
function(rigset_folder_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Headers are sources too, so that the meta-object compiler sees every
  # class of the subfolders when files are added to an existing build.
  foreach(d IN LISTS ARG_SUBDIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    file(GLOB more_hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${more})
    list(APPEND hdrs ${more_hdrs})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} Threads::Threads)
    rigset_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS} Threads::Threads)
  endif()
endfunction()

# The tree's and the build's folders for the tests that read files there. They
# stand in a header of the build, not on every test's command line, so that
# only the files that include it depend on where the tree was cloned (the
# compiler cache reuses the others across clones).
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/test_paths/rigset_test_paths.h CONTENT
  "#pragma once\n#define RIGSET_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\"\n#define RIGSET_BINARY_DIR \"${PROJECT_BINARY_DIR}\"\n")

# A GoogleTest program from the given sources, registered with ctest as one
# test that runs the whole program: a test process costs more than most of
# the tests in it (the sanitizer's start, its leak check at the exit, Qt's
# start, the screen), so one process per program keeps the suite's time to
# what the tests themselves do. ctest names the program; the output names the
# failed tests (run one with the program and --gtest_filter). LABELS: ctest
# labels (use "threaded" for tests that the ThreadSanitizer run must cover,
# "netns" for tests that need a network namespace). TIMEOUT: the limit of the
# whole program's run, in seconds. COST: about how many seconds the program
# runs on a quiet machine, for the programs that run longest: ctest starts
# them first, so that they do not end the step alone after the others (a
# fresh build has no timings of its own). REAL_DISPLAY runs the program on an Xvfb
# screen of its own of that size (WIDTHxHEIGHT) under the openbox window
# manager, through tests/support/real_display.sh, instead of Qt's offscreen
# platform: windows get frames and placement, and boxes are real windows.
# With ACCESSIBILITY the program also runs in a D-Bus session of its own
# with the accessibility bus and Qt's accessibility on
# (tests/support/accessibility_display.sh).
#   rigset_gtest(<name> SOURCES s... LIBS l... [LABELS l...] [TIMEOUT s] [COST s]
#                [REAL_DISPLAY WxH [ACCESSIBILITY]])
function(rigset_gtest name)
  cmake_parse_arguments(ARG "ACCESSIBILITY" "TIMEOUT;COST;REAL_DISPLAY" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/test_paths)
  rigset_warnings(${name})
  set(runner)
  if(ARG_REAL_DISPLAY)
    set(runner ${PROJECT_SOURCE_DIR}/tests/support/real_display.sh ${ARG_REAL_DISPLAY})
    if(ARG_ACCESSIBILITY)
      set(runner ${PROJECT_SOURCE_DIR}/tests/support/accessibility_display.sh ${ARG_REAL_DISPLAY})
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# A library of the tests' own: fixtures and shared steps (STATIC), or test
# sources that several test programs run (OBJECT: each program that names it
# among its LIBS links all of its objects, so its tests register). Either
# way each source is compiled once for all the programs that use it.
#   rigset_test_library(<name> [OBJECT] SOURCES s... LIBS l...)
function(rigset_test_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/test_paths)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest Threads::Threads)
  rigset_warnings(${name})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt, in name
# order, except the folders named in EXCEPT.
#   rigset_add_subfolders([EXCEPT name...])
function(rigset_add_subfolders)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(d IN LISTS dirs)
    get_filename_component(n ${d} NAME)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt AND NOT n IN_LIST ARG_EXCEPT)
      add_subdirectory(${n})
    endif()
  endforeach()
endfunction()
