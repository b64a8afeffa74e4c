# Compiles through ccache where it is installed. Paths under the tree's root
# are hashed relative to it and the working directory is left out of the
# hash, so a second clone of the same tree in another folder reuses the
# objects of the first. The cache lives in ccache's default place under the
# user's cache home.
find_program(RIGSET_CCACHE ccache)
if(RIGSET_CCACHE AND NOT RIGSET_NO_CCACHE)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
               ${RIGSET_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
