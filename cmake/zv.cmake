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
#   A program of the benchmark library (NAME starts with bench_), built
#   only with ZV_BENCH, placed in <build>/bench/ where scripts/bench.sh
#   finds it.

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
  zv_test_program(${NAME}_tests)
endfunction()

# zv_test_program(TARGET [SEPARATE])
#   What every test program shares: the source and build folders its tests
#   read, how its sources are compiled and linked, and its tests in CTest.
#   The test sources themselves are compiled without optimisation (the
#   code under test keeps the build's flags): they are mostly assertions,
#   and the optimiser costs more time on them than it saves in the run.
#   With ZV_UNITY_TESTS they compile ZV_UNITY_BATCH files to a unit, so
#   the test framework's headers are read once per batch (SEPARATE: each
#   file on its own, for files that give their helpers the same names).
#   A batch is one scope: two files of a program do not define the same
#   name outside their tests (a helper's name says what it is for, or
#   the helper moves to the program's shared test header), and a macro
#   a file defines for its tables is undefined after them.
#   Under the sanitizers every test is a process of its own, so what a
#   test program does before main is paid again by every test: it links
#   as a position-dependent program (a position-independent one spends
#   most of its start applying its million relocations), and the test
#   sources' own globals are not registered with AddressSanitizer (GCC
#   registers the undefined-behaviour checker's 250,000 source locations
#   among them, which took half of what was left; the code under test
#   keeps its globals checked, and the tests their stack and heap).
function(zv_test_program TARGET)
  cmake_parse_arguments(A "SEPARATE" "" "" ${ARGN})
  target_compile_definitions(${TARGET} PRIVATE
    ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_options(${TARGET} PRIVATE -O0)
  if(ZV_UNITY_TESTS AND NOT A_SEPARATE)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZV_UNITY_BATCH})
    # A test class derived from a file's own fixture is no header's
    # class, whatever the batch makes of the file.
    target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ZV_SANITIZE)
    target_compile_options(${TARGET} PRIVATE --param=asan-globals=0)
    target_link_options(${TARGET} PRIVATE -no-pie)
  endif()
  gtest_discover_tests(${TARGET}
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
