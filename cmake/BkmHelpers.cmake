# Every subsystem contributes its portable sources to one core library and its
# Windows-only sources to one shell library, so that link order between
# subsystems never matters and the folder a file sits in (win32/ or not) is the
# only thing that says whether it is portable.

define_property(GLOBAL PROPERTY BKM_CORE_SOURCES BRIEF_DOCS "portable core" FULL_DOCS "portable core")
define_property(GLOBAL PROPERTY BKM_WIN32_SOURCES BRIEF_DOCS "win32 shell" FULL_DOCS "win32 shell")

function(bkm_core_sources)
  foreach(f IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY BKM_CORE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
endfunction()

# Sources that need a Windows header; ignored by native builds.
function(bkm_win32_sources)
  if(BKM_WINDOWS)
    foreach(f IN LISTS ARGN)
      set_property(GLOBAL APPEND PROPERTY BKM_WIN32_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  endif()
endfunction()

# A native GoogleTest binary of the core (native builds only).
function(bkm_native_test name)
  if(NOT BKM_WINDOWS AND NOT BKM_FUZZ)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE bkm_core GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS native)
  endif()
endfunction()

# A GoogleTest binary that runs under Wine; one CTest test per binary, since
# every process start under Wine costs a fraction of a second.
function(bkm_wine_test name)
  if(BKM_WINDOWS)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE bkm_win32 bkm_core gtest_main gtest)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    # Tests that open windows share the one display and its focus.
    set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT 300 RESOURCE_LOCK display)
  endif()
endfunction()

# A libFuzzer target (fuzz builds only) with a short smoke run as a test.
function(bkm_fuzzer name)
  if(BKM_FUZZ)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE bkm_core)
    add_test(NAME ${name}_smoke COMMAND ${name} -runs=200000 -seed=1 -max_len=4096)
    set_tests_properties(${name}_smoke PROPERTIES LABELS fuzz TIMEOUT 600)
  endif()
endfunction()

# A Google Benchmark binary (bench builds only).
function(bkm_benchmark name)
  if(BKM_BENCH AND NOT BKM_WINDOWS)
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE bkm_core benchmark::benchmark benchmark::benchmark_main)
  endif()
endfunction()

function(bkm_finish_core)
  get_property(core GLOBAL PROPERTY BKM_CORE_SOURCES)
  add_library(bkm_core STATIC ${core})
  target_include_directories(bkm_core PUBLIC ${CMAKE_SOURCE_DIR})
  if(BKM_FUZZ)
    target_compile_options(bkm_core PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(BKM_WINDOWS)
    get_property(shell GLOBAL PROPERTY BKM_WIN32_SOURCES)
    add_library(bkm_win32 STATIC ${shell})
    target_link_libraries(bkm_win32 PUBLIC bkm_core gdi32 ws2_32 comctl32 comdlg32 shell32 crypt32 version winmm imm32)
  endif()
endfunction()
