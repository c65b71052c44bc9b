# Shared build rules of the Tornquil libraries.
#
# tq_library(<name> [LINKS <targets...>])
#   A shared library from every source below the calling folder except its tests/ and cli/
#   folders (cli/ holds a library's command-line programs, built by their own CMakeLists.txt).
#   Headers are included relative to the repository root ("libcommon/presets/ProjectPreset.h"),
#   generated ones the same way from the build's generated/ folder. Deprecation warnings are
#   left on everywhere: a call Qt has deprecated is mended where it stands.
#
# tq_tests(<name> [LINKS <targets...>] [DESKTOP <test sources...>] [APART <test sources...>]
#          [WIDENED <gtest filter>])
#   One GoogleTest program from tests/*.cpp, run by CTest one test case per process, in
#   parallel with the other programs' tests. The DESKTOP sources (tests/ relative) move the
#   display's real pointer (hover through QCursor::setPos or a widget's QTest::mouseMove, real
#   drags and popups): they make a second program, <name>_desktop_tests, each of whose test
#   cases runs on an X server of its own (testsupport/DesktopDisplay.cpp), so no other test's
#   window sees the pointer move or the keys typed. A test source for the shared display that
#   moves the pointer stops the configuration (tq_check_pointer_free). The APART sources are left to
#   programs the caller makes itself (a program on an X server of its own, for example).
#   WIDENED names the test cases of either program (a --gtest_filter) that run a second time
#   with the gaps where threads meet widened (see tq_discover_tests).
#
# tq_test_environment(<test program>)
#   The environment every test case of a program discovered by gtest_discover_tests runs with:
#   TQ_SOURCE_DIR, TQ_BINARY_DIR and LP_NUM_THREADS. gtest_discover_tests hands its PROPERTIES
#   on as a list, so an ENVIRONMENT value of several entries given there arrives split (only the
#   first entry is set); the whole value is set here after discovery instead.
#   The test cases that hold their own process to a few cores beside busy loops of their own,
#   to judge what the program does on a loaded machine (names with "OnTwoBusyCores" or
#   "OnOneCore", and the silent audio driver's "WhileTheMachineIsBusy"), and the claim's own
#   tests ("CoreClaim."), share the lock "held_cores": they run one at a time, so a run's other
#   tests meet only one such load beside them. Each claims its cores from testsupport/CoreClaim.h
#   first, so a test of another run on the same machine never holds its program to the same
#   cores. TQ_CORE_LOCK tells each test case whether it runs under the lock ("held_cores" or
#   "none"): a claim outside it fails its test, so a test that holds its program to cores and is
#   not named so is found.

function(tq_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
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
endfunction()

function(tq_tests name)
  cmake_parse_arguments(ARG "" "WIDENED" "LINKS;DESKTOP;APART" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  set(desktop)
  foreach(file ${ARG_DESKTOP})
    list(APPEND desktop ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file})
  endforeach()
  foreach(file ${ARG_APART})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file})
  endforeach()
  if(desktop)
    list(REMOVE_ITEM srcs ${desktop})
    set(headers ${srcs})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    add_executable(${name}_desktop_tests ${desktop} ${headers}
                   ${PROJECT_SOURCE_DIR}/testsupport/DesktopDisplay.cpp)
    target_link_libraries(${name}_desktop_tests PRIVATE ${name} tq_testsupport ${ARG_LINKS})
    tq_discover_tests(${name}_desktop_tests WIDENED "${ARG_WIDENED}")
  endif()
  tq_check_pointer_free("${srcs}")
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} tq_testsupport ${ARG_LINKS})
  tq_discover_tests(${name}_tests WIDENED "${ARG_WIDENED}")
endfunction()

