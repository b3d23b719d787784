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
  # Coverage for every library under test, not only the fuzz targets' own files; this is
  # the one place that sets it.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TAVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tavel_add_library(NAME [SHARED] SOURCES... [PUBLIC libs...] [PRIVATE libs...])
# A library of the suite (static unless SHARED): its users include headers by their path
# from the repository root, and it is built with the suite's warnings.
function(tavel_add_library name)
  cmake_parse_arguments(L "SHARED" "" "PUBLIC;PRIVATE" ${ARGN})
  if(L_SHARED)
    add_library(${name} SHARED ${L_UNPARSED_ARGUMENTS})
  else()
    add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE tavel_options ${L_PRIVATE})
endfunction()

# Test labels, one set for the whole tree; every test carries at least one of the first five.
#   core      the pure core: no process, daemon or display of its own
#   platform  local system services (files, locks, shared memory, child processes), no daemon
#   tool      a command-line program of the suite run end to end, no daemon
#   adapters  needs a library built only with TAVEL_ADAPTERS (Qt, GIO, IBus, curl, Gammu ...)
#   e2e       starts what it talks to: a session bus, ibus-daemon, Xvfb, a mail, web or
#             office server
#   fuzz, bench  added by tavel_add_fuzzer and tavel_add_benchmark
# The sanitizer build runs every test it builds except e2e ones (ctest -LE e2e).
set(TAVEL_TEST_LABELS core platform tool adapters e2e CACHE INTERNAL "")

function(_tavel_check_labels name labels)
  if(NOT labels)
    message(FATAL_ERROR "test ${name} has no label (one of: ${TAVEL_TEST_LABELS})")
  endif()
  foreach(label ${labels})
    if(NOT label IN_LIST TAVEL_TEST_LABELS)
      message(FATAL_ERROR "test ${name}: unknown label '${label}' (one of: ${TAVEL_TEST_LABELS})")
    endif()
  endforeach()
endfunction()

# The environment every test sees: the build tree's data folder and the sources.
set(TAVEL_TEST_ENV "TAVEL_HOME=${TAVEL_BUILD_HOME}" "TAVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# tavel_add_test(NAME SOURCES ... LIBS ... LABELS ... [ENV ...])
# A GoogleTest executable, run by ctest as one test (gtest reports each case).
function(tavel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  _tavel_check_labels(${name} "${T_LABELS}")
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tavel_options ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set(env ${TAVEL_TEST_ENV} ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}")
endfunction()

# tavel_add_script_test(NAME COMMAND ... LABELS ... [TIMEOUT s] [SKIP_RETURN_CODE n] [ENV ...])
# A test driven by a script or a program of the suite, with the same labels and environment
# as the GoogleTest programs.
function(tavel_add_script_test name)
  cmake_parse_arguments(T "" "TIMEOUT;SKIP_RETURN_CODE" "COMMAND;LABELS;ENV" ${ARGN})
  _tavel_check_labels(${name} "${T_LABELS}")
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set(env ${TAVEL_TEST_ENV} ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}")
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_SKIP_RETURN_CODE)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${T_SKIP_RETURN_CODE})
  endif()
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
  set_tests_properties(${name}_seeds PROPERTIES LABELS "core;fuzz" ENVIRONMENT "${TAVEL_TEST_ENV}")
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
  set_tests_properties(${name}_smoke PROPERTIES LABELS "bench" ENVIRONMENT "${TAVEL_TEST_ENV}")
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
