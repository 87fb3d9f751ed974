# Vavuduv.exe, the tray companion: a program of its own that links common/ only.
#   vavuduv/*.cpp      logic (NOUSER: no windows), library vv_logic
#   vavuduv/ui/*.cpp   its windows, library vv_ui; ui/main.cpp is the entry point
#   *_test.cpp         the tests of both, one program vavuduv_test
file(GLOB vv_logic_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/vavuduv/*.cpp)
list(FILTER vv_logic_srcs EXCLUDE REGEX "_test\\.cpp$")
add_library(vv_logic STATIC ${vv_logic_srcs})
target_include_directories(vv_logic PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(vv_logic PRIVATE WIN32_LEAN_AND_MEAN NOUSER)
target_link_libraries(vv_logic PUBLIC vx_common)

file(GLOB vv_ui_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/vavuduv/ui/*.cpp)
list(FILTER vv_ui_srcs EXCLUDE REGEX "(_test|/main)\\.cpp$")
add_library(vv_ui STATIC ${vv_ui_srcs})
target_link_libraries(vv_ui PUBLIC vv_logic vx_common_ui)

# Resources go straight into each executable (a static library would drop them).
set(vv_rc ${CMAKE_SOURCE_DIR}/vavuduv/ui/vavuduv.rc)

add_executable(Vavuduv ${CMAKE_SOURCE_DIR}/vavuduv/ui/main.cpp ${vv_rc})
target_link_options(Vavuduv PRIVATE -mwindows)
target_link_libraries(Vavuduv PRIVATE vv_ui)

# A tiny program the tests start from the menu: it writes "<its path>.marker".
add_executable(vavuduv_marker ${CMAKE_SOURCE_DIR}/vavuduv/testhelper/marker.cpp)
target_link_options(vavuduv_marker PRIVATE -mwindows)

file(GLOB vv_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/vavuduv/*_test.cpp
     ${CMAKE_SOURCE_DIR}/vavuduv/ui/*_test.cpp)
add_executable(vavuduv_test ${vv_test_srcs} ${vv_rc})
target_link_libraries(vavuduv_test PRIVATE vv_ui vx_testsupport GTest::gtest)
add_dependencies(vavuduv_test vavuduv_marker Vavuduv)
add_test(NAME vavuduv_test COMMAND vavuduv_test)
set_tests_properties(vavuduv_test PROPERTIES TIMEOUT 300)
