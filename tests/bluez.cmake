# The BLE central on Qt Bluetooth, end to end against a bluetoothd stand-in on a
# private D-Bus. The stand-in's driver is a library of its own so that other
# end-to-end tests (the whole window with a pen) can start and script it too.
find_package(Qt6 REQUIRED COMPONENTS Bluetooth DBus)

add_library(quillhub_bluez_stand_in STATIC bluez/bluez_stand_in.cpp bluez/bluez_stand_in.h)
target_include_directories(quillhub_bluez_stand_in PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(quillhub_bluez_stand_in
    PRIVATE QUILLHUB_BLUEZ_STAND_IN_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/bluez/fake_bluetoothd.py")
target_link_libraries(quillhub_bluez_stand_in PUBLIC Qt6::Core Qt6::DBus)
quillhub_target(quillhub_bluez_stand_in)

# A plug-in test: it needs neither App nor the fakes of tests/support, so it is
# set up like quillhub_add_test without them.
add_executable(tst_qt_ble_central tst_qt_ble_central.cpp)
target_link_libraries(tst_qt_ble_central PRIVATE quillhub_plugins quillhub_bluez_stand_in Qt6::Bluetooth Qt6::Test)
quillhub_target(tst_qt_ble_central)
add_test(NAME tst_qt_ble_central COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_isolated.sh $<TARGET_FILE:tst_qt_ble_central>)
set_tests_properties(tst_qt_ble_central PROPERTIES LABELS bluez)
