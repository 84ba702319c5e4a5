# Scanner link: the link controller behind BLEHelper::INSTANCE, the pen's text
# frames, the scan-language command and the connection page with its animation.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_abs.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_abs.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_common.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_common.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_frames.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_helper.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_helper.h
)
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/page/ble_scan_page.cpp ${CMAKE_CURRENT_LIST_DIR}/page/ble_scan_page.h
    ${CMAKE_CURRENT_LIST_DIR}/page/my_frame_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/page/my_frame_widget.h
)

# The connection page's busy animation, 25 frames at 1x and 2x, at :/assets/images/.
# Their drawing: assets/images/src/make_ble_loading.py.
set(QUILLHUB_BLE_LOADING_FRAMES)
foreach(frame RANGE 0 24)
    list(APPEND QUILLHUB_BLE_LOADING_FRAMES
        ${PROJECT_SOURCE_DIR}/assets/images/ic_ble_loading_${frame}.png
        ${PROJECT_SOURCE_DIR}/assets/images/ic_ble_loading_${frame}@2x.png)
endforeach()
qt_add_resources(App "ble_assets"
    PREFIX "/"
    BASE ${PROJECT_SOURCE_DIR}
    FILES ${QUILLHUB_BLE_LOADING_FRAMES})
