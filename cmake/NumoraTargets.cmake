# Helpers shared by the subsystem folders.

# numora_add_library(<target> SOURCES ...): a Qt-free library with public headers in include/.
set_property(GLOBAL PROPERTY NUMORA_LIBRARIES "")
function(numora_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY NUMORA_LIBRARIES ${target})
endfunction()

# numora_add_tool_window(<target> SOURCES ... DEPENDS ...): a tool's window, a Qt target in
# its subsystem's window/ folder. It reaches the calculator only through numora_calc's
# interface; the program links every tool window listed here.
set_property(GLOBAL PROPERTY NUMORA_TOOL_WINDOWS "")
function(numora_add_tool_window target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/window/include
                                        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/window)
  target_link_libraries(${target} PUBLIC numora_calc numora_ui Qt6::Widgets ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY NUMORA_TOOL_WINDOWS ${target})
endfunction()

# numora_precompile(<target> <header>... | REUSE_FROM <other>): headers parsed once for all of the
# target's files (or the other target's parse, made with the same options).
# GCC 12 loses the system-header mark of code inlined from a precompiled header, so its false
# bounds reports inside std::string (GCC bug 105329's family) reach our sources.
function(numora_precompile target)
  if(ARGV1 STREQUAL "REUSE_FROM")
    target_precompile_headers(${target} REUSE_FROM ${ARGV2})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache sees GCC's precompiled header only through the preprocessed text.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread
                           -Wno-stringop-overflow)
  endif()
endfunction()

# A test's own code is built without optimisation: its assertion macros cost the optimiser far
# more than they gain, and the code under test keeps the build type's level. Under the fuzzers'
# coverage the tests need no counters of their own either: only the libraries and the fuzz
# targets do.
function(numora_test_options target)
  target_compile_options(${target} PRIVATE -O0)
  if(NUMORA_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# The options every GoogleTest program's files compile with; they are the same for all, so one
# precompiled GoogleTest serves every program.
function(numora_gtest_options target)
  numora_test_options(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    NUMORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    NUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# numora_add_gtest(<target> SOURCES ... LIBS ... [INNER_OF lib...]): one GoogleTest program per
# library. INNER_OF: the test reaches the named libraries' private headers as they do themselves.
function(numora_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INNER_OF" ${ARGN})
  if(NOT TARGET numora_gtest_pch)
    add_library(numora_gtest_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/GTestPch.cpp)
    numora_gtest_options(numora_gtest_pch)
    numora_precompile(numora_gtest_pch <gtest/gtest.h> <gmock/gmock.h> <string> <vector>)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  numora_gtest_options(${target})
  numora_precompile(${target} REUSE_FROM numora_gtest_pch)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  foreach(lib ${ARG_INNER_OF})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
  endforeach()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# numora_add_fuzzer(<target> SOURCE <file> LIBS ...): a libFuzzer target over one reader, built
# only with NUMORA_FUZZ (clang; configure with -fsanitize=fuzzer-no-link,address,undefined so
# that the libraries are instrumented too). .ci/run runs each one, seeded from <file> minus ".cpp"
# plus ".seeds" when that exists (one seed a line).
function(numora_add_fuzzer target)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  if(NOT NUMORA_FUZZ)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCE})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined
                         -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

# numora_add_qtest(<target> SOURCES ... LIBS ... [XVFB] [INNER_OF lib...]): a Qt Test program
# for a window, on the offscreen platform, or on a private X server where it needs OpenGL.
# INNER_OF: the test reaches the named libraries' private headers as they do themselves.
function(numora_add_qtest target)
  cmake_parse_arguments(ARG "XVFB" "" "SOURCES;LIBS;INNER_OF" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  numora_test_options(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  foreach(lib ${ARG_INNER_OF})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(${target} PRIVATE
    NUMORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(ARG_XVFB)
    add_test(NAME ${target}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xserver.sh $<TARGET_FILE:${target}>)
    set(env "NUMORA_SILENT=1;LC_ALL=C.UTF-8")
    if(NUMORA_SANITIZE)
      # The OpenGL driver is unloaded before the leak check runs, which then sees its caches
      # as leaks from an unknown module that no suppression can name.
      list(APPEND env "ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0")
    endif()
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${env}")
  else()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NUMORA_SILENT=1;LC_ALL=C.UTF-8")
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT 300)
endfunction()

# Every target target links, directly or through other targets.
function(numora_linked_targets target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(deps ${current} LINK_LIBRARIES)
    if(deps)
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^\\$<LINK_ONLY:(.*)>$")
          set(dep ${CMAKE_MATCH_1})
        endif()
        list(APPEND queue ${dep})
        if(dep MATCHES "^Qt[56]?::")
          list(APPEND seen ${dep})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Libraries know no window, and tool windows know no calculator window: fail the configure
# step when one links what it must not, also through another target.
function(numora_check_layers)
  get_property(libs GLOBAL PROPERTY NUMORA_LIBRARIES)
  foreach(lib IN LISTS libs)
    numora_linked_targets(${lib} linked)
    foreach(dep IN LISTS linked)
      if(dep MATCHES "^Qt[56]?::")
        message(FATAL_ERROR "Library ${lib} must not depend on Qt (it links ${dep})")
      endif()
    endforeach()
  endforeach()
  get_property(tools GLOBAL PROPERTY NUMORA_TOOL_WINDOWS)
  foreach(tool IN LISTS tools)
    numora_linked_targets(${tool} linked)
    if("numora_calcwin" IN_LIST linked)
      message(FATAL_ERROR "Tool window ${tool} must reach the calculator through numora_calc's "
                          "interface, not link the calculator window numora_calcwin")
    endif()
  endforeach()
endfunction()
