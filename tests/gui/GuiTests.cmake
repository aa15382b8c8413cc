# Acceptance tests: each tests/gui/test_*.py starts the real programs in a private desktop
# (Xvfb, D-Bus, AT-SPI) and drives them as a person would. Labelled "gui" so the suite runs
# them after the unit tests.
add_executable(qvsettings ${CMAKE_CURRENT_LIST_DIR}/settings_tool.cpp)
target_link_libraries(qvsettings PRIVATE qvplatform)
set_target_properties(qvsettings PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

file(GLOB QV_GUI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.py)
foreach(script ${QV_GUI_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME gui_${name}
           COMMAND /usr/bin/python3 -m unittest -v ${name}
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(gui_${name} PROPERTIES
    LABELS gui TIMEOUT 600
    ENVIRONMENT "QV_BUILD_DIR=${CMAKE_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1")
endforeach()
