# The toolkit gallery (Windows build only, not shipped) and its Wine screenshot test.
qv_program(ui-gallery gui ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery.cpp)
target_link_libraries(ui-gallery PRIVATE qv_ui)
add_test(NAME ui_gallery_screenshot
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screenshot_test.sh $<TARGET_FILE:ui-gallery>
                 ${CMAKE_BINARY_DIR}/screenshots/ui-gallery)
set_tests_properties(ui_gallery_screenshot PROPERTIES LABELS "ui;wine" TIMEOUT 180)
