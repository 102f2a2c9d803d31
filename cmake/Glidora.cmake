# Shared build settings for every Glidora target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

if(GLIDORA_SANITIZE)
  # float-cast-overflow (a double out of an integer's range converted to it)
  # is part of "undefined" for Clang but not for GCC: named so both check it.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The thread checks of `make tsan` (clang): one instrumented build of the test
# programs whose code runs threads. Kit containers free by size
# (geometry/meshes/SlotPool.h), which clang leaves off unless asked.
option(GLIDORA_TSAN "Build with ThreadSanitizer (clang)" OFF)
if(GLIDORA_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLIDORA_TSAN needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14 "
                        "-DCMAKE_C_COMPILER=clang-14 (or use 'make tsan')")
  endif()
  if(GLIDORA_SANITIZE OR GLIDORA_FUZZ)
    message(FATAL_ERROR "GLIDORA_TSAN cannot be combined with GLIDORA_SANITIZE or GLIDORA_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -fsized-deallocation)
  add_link_options(-fsanitize=thread)
endif()

# Instrumented builds keep line tables only (function names, files and lines,
# which is what sanitizer reports and failing tests print) and pack their
# relative relocations: the sanitizers' per-check records otherwise cost a
# 24-byte relocation per pointer, and with full debug information the test
# build outgrew the disk of a build machine. GLIDORA_FULL_DEBUG_INFO=ON brings
# variables and types back for a debugger.
option(GLIDORA_FULL_DEBUG_INFO "Full debug information in sanitizer and fuzz builds" OFF)
if((GLIDORA_SANITIZE OR GLIDORA_FUZZ OR GLIDORA_TSAN) AND NOT GLIDORA_FULL_DEBUG_INFO)
  add_compile_options(-g1)
endif()
if(GLIDORA_SANITIZE OR GLIDORA_FUZZ OR GLIDORA_TSAN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" GLIDORA_HAVE_PACKED_RELOCS)
  if(GLIDORA_HAVE_PACKED_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()

# The fuzz build instruments every library for libFuzzer and both sanitizers;
# only the fuzz targets themselves link the fuzzer's main (fuzz/CMakeLists.txt).
if(GLIDORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLIDORA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14 "
                        "-DCMAKE_C_COMPILER=clang-14 (or use 'make fuzz')")
  endif()
  if(GLIDORA_SANITIZE)
    message(FATAL_ERROR "GLIDORA_FUZZ brings its own sanitizers: leave GLIDORA_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# glidora_library(<name> <folder>): one static library per top-level folder,
# built from every source below it. Headers are included by their path from
# the source root ("geometry/core/P2D.h").
function(glidora_library target)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _srcs)
    # A folder that has only just been started still forms its target.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${_empty} "// no sources yet\n")
    set(_srcs ${_empty})
  endif()
  add_library(${target} STATIC ${_srcs} ${_hdrs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  glidora_warnings(${target})
endfunction()

function(glidora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# glidora_check_layers(<folders in build order>): fails the configuration when
# a library links a Glidora library that is not before it in the order (an
# upward link, and with it any cycle). Direct and interface links are read.
function(glidora_check_layers)
  set(_order "")
  foreach(f ${ARGN})
    string(TOLOWER ${f} _lib)
    list(APPEND _order ${_lib})
  endforeach()
  set(_errors "")
  foreach(_lib ${_order})
    if(NOT TARGET ${_lib})
      continue()
    endif()
    list(FIND _order ${_lib} _mine)
    set(_deps "")
    foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_d ${_lib} ${_prop})
      if(_d)
        list(APPEND _deps ${_d})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _deps)
    foreach(_dep ${_deps})
      # $<LINK_ONLY:x> wraps the links of static libraries.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _dep "${_dep}")
      list(FIND _order ${_dep} _theirs)
      if(_theirs GREATER_EQUAL 0 AND _theirs GREATER_EQUAL _mine)
        string(APPEND _errors "\n  ${_lib} links ${_dep}, which is not before it in the library order")
      endif()
    endforeach()
  endforeach()
  if(_errors)
    message(FATAL_ERROR "Library layering broken:${_errors}")
  endif()
endfunction()
