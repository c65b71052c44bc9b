# Shared build rules of the Tornquil libraries.
#
# tq_library(<name> [LEGACY_GL] [LINKS <targets...>])
#   A shared library from every source below the calling folder except its tests/ and cli/
#   folders (cli/ holds a library's command-line programs, built by their own CMakeLists.txt).
#   Headers are included relative to the repository root ("libcommon/presets/ProjectPreset.h"),
#   generated ones the same way from the build's generated/ folder.
#   LEGACY_GL silences the deprecation warnings of Qt's legacy OpenGL classes, which these
#   libraries use on purpose.
#
# tq_tests(<name> [LINKS <targets...>])
#   One GoogleTest program from tests/*.cpp, run by CTest one test case per process.
#
# tq_test_environment(<test program>)
#   The environment every test case of a program discovered by gtest_discover_tests runs with:
#   TQ_SOURCE_DIR, TQ_BINARY_DIR and LP_NUM_THREADS. gtest_discover_tests hands its PROPERTIES
#   on as a list, so an ENVIRONMENT value of several entries given there arrives split (only the
#   first entry is set); the whole value is set here after discovery instead.

function(tq_library name)
  cmake_parse_arguments(ARG "LEGACY_GL" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/tests/")
  list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/cli/")
  add_library(${name} SHARED ${srcs})
  # generated/: headers the build writes (the version header of libcommon/module).
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  install(TARGETS ${name} LIBRARY DESTINATION lib)
  if(ARG_LEGACY_GL)
    target_compile_options(${name} PUBLIC -Wno-deprecated-declarations)
  endif()
endfunction()

function(tq_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} tq_testsupport ${ARG_LINKS})
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      TIMEOUT 300
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  tq_test_environment(${name}_tests)
endfunction()

function(tq_test_environment target)
  set(environment "TQ_SOURCE_DIR=${PROJECT_SOURCE_DIR};TQ_BINARY_DIR=${PROJECT_BINARY_DIR};LP_NUM_THREADS=2")
  # Read by CTest after the discovered tests' own file, which lists them in <target>_TESTS.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(WRITE "${script}"
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
