# Build helpers shared by every subsystem.

# Where the suite's data folder (TAVEL_HOME) is assembled in the build tree; tests run
# with TAVEL_HOME pointing here. Subsystems copy their data files into it.
set(TAVEL_BUILD_HOME "${CMAKE_BINARY_DIR}/home" CACHE INTERNAL "")
set(TAVEL_INSTALL_HOME "${CMAKE_INSTALL_DATADIR}/tavel" CACHE INTERNAL "")
file(MAKE_DIRECTORY "${TAVEL_BUILD_HOME}")

add_library(tavel_options INTERFACE)
target_compile_options(tavel_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                       -Wno-missing-field-initializers)
if(TAVEL_WERROR)
  target_compile_options(tavel_options INTERFACE -Werror)
endif()
if(TAVEL_LIBFUZZER)
  # Coverage for the libraries under test too, not only the fuzz targets' own files.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TAVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tavel_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [ENV ...])
# A GoogleTest executable, run by ctest as one test (gtest reports each case). Tests of
# the pure core carry the label "core" and also run in the sanitizer build. Every test
# sees TAVEL_HOME (the build tree's data folder) and TAVEL_SOURCE_DIR.
function(tavel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tavel_options ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set(env "TAVEL_HOME=${TAVEL_BUILD_HOME}" "TAVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}")
endfunction()

# tavel_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS dir)
# A fuzz target defining LLVMFuzzerTestOneInput. With TAVEL_LIBFUZZER it links libFuzzer
# for long runs by hand; otherwise a replay driver runs it over its seed corpus, and ctest
# does that on every run (under the sanitizers in the sanitizer build).
function(tavel_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE tavel_options ${F_LIBS})
  if(TAVEL_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE tavel_fuzz_replay)
  endif()
  add_test(NAME ${name}_seeds COMMAND ${name} ${F_CORPUS})
  set_tests_properties(${name}_seeds PROPERTIES LABELS "core;fuzz"
    ENVIRONMENT "TAVEL_HOME=${TAVEL_BUILD_HOME};TAVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tavel_add_benchmark(NAME SOURCES ... LIBS ...)
# A Google Benchmark executable; ctest runs it once briefly so that it keeps working.
function(tavel_add_benchmark name)
  if(NOT TAVEL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE tavel_options ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.01)
  set_tests_properties(${name}_smoke PROPERTIES LABELS "bench"
    ENVIRONMENT "TAVEL_HOME=${TAVEL_BUILD_HOME}")
endfunction()

# tavel_add_data(DESTINATION subdir FILES ...)
# Copies data files into the build tree's home folder and installs them into TAVEL_HOME.
function(tavel_add_data)
  cmake_parse_arguments(D "" "DESTINATION" "FILES" ${ARGN})
  foreach(f ${D_FILES})
    get_filename_component(abs "${f}" ABSOLUTE)
    get_filename_component(fname "${f}" NAME)
    configure_file("${abs}" "${TAVEL_BUILD_HOME}/${D_DESTINATION}/${fname}" COPYONLY)
  endforeach()
  install(FILES ${D_FILES} DESTINATION "${TAVEL_INSTALL_HOME}/${D_DESTINATION}")
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, so that modules with different
# owners (platform/registry, platform/bus, tools/tavel-type ...) never share a list file.
function(tavel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(dir ${children})
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
      add_subdirectory("${dir}")
    endif()
  endforeach()
endfunction()
