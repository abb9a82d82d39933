# Shared helpers for the project's own targets.

# Warnings on for the project's own code, and fatal with TOLVEX_WERROR (CI and scripts/test turn it
# on; a user's ordinary build only shows them, since another compiler version may warn differently).
function(tolvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${TOLVEX_WERROR}>:-Werror>)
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

# tolvex_test(NAME SOURCES... [LINK libs...]): a GoogleTest executable registered with CTest.
function(tolvex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  tolvex_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "TOLVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}\\;TOLVEX_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    DISCOVERY_TIMEOUT 60)
endfunction()