# tq_discover_tests(<test program> [WIDENED <gtest filter>] [<more test properties>...])
#   Registers every test case of the program with CTest, one case per process. In a build with
#   the gap widening (TQ_GAP_WIDENING) other than the sanitizer build, the test cases WIDENED
#   names are registered a second time, named "<case>.widened" and labelled "widened", run with
#   TQ_WIDEN_GAPS=1 (libcommon/threads/GapWidening.h) in the same CTest run as the others,
#   started first (a run without its cost data from an earlier one starts the costliest first),
#   so that none of them, slower widened, ends the run late.
function(tq_discover_tests target)
  cmake_parse_arguments(ARG "" "WIDENED" "" ${ARGN})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      TIMEOUT 300
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ${ARG_UNPARSED_ARGUMENTS})
  set(widened OFF)
  if(ARG_WIDENED AND TQ_GAP_WIDENING AND NOT TQ_SANITIZE)
    set(widened ON)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_FILTER "${ARG_WIDENED}"
      TEST_SUFFIX ".widened"
      TEST_LIST ${target}_WIDENED_TESTS
      PROPERTIES
        TIMEOUT 300
        LABELS widened
        COST 1000
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
        ${ARG_UNPARSED_ARGUMENTS})
  endif()
  tq_test_environment(${target} ${widened})
endfunction()

# tq_check_pointer_free(<sources>)
#   Stops the configuration when a source of a parallel test program moves the display's real
#   pointer: QCursor::setPos, xdotool's pointer commands, or a widget's QTest::mouseMove (which
#   moves the real pointer unless the file routes Qt's test mouse through the window system with
#   QTEST_QPA_MOUSE_HANDLING).
function(tq_check_pointer_free sources)
  foreach(file ${sources})
    file(READ ${file} text)
    string(FIND "${text}" "QCursor::setPos" set_pos)
    string(REGEX MATCH "xdotool[^\n]*(mousemove|click|mousedown|mouseup)" xdotool_pointer "${text}")
    string(FIND "${text}" "QTest::mouseMove" mouse_move)
    string(FIND "${text}" "QTEST_QPA_MOUSE_HANDLING" qpa_mouse)
    if(set_pos GREATER -1 OR xdotool_pointer OR (mouse_move GREATER -1 AND qpa_mouse EQUAL -1))
      message(FATAL_ERROR "${file} moves the display's pointer: it belongs in a desktop test "
                          "program, whose tests run on an X server of their own")
    endif()
  endforeach()
endfunction()

function(tq_test_environment target)
  set(widened "${ARGV1}")
  set(environment "TQ_SOURCE_DIR=${PROJECT_SOURCE_DIR};TQ_BINARY_DIR=${PROJECT_BINARY_DIR};LP_NUM_THREADS=2")
  set(held_names "OnTwoBusyCores|OnOneCore|WhileTheMachineIsBusy|^CoreClaim\\.")
  # Read by CTest after the discovered tests' own file, which lists them in <target>_TESTS (and
  # the widened second run's in <target>_WIDENED_TESTS). CTest adds a test's ENVIRONMENT to
  # what it had, so each test case is given it once.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  set(text "")
  foreach(tests ${target}_TESTS ${target}_WIDENED_TESTS)
    set(more "")
    if(tests STREQUAL "${target}_WIDENED_TESTS")
      if(NOT widened)
        continue()
      endif()
      set(more ";TQ_WIDEN_GAPS=1")
    endif()
    string(APPEND text
       "if(${tests})\n"
       "  set(held \${${tests}})\n"
       "  list(FILTER held INCLUDE REGEX [==[${held_names}]==])\n"
       "  set(free \${${tests}})\n"
       "  list(FILTER free EXCLUDE REGEX [==[${held_names}]==])\n"
       "  if(free)\n"
       "    set_tests_properties(\${free} PROPERTIES ENVIRONMENT [==[${environment};TQ_CORE_LOCK=none${more}]==])\n"
       "  endif()\n"
       "  if(held)\n"
       "    set_tests_properties(\${held} PROPERTIES RESOURCE_LOCK held_cores\n"
       "                         ENVIRONMENT [==[${environment};TQ_CORE_LOCK=held_cores${more}]==])\n"
       "  endif()\n"
       "endif()\n")
  endforeach()
  file(WRITE "${script}" "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
