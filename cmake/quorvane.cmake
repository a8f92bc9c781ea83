# Helpers shared by every library and program of the tree.

# qv_library(<target> <dir>): portable sources in src/*.cpp (both builds), Windows-only ones in
# src/win/*.cpp (Windows build only); public headers in include/.
function(qv_library target dir)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  file(GLOB portable CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  set(sources ${portable})
  if(QV_WINDOWS)
    file(GLOB_RECURSE win CONFIGURE_DEPENDS ${dir}/src/win/*.cpp)
    list(APPEND sources ${win})
  endif()
  # A program's entry point (main.cpp) belongs to the program, not to its library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir}/include ${dir}/src)
    target_link_libraries(${target} INTERFACE qv_json ${L_LINKS})
  else()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${dir}/include ${dir}/src)
    target_link_libraries(${target} PUBLIC qv_json ${L_LINKS})
  endif()
endfunction()

# qv_tests(<name> <label> <dir> LIBS ...): one test program per library from tests/*.cpp (built for
# both targets; under Wine it proves the cross build gives the same answers) and, in the Windows
# build, one more from tests/win/*.cpp for what only Windows (or Wine) can show.
function(qv_tests name label dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB portable CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(portable)
    add_executable(${name}_tests ${portable})
    target_link_libraries(${name}_tests PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
    target_include_directories(${name}_tests PRIVATE ${dir}/src ${dir}/tests)
    target_compile_definitions(${name}_tests PRIVATE QV_TEST_DATA="${dir}/tests/data")
    qv_register_test(${name}_tests ${label})
  endif()
  if(QV_WINDOWS)
    file(GLOB_RECURSE win CONFIGURE_DEPENDS ${dir}/tests/win/*.cpp)
    if(win)
      add_executable(${name}_wine_tests ${win})
      target_link_libraries(${name}_wine_tests PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
      target_include_directories(${name}_wine_tests PRIVATE ${dir}/src ${dir}/tests)
      target_compile_definitions(${name}_wine_tests PRIVATE QV_TEST_DATA="${dir}/tests/data")
      qv_register_test(${name}_wine_tests ${label})
    endif()
  endif()
endfunction()

function(qv_register_test target label)
  if(QV_WINDOWS)
    # One Wine process per test program keeps the run short; gtest reports each case inside it.
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES LABELS "${label};wine" TIMEOUT 600)
  else()
    gtest_discover_tests(${target} PROPERTIES LABELS "${label};native" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# qv_program(<target> <manifest-kind> sources...): a Windows program with the shared manifest.
function(qv_program target kind)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/manifest.rc.in ${CMAKE_BINARY_DIR}/manifest.rc @ONLY)
  add_executable(${target} ${ARGN} ${CMAKE_BINARY_DIR}/manifest.rc)
  # Programs enter through wmain / wWinMain (UTF-16 command line).
  target_link_options(${target} PRIVATE -municode)
  if(kind STREQUAL "gui")
    target_link_options(${target} PRIVATE -mwindows)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
