# Precompiled headers. Parsing Qt's, GoogleTest's and the standard library's
# headers is most of the time a compile of one of our files takes. Each kind
# of target gets them precompiled once per configuration, in a small host
# target of its kind that the others reuse:
#   rigset_pch_qt       the targets that use Qt Widgets
#   rigset_pch_qt_test  the tests (and their helpers) that use Qt Widgets and
#                       GoogleTest
#   rigset_pch_test     the tests that use GoogleTest alone
# Targets that use neither compile quickly without them. A host has the compile
# options of the targets that reuse it (GCC takes a precompiled header only
# then; -Winvalid-pch with -Werror fails a compile that could not use it).
# The compiler cache serves the hosts and their users too (cmake/Ccache.cmake
# names the sloppiness this needs).
#
# Only builds without optimisation use them. GCC 12, optimising code that it
# read from a precompiled header, reports its own false -Warray-bounds and
# -Wstringop-overflow inside the standard library's string code, which it
# does not report when it read the same headers as text. The fuzz build
# (clang) goes without as well.
#
# rigset_precompile_headers() is called once, after every target exists: it
# looks at each target's own and transitive libraries to pick its host.

option(RIGSET_PCH "Precompile the headers that most files include" ON)

set(RIGSET_PCH_STD
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <deque> <functional> <map>
  <memory> <mutex> <optional> <set> <string> <string_view> <thread> <utility> <vector>)
set(RIGSET_PCH_QT
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel>
  <QLineEdit> <QMouseEvent> <QPainter> <QPointer> <QPushButton> <QScrollBar> <QString> <QTabWidget> <QTimer>
  <QVBoxLayout> <QWidget>)
set(RIGSET_PCH_TEST <gtest/gtest.h>)

# Whether `target` links `lib`: among its libraries, their libraries, and so
# on.
function(rigset_target_links target lib out)
  set(queue ${target})
  set(seen)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL lib)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib IN LISTS libs)
      # A static library's private libraries appear as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT lib MATCHES "^\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Every target defined in `dir` and the folders below it.
function(rigset_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    rigset_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(rigset_pch_host name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  rigset_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(rigset_precompile_headers)
  if(NOT RIGSET_PCH OR RIGSET_FUZZ OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  rigset_targets_below(${PROJECT_SOURCE_DIR} targets)
  rigset_pch_host(rigset_pch_qt HEADERS ${RIGSET_PCH_STD} ${RIGSET_PCH_QT} LIBS Qt6::Widgets)
  if(TARGET GTest::gtest)
    rigset_pch_host(rigset_pch_qt_test HEADERS ${RIGSET_PCH_STD} ${RIGSET_PCH_QT} ${RIGSET_PCH_TEST}
                    LIBS Qt6::Widgets GTest::gtest)
    rigset_pch_host(rigset_pch_test HEADERS ${RIGSET_PCH_STD} ${RIGSET_PCH_TEST} LIBS GTest::gtest)
  endif()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # Targets with C++ sources of their own only.
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    if(NOT srcs)
      continue()
    endif()
    rigset_target_links(${t} Qt6::Widgets qt)
    set(gtest FALSE)
    if(TARGET GTest::gtest)
      rigset_target_links(${t} GTest::gtest gtest)
    endif()
    if(qt AND gtest)
      target_precompile_headers(${t} REUSE_FROM rigset_pch_qt_test)
    elseif(gtest)
      target_precompile_headers(${t} REUSE_FROM rigset_pch_test)
    elseif(qt)
      target_precompile_headers(${t} REUSE_FROM rigset_pch_qt)
    endif()
  endforeach()
endfunction()
