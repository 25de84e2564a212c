# A precompiled header holds the absolute paths of the tree it was built in, so ccache, which
# hashes the .gch of every compile that uses it, would never hit in a clone at another path.
# With pch_external_checksum (set by ./dev) ccache hashes <pch>.gch.sum instead: we write there
# what the header's content depends on — the compiler, the flags and the headers' preprocessed
# text (line markers left out, so no path) — at configure time.
# zgb_pch_checksum(<target> <header>... [EXTRA_FLAGS <flag>...]): EXTRA_FLAGS are the target's
# own compile flags beyond the build type's.
function(zgb_pch_checksum target)
  cmake_parse_arguments(ARG "" "" "EXTRA_FLAGS" ${ARGN})
  set(headers ${ARG_UNPARSED_ARGUMENTS})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  set(flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}})
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(APPEND flags ${ARG_EXTRA_FLAGS})
  if(ZGB_SANITIZE)
    list(APPEND flags -fsanitize=address,undefined)
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}-pch-checksum.cpp")
  set(text "")
  foreach(h IN LISTS headers)
    if(h MATCHES "^<")
      string(APPEND text "#include ${h}\n")
    else()
      string(APPEND text "#include \"${h}\"\n")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${h}")
    endif()
  endforeach()
  file(WRITE "${source}" "${text}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --version OUTPUT_VARIABLE version)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -std=c++20 -pthread -E -P "${source}"
                  OUTPUT_VARIABLE preprocessed RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    return()  # no checksum file: ccache hashes the .gch itself, which is always right
  endif()
  string(SHA256 sum "${version}|${flags}|${ZGB_SANITIZE}|${preprocessed}")
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum" "${sum}\n")
endfunction()
