# Shared helpers for the project's own targets.

# Warnings on for the project's own code, and fatal with TOLVEX_WERROR (CI and scripts/test turn it
# on; a user's ordinary build only shows them, since another compiler version may warn differently).
# GCC 12 at -O3 (Release) reports overlapping copies inside std::string's own assignment and
# concatenation of short literals (GCC bug 105329); those reports are about the library's inlined code,
# so -Wrestrict is off there and stays on in every other build.
function(tolvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${TOLVEX_WERROR}>:-Werror>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict>)
endfunction()

# tolvex_library(NAME SOURCES... [LINK libs...]): a shared platform or program library.
function(tolvex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  tolvex_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY TOLVEX_LIBRARIES ${name})
endfunction()

# tolvex_test(NAME SOURCES... [LINK libs...] [LABELS labels...]): a GoogleTest executable registered
# with CTest. The label "concurrency" marks the tests of threads and processes at work side by side
# (the server, the network), which scripts/test --tsan runs under ThreadSanitizer.
function(tolvex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  tolvex_warnings(${name})
  # One variable only: the discovered tests' properties cannot carry a list. The tests find the
  # binaries in their own folder (TOLVEX_BIN_DIR, set by hand, names another).
  set(environment "TOLVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARG_LABELS)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}" DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES ENVIRONMENT "${environment}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
