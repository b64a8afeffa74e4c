# Compiles through ccache where it is installed. Paths under the tree's root
# are hashed relative to it and the working directory is left out of the
# hash, so a second clone of the same tree in another folder reuses the
# objects of the first. The cache lives in ccache's default place under the
# user's cache home.
# ccache runs in its depend mode: it keys an object by the source, the command
# and the headers that the compiler's own dependency file lists (the build
# asks for one anyway), and never runs the preprocessor. Otherwise every
# object it has not seen costs a preprocessor run before the compile, which
# made a cold build of the development preset 7 % slower than without ccache.
find_program(RIGSET_CCACHE ccache)
if(RIGSET_CCACHE AND NOT RIGSET_NO_CCACHE)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
               ${RIGSET_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
