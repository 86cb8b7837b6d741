# One object library per folder, its GoogleTest executable and its fuzz harnesses.
#
#   tarvic_folder(<name> [PLATFORM] [DEPS <folder libs>...] [LIBS <external targets>...]
#                 [TEST_LIBS <test-support libraries>...])
#   tarvic_test_support(<name> SOURCES <files>...)
#
# Sources are the folder's *.cpp, tests are tests/*.cpp, fuzz harnesses fuzz/*.cpp
# (each defining LLVMFuzzerTestOneInput, seeds in fuzz/seeds/<harness>/).
# DEPS name other folder libraries (in any order, cycles allowed); tarvic_finalize()
# links the objects of every folder reachable through DEPS into each executable that
# uses a folder. PLATFORM folders go into libtarvic_platform.so (the stand-in host
# libraries), the others into libtarvic.so (the module).
#
# A test-support library holds helpers that tests, fuzz harnesses and benchmarks of any
# folder share (for example the writer of result files): a static library that is never
# part of libtarvic.so or libtarvic_platform.so. A folder names the ones its tests and fuzz
# harnesses use in TEST_LIBS; benchmarks bench/<folder>_*.cpp link their folder's TEST_LIBS.
# It includes from the project root and calls no folder library.

# An empty source for libraries made only of others (the shared libraries, a folder without
# sources). file(CONFIGURE) writes it only when it is missing or different, so that configuring
# again rebuilds nothing.
set(TARVIC_EMPTY_SOURCE ${CMAKE_BINARY_DIR}/tarvic_empty.cpp)
file(CONFIGURE OUTPUT ${TARVIC_EMPTY_SOURCE} CONTENT "// An empty source for libraries made only of others.\n")

# The replay driver that runs fuzz harnesses as tests, compiled once for all of them.
if(NOT TARVIC_FUZZ)
  add_library(tarvic_replay_driver OBJECT ${PROJECT_SOURCE_DIR}/tools/fuzz/replay_driver.cpp)
endif()

# In the libFuzzer build every harness is listed with its seed folder in
# fuzz-harnesses.txt of the build folder (one "program seed-folder" a line), which
# scripts/clang-checks.sh runs.
function(tarvic_list_harness exe seeds)
  set_property(GLOBAL APPEND PROPERTY TARVIC_FUZZ_HARNESSES "$<TARGET_FILE:${exe}> ${seeds}")
endfunction()

