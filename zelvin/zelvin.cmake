# Zelvin, the installation scanner: a program of its own that links common/ only.
#   zelvin/*.cpp       logic (NOUSER: no windows), library zelvin_logic
#   zelvin/ui/*.cpp    its windows, library zelvin_ui; .rc files go into the exe
#   zelvin/**_test.cpp zelvin_test, run under Wine by ctest
file(GLOB zelvin_logic_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/zelvin/*.cpp)
list(FILTER zelvin_logic_srcs EXCLUDE REGEX "(_test|/main)\\.cpp$")
add_library(zelvin_logic STATIC ${zelvin_logic_srcs})
target_include_directories(zelvin_logic PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(zelvin_logic PRIVATE WIN32_LEAN_AND_MEAN NOUSER)
target_link_libraries(zelvin_logic PUBLIC vx_common advapi32)

file(GLOB zelvin_ui_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/zelvin/ui/*.cpp)
list(FILTER zelvin_ui_srcs EXCLUDE REGEX "_test\\.cpp$")
add_library(zelvin_ui STATIC ${zelvin_ui_srcs})
target_link_libraries(zelvin_ui PUBLIC zelvin_logic vx_common_ui user32 gdi32 comctl32 comdlg32)

file(GLOB zelvin_rcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/zelvin/ui/*.rc)
add_executable(Zelvin ${CMAKE_SOURCE_DIR}/zelvin/main.cpp ${zelvin_rcs})
target_link_options(Zelvin PRIVATE -mwindows)
target_link_libraries(Zelvin PRIVATE zelvin_ui)

file(GLOB_RECURSE zelvin_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/zelvin/*_test.cpp)
add_executable(zelvin_test ${zelvin_test_srcs} ${zelvin_rcs})
target_link_libraries(zelvin_test PRIVATE zelvin_ui vx_testsupport GTest::gtest)
add_dependencies(zelvin_test Zelvin)
add_test(NAME zelvin_test COMMAND zelvin_test)
set_tests_properties(zelvin_test PROPERTIES TIMEOUT 600)

configure_file(${CMAKE_SOURCE_DIR}/data/Zelvin.INI ${CMAKE_BINARY_DIR}/bin/Zelvin.INI COPYONLY)

# Benchmark: built here, run by bench/zelvin_run (not a test).
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/zelvin/zelvin_bench.cpp)
  add_executable(zelvin_bench ${CMAKE_SOURCE_DIR}/bench/zelvin/zelvin_bench.cpp)
  target_link_libraries(zelvin_bench PRIVATE zelvin_logic psapi)
endif()
