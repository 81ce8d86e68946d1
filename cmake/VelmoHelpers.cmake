# velmo_add_test(NAME sources... LIBS libs... [ONE_PROCESS]): one GoogleTest executable registered with
# CTest, each test case as its own CTest test; ONE_PROCESS registers the executable as one CTest test
# instead, for suites that start an expensive server once per process.
function(velmo_add_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VELMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# velmo_add_library(NAME SOURCES ... LIBS ...): one folder's library. Shared, so that every runtime class
# a library registers is present in each program that links it (classes created only by name from a
# file are referenced nowhere else). Includes are written from the repository root.
function(velmo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
