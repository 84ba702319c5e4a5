# Scanner link: the link controller behind BLEHelper::INSTANCE, the pen's text
# frames, the scan-language command and the connection page with its animation.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_abs.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_abs.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_common.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_common.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_frames.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_helper.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/ble/ble_helper.h
)