function(tarvic_write_harness_list)
  get_property(harnesses GLOBAL PROPERTY TARVIC_FUZZ_HARNESSES)
  list(JOIN harnesses "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-harnesses.txt CONTENT "${text}\n")
endfunction()

function(tarvic_test_support name)
  cmake_parse_arguments(TS "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${TS_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

function(tarvic_folder name)
  cmake_parse_arguments(TF "PLATFORM" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    set(srcs ${TARVIC_EMPTY_SOURCE})
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY TARVIC_ALL_FOLDERS ${name})
  set_property(GLOBAL PROPERTY TARVIC_DEPS_${name} ${TF_DEPS})
  set_property(GLOBAL PROPERTY TARVIC_OWNLIBS_${name} ${TF_LIBS})
  set_property(GLOBAL PROPERTY TARVIC_TESTLIBS_${name} ${TF_TEST_LIBS})
  set_property(GLOBAL PROPERTY TARVIC_DIR_${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY TARVIC_BINDIR_${name} ${CMAKE_CURRENT_BINARY_DIR})
  if(TF_PLATFORM)
    set_property(GLOBAL APPEND PROPERTY TARVIC_PLATFORM_FOLDERS ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY TARVIC_MODULE_FOLDERS ${name})
  endif()
endfunction()

# Folder libraries reachable from <name> (itself first) and their external libraries.
function(_tarvic_closure name out_folders out_libs)
  set(done)
  set(todo ${name})
  set(libs)
  while(todo)
    list(POP_FRONT todo cur)
    if(cur IN_LIST done)
      continue()
    endif()
    if(NOT TARGET ${cur})
      message(FATAL_ERROR "folder library '${cur}' (a dependency of '${name}') does not exist")
    endif()
    list(APPEND done ${cur})
    get_property(d GLOBAL PROPERTY TARVIC_DEPS_${cur})
    get_property(l GLOBAL PROPERTY TARVIC_OWNLIBS_${cur})
    list(APPEND todo ${d})
    list(APPEND libs ${l})
  endwhile()
  list(REMOVE_DUPLICATES libs)
  set(${out_folders} ${done} PARENT_SCOPE)
  set(${out_libs} ${libs} PARENT_SCOPE)
endfunction()

function(_tarvic_objects folders out)
  set(objs)
  foreach(f IN LISTS folders)
    list(APPEND objs $<TARGET_OBJECTS:${f}>)
  endforeach()
  set(${out} ${objs} PARENT_SCOPE)
endfunction()

function(_tarvic_executable exe folder)
  _tarvic_closure(${folder} folders libs)
  _tarvic_objects("${folders}" objs)
  add_executable(${exe} ${ARGN} ${objs})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${libs} Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

function(tarvic_finalize)
  get_property(all GLOBAL PROPERTY TARVIC_ALL_FOLDERS)

  foreach(name IN LISTS all)
    _tarvic_closure(${name} folders libs)
    target_link_libraries(${name} PUBLIC ${libs} Threads::Threads)
    get_property(dir GLOBAL PROPERTY TARVIC_DIR_${name})
    get_property(bindir GLOBAL PROPERTY TARVIC_BINDIR_${name})
    get_property(testlibs GLOBAL PROPERTY TARVIC_TESTLIBS_${name})

    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    if(tests)
      _tarvic_executable(${name}_tests ${name} ${tests})
      target_link_libraries(${name}_tests PRIVATE ${testlibs} GTest::gtest GTest::gtest_main GTest::gmock)
      # Tests that read files committed beside them (fuzz seeds) find their folder through this.
      target_compile_definitions(${name}_tests PRIVATE TARVIC_FOLDER_DIR="${dir}")
      set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${bindir})
      add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
      set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${bindir} TIMEOUT ${TARVIC_FOLDER_TEST_LIMIT})
    endif()

    file(GLOB harnesses CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
    foreach(h IN LISTS harnesses)
      get_filename_component(stem ${h} NAME_WE)
      set(exe fuzz_${name}_${stem})
      if(TARVIC_FUZZ)
        _tarvic_executable(${exe} ${name} ${h})
        target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
        tarvic_list_harness(${exe} ${dir}/fuzz/seeds/${stem})
      else()
        # Without libFuzzer the harness runs as a test under a small replay driver:
        # its seed files and deterministic pseudo-random mutations of them.
        _tarvic_executable(${exe} ${name} ${h} $<TARGET_OBJECTS:tarvic_replay_driver>)
        add_test(NAME fuzzreplay_${name}_${stem} COMMAND ${exe} --runs=3000 ${dir}/fuzz/seeds/${stem})
        set_tests_properties(fuzzreplay_${name}_${stem} PROPERTIES TIMEOUT ${TARVIC_REPLAY_TEST_LIMIT})
      endif()
      target_link_libraries(${exe} PRIVATE ${testlibs})
      set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${bindir})
    endforeach()
  endforeach()

  # libtarvic_platform.so: the stand-in host libraries; libtarvic.so: the module.
  get_property(platform GLOBAL PROPERTY TARVIC_PLATFORM_FOLDERS)
  get_property(module GLOBAL PROPERTY TARVIC_MODULE_FOLDERS)
  foreach(kind platform module)
    set(objs)
    set(libs)
    foreach(f IN LISTS ${kind})
      list(APPEND objs $<TARGET_OBJECTS:${f}>)
      get_property(l GLOBAL PROPERTY TARVIC_OWNLIBS_${f})
      list(APPEND libs ${l})
    endforeach()
    set(${kind}_objs ${objs})
    set(${kind}_libs ${libs})
  endforeach()
  add_library(tarvic_platform SHARED ${TARVIC_EMPTY_SOURCE} ${platform_objs})
  target_include_directories(tarvic_platform PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tarvic_platform PUBLIC ${platform_libs} Threads::Threads ${CMAKE_DL_LIBS})
  add_library(tarvic SHARED ${TARVIC_EMPTY_SOURCE} ${module_objs})
  target_link_libraries(tarvic PRIVATE tarvic_platform ${module_libs} Threads::Threads)
  set_target_properties(tarvic tarvic_platform PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
endfunction()

# bench/<folder>_<what>.cpp links the folder library with the longest matching name.
function(tarvic_benchmarks)
  get_property(folders GLOBAL PROPERTY TARVIC_ALL_FOLDERS)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(b IN LISTS benches)
    get_filename_component(stem ${b} NAME_WE)
    set(best "")
    foreach(f IN LISTS folders)
      string(LENGTH "${f}_" n)
      string(SUBSTRING "${stem}" 0 ${n} prefix)
      string(LENGTH "${best}" bn)
      if(prefix STREQUAL "${f}_" AND n GREATER bn)
        set(best ${f})
      endif()
    endforeach()
    if(NOT best)
      message(FATAL_ERROR "bench/${stem}.cpp: the name must start with a folder library name and '_'")
    endif()
    _tarvic_executable(bench_${stem} ${best} ${b})
    get_property(testlibs GLOBAL PROPERTY TARVIC_TESTLIBS_${best})
    target_link_libraries(bench_${stem} PRIVATE ${testlibs} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()
