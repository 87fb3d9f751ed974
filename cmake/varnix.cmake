# Building blocks for the project's targets. Sources are found by folder, so a
# new file in a subsystem folder needs no change here:
#   <dir>/*.cpp           the library (tests excluded)
#   <dir>/*_test.cpp      that subsystem's tests
#   <dir>/*.rc            resources, linked into the programs and UI tests

# Logic code cannot show a window: NOUSER makes MessageBoxW & co. a compile error.
function(vx_logic_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE WIN32_LEAN_AND_MEAN NOUSER)
  target_link_libraries(${name} PUBLIC ${A_DEPS} shell32 ole32 uuid advapi32 version shlwapi)
endfunction()

function(vx_ui_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} user32 gdi32 comctl32 comdlg32 shell32 ole32 winmm uuid)
endfunction()

# All .rc files below the given folders (a resource in a static library would be
# dropped by the linker, so they go straight into each executable).
function(vx_collect_rc out)
  set(all)
  foreach(d ${ARGN})
    file(GLOB_RECURSE rcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.rc)
    list(APPEND all ${rcs})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# vx_subsystem(NAME DIR dir DEPS ... UIDEPS ...): vx_NAME from dir/*.cpp and
# vx_NAME_ui from dir/ui/*.cpp, each only when it has sources. DEPS are the
# libraries the logic uses, UIDEPS the window libraries the windows use besides
# their own logic; both point downward only, so a cycle is a link error.
function(vx_subsystem name)
  cmake_parse_arguments(A "" "DIR" "DEPS;UIDEPS" ${ARGN})
  file(GLOB logic CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/*.cpp)
  list(FILTER logic EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB ui CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/ui/*.cpp)
  list(FILTER ui EXCLUDE REGEX "_test\\.cpp$")
  set(uideps ${A_UIDEPS} vx_common_ui)
  if(logic)
    vx_logic_library(vx_${name} DIR ${A_DIR} DEPS ${A_DEPS})
    list(PREPEND uideps vx_${name})
  else()
    list(PREPEND uideps ${A_DEPS})
  endif()
  if(ui)
    vx_ui_library(vx_${name}_ui DIR ${A_DIR}/ui DEPS ${uideps})
  endif()
endfunction()

function(vx_program name)
  cmake_parse_arguments(A "GUI" "MAIN" "RCDIRS;DEPS" ${ARGN})
  vx_collect_rc(rcs ${A_RCDIRS})
  add_executable(${name} ${A_MAIN} ${rcs})
  if(A_GUI)
    target_link_options(${name} PRIVATE -mwindows)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

function(vx_test name)
  cmake_parse_arguments(A "" "" "DIRS;RCDIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB t CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*_test.cpp)
    list(APPEND srcs ${t})
  endforeach()
  vx_collect_rc(rcs ${A_RCDIRS})
  add_executable(${name} ${srcs} ${rcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} vx_testsupport)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# System tests start the built programs; they get the programs' folder in VX_BIN.
function(vx_system_test name)
  cmake_parse_arguments(A "" "" "DIRS;PROGRAMS" ${ARGN})
  vx_test(${name} DIRS ${A_DIRS} DEPS vx_shell)
  add_dependencies(${name} ${A_PROGRAMS})
endfunction()
