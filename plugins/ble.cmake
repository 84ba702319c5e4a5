# The BLE central on Qt Bluetooth (BlueZ on Linux, CoreBluetooth on macOS).
find_package(Qt6 REQUIRED COMPONENTS Bluetooth)
target_sources(quillhub_plugins PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/qt/qt_ble_central_plugin.cpp ${CMAKE_CURRENT_LIST_DIR}/qt/qt_ble_central_plugin.h
    ${CMAKE_CURRENT_LIST_DIR}/qt/qt_ble_connection.cpp ${CMAKE_CURRENT_LIST_DIR}/qt/qt_ble_connection.h
    ${CMAKE_CURRENT_LIST_DIR}/qt/qt_ble_waits.cpp ${CMAKE_CURRENT_LIST_DIR}/qt/qt_ble_waits.h
)
# Public: the plug-in's header names Qt Bluetooth types.
target_link_libraries(quillhub_plugins PUBLIC Qt6::Bluetooth)
