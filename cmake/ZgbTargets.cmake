# Helpers that give every library, test and benchmark the same flags, unity batching and
# one shared precompiled header (standard library + nlohmann/json).

set(ZGB_SRC_ROOT "${PROJECT_SOURCE_DIR}/src")
set(ZGB_TESTS_ROOT "${PROJECT_SOURCE_DIR}/tests")

# zgb_flags: what every unit compiles with; zgb_options adds the json types compiled once.
add_library(zgb_flags INTERFACE)
# -pthread everywhere: pango's and SDL's flags bring it (it defines _REENTRANT), and the
# shared precompiled header is only valid where every target compiles with the same macros.
target_compile_options(zgb_flags INTERFACE -pthread -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# File names in the code (__FILE__ in test assertions) and in debug information are relative
# to the checkout, so a compile's preprocessed text is the same in every clone and ccache
# shares it between them.
target_compile_options(zgb_flags INTERFACE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
if(ZGB_WERROR)
  target_compile_options(zgb_flags INTERFACE -Werror)
endif()
if(ZGB_SANITIZE)
  # The sanitizers' instrumentation makes GCC report "may be used uninitialized" inside the
  # standard library's own headers (std::function, std::optional): known false positives.
  # The undefined-behaviour checks leave out null and alignment: a null dereference already
  # stops the run with the address sanitizer's report and its stack, x86-64 reads unaligned
  # values as any other, and the two checks at every member access were a quarter of the
  # sanitizer build's compile time.
  target_compile_options(zgb_flags INTERFACE -fsanitize=address,undefined -fno-sanitize=alignment,null
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_options(zgb_flags INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(zgb_flags INTERFACE "${ZGB_SRC_ROOT}")
target_link_libraries(zgb_flags INTERFACE Threads::Threads nlohmann_json::nlohmann_json)

# The json types the precompiled header declares extern (cmake/zgb_json_instances.h).
add_library(zgb_json STATIC "${PROJECT_SOURCE_DIR}/cmake/zgb_json_instances.cpp")
target_link_libraries(zgb_json PRIVATE zgb_flags)

add_library(zgb_options INTERFACE)
target_link_libraries(zgb_options INTERFACE zgb_flags zgb_json)

# Test code is compiled for a short build rather than for speed (the code under test keeps its
# flags): -Og compiles the test batches a fifth sooner than -O1 (itself a quarter sooner than
# -O2), the cases run as fast, and it still warns about values maybe used uninitialized. Under the
# sanitizers the test code is not optimized at all: instrumented, -O0 compiles it in half the
# time of -O1 and still checks every access, and the warnings that need optimization come from
# the normal build. Test code is checked by the address sanitizer only: the undefined-behaviour
# checks stay on the code under test, where they find faults, and would add half again to the
# time of every test batch. The tests' precompiled header and every target that reuses it take
# the same flags.
add_library(zgb_test_options INTERFACE)
if(ZGB_SANITIZE)
  set(ZGB_TEST_OPTIMIZE -O0 -fno-sanitize=undefined)
elseif(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(ZGB_TEST_OPTIMIZE -Og)
endif()
target_compile_options(zgb_test_options INTERFACE ${ZGB_TEST_OPTIMIZE})

# The precompiled header is built once and reused by every target.
add_library(zgb_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp")
target_link_libraries(zgb_pch PUBLIC zgb_options)
target_precompile_headers(zgb_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/zgb_pch.h")
include(PchChecksum)
zgb_pch_checksum(zgb_pch "${PROJECT_SOURCE_DIR}/cmake/zgb_pch.h")
# zgb_pch.h includes it: its checksum is taken again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/zgb_json_instances.h")

# .cpp files per unity batch. 24 rather than 12: every batch pays again for the templates its
# files share (the standard library's, json's, GoogleTest's); two batches of 12 made one cost a
# sixth less, the normal build a twelfth less, and the build still has more batches than cores.
set(ZGB_UNITY_BATCH 24)

function(zgb_use_common target)
  target_link_libraries(${target} PRIVATE zgb_options)
  target_precompile_headers(${target} REUSE_FROM zgb_pch)
  if(ZGB_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZGB_UNITY_BATCH})
  endif()
endfunction()

# zgb_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Target name is the folder path with "_" (platform_base); alias zgb::<name>.
function(zgb_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(zgb::${name} ALIAS ${name})
  zgb_use_common(${name})
  target_include_directories(${name} PUBLIC "${ZGB_SRC_ROOT}")
  target_link_libraries(${name} PUBLIC zgb_options ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zgb_test(<name> SOURCES ... DEPS ... [BATCH_SIZE n] [TIMEOUT s]): one GoogleTest program per
# module. BATCH_SIZE: .cpp files per unity batch (24); folders of heavy test files take fewer,
# so their batches compile side by side instead of one long batch holding up the build.
# TIMEOUT: seconds each case may take (120).
function(zgb_test name)
  cmake_parse_arguments(ARG "" "BATCH_SIZE;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_BATCH_SIZE)
    set(ARG_BATCH_SIZE ${ZGB_UNITY_BATCH})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zgb_options zgb_test_options)
  target_precompile_headers(${name} REUSE_FROM zgb_test_pch)
  if(ZGB_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
  endif()
  target_include_directories(${name} PRIVATE "${ZGB_TESTS_ROOT}")
  target_link_libraries(${name} PRIVATE zgb_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "ZGB_TEST=1")
endfunction()

function(zgb_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zgb_use_common(${name})
  target_include_directories(${name} PRIVATE "${ZGB_TESTS_ROOT}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# Adds every immediate sub-folder of <dir> that has a CMakeLists.txt, so areas can be
# added without touching a shared list. Extra arguments name folders to skip.
function(zgb_add_subfolders dir)
  set(skip ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST skip)
      continue()
    endif()
    if(IS_DIRECTORY "${dir}/${child}" AND EXISTS "${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# zgb_exclude_from_all(<word> <dir>): programs under <dir> whose name holds <word> are built
# only when asked for by name.
function(zgb_exclude_from_all word dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND target MATCHES "${word}")
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zgb_exclude_from_all(${word} "${subdir}")
  endforeach()
endfunction()
