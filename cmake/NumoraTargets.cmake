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

# numora_add_gtest(<target> SOURCES ... LIBS ...): one GoogleTest program per library.
function(numora_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    NUMORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    NUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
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

# Libraries know no window: fail the configure step if one links Qt.
function(numora_check_libraries_without_qt)
  get_property(libs GLOBAL PROPERTY NUMORA_LIBRARIES)
  foreach(lib IN LISTS libs)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps AND "${deps}" MATCHES "Qt[56]?::")
      message(FATAL_ERROR "Library ${lib} must not depend on Qt (links: ${deps})")
    endif()
  endforeach()
endfunction()
