# Real installers end to end: the demo application that vxdemo.nsi installs
# (five tiny programs of ours), the probe that drives Varnix's windows, and the
# test that installs the demo under Wine and removes it through Varnix.
set(vx_demo_bin ${CMAKE_BINARY_DIR}/installer/bin)
foreach(lib VxPriv VxDemoSys VxShared)
  add_library(${lib} SHARED ${CMAKE_SOURCE_DIR}/tests/installer/vxdemo_lib.c)
  target_compile_definitions(${lib} PRIVATE VXDEMO_EXPORT=${lib})
  set_target_properties(${lib} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${vx_demo_bin})
endforeach()
add_executable(VxDemo ${CMAKE_SOURCE_DIR}/tests/installer/vxdemo_app.c)
target_link_libraries(VxDemo PRIVATE VxPriv VxDemoSys VxShared)
add_executable(VxOther ${CMAKE_SOURCE_DIR}/tests/installer/vxdemo_app.c)
target_compile_definitions(VxOther PRIVATE VXDEMO_OTHER)
target_link_libraries(VxOther PRIVATE VxShared)
set_target_properties(VxDemo VxOther PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${vx_demo_bin})
add_custom_target(vxdemo_programs DEPENDS VxDemo VxOther)

add_executable(installer_probe ${CMAKE_SOURCE_DIR}/tests/installer/removal_probe.cpp
               ${CMAKE_SOURCE_DIR}/tests/installer/monitor_probe.cpp)
target_link_libraries(installer_probe PRIVATE vx_testsupport GTest::gtest)
add_dependencies(installer_probe Varnix Zelvin vxdemo_programs)
foreach(t appremoval installmonitor)
  add_test(NAME ${t}_test COMMAND bash ${CMAKE_SOURCE_DIR}/tests/installer/${t}_test.sh
           ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} $<TARGET_FILE:installer_probe>)
  set_tests_properties(${t}_test PROPERTIES TIMEOUT 900)
endforeach()
