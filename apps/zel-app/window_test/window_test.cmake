# The main window on a fixture state (Windows build only, not shipped) and its Wine screenshot test.
qv_program(zel-app-window-test gui ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/../tests/fake_backend.cpp)
target_include_directories(zel-app-window-test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests)
target_link_libraries(zel-app-window-test PRIVATE zel_app_core)
add_test(NAME zel_app_window_screenshot
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screenshot_test.sh $<TARGET_FILE:zel-app-window-test>
                 ${CMAKE_BINARY_DIR}/screenshots/zel-app-window)
set_tests_properties(zel_app_window_screenshot PROPERTIES LABELS "zel-app;wine" TIMEOUT 240)
