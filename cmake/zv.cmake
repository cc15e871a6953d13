# Build helpers shared by every module.
#
# zv_module(NAME [DEPS targets...] [TEST_DEPS targets...] [ROOMS dirs...])
#   A static library of every *.cpp in the calling directory (not
#   recursive), with the source root on the include path so headers are
#   included as "toolkit/msg/msg.h".  When the directory has a tests/
#   folder, its *.cpp files become NAME_tests, run by CTest.  ROOMS names
#   subfolders whose *.cpp files belong to the same library and whose
#   tests/ folders to the same test program: a module split by concern
#   whose parts call each other both ways.
#
# zv_bench(NAME SOURCES files... DEPS targets...)
#   A Google Benchmark program (NAME starts with bench_), built only with
#   ZV_BENCH, placed in <build>/bench/ where scripts/bench.sh finds it.

function(zv_module NAME)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;ROOMS" ${ARGN})
  set(_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_room ${A_ROOMS})
    list(APPEND _dirs ${CMAKE_CURRENT_SOURCE_DIR}/${_room})
  endforeach()
  list(TRANSFORM _dirs APPEND /*.cpp OUTPUT_VARIABLE _cpp)
  list(TRANSFORM _dirs APPEND /*.c OUTPUT_VARIABLE _c)
  file(GLOB _src CONFIGURE_DEPENDS ${_cpp} ${_c})
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${NAME} PUBLIC ${A_DEPS})
  endif()
  # zv_module_tests sees the rooms as the caller's variable.
  set(_zv_rooms ${A_ROOMS})
  zv_module_tests(${NAME} ${A_TEST_DEPS})
endfunction()

function(zv_module_tests NAME)
  if(NOT ZV_TESTS)
    return()
  endif()
  set(_tglobs ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  foreach(_room ${_zv_rooms})
    list(APPEND _tglobs ${CMAKE_CURRENT_SOURCE_DIR}/${_room}/tests/*.cpp)
  endforeach()
  file(GLOB _tsrc CONFIGURE_DEPENDS ${_tglobs})
  if(NOT _tsrc)
    return()
  endif()
  add_executable(${NAME}_tests ${_tsrc})
  target_include_directories(${NAME}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${NAME}_tests PRIVATE
    ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${NAME}_tests
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "ZV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

function(zv_bench NAME)
  if(NOT ZV_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${NAME} ${A_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
