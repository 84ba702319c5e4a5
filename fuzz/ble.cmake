# The pen's frame rules: as plain functions (Qt Core only), and as chunk
# sequences into the link controller's receiver on a real application root.
quillhub_add_fuzzer(fuzz_ble_frames
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ble_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/ble_reference.h
            ${PROJECT_SOURCE_DIR}/ui/utils/ble/ble_frames.cpp
    LIBRARIES Qt6::Core)
target_include_directories(fuzz_ble_frames PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(fuzz_ble_frames PRIVATE QUILLHUB_APP_LIBRARY)

quillhub_add_fuzzer(fuzz_ble_receiver
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ble_receiver.cpp ${CMAKE_CURRENT_LIST_DIR}/ble_reference.h
    LIBRARIES App)
target_include_directories(fuzz_ble_receiver PRIVATE ${PROJECT_SOURCE_DIR})
# clang 14 cannot emit the UndefinedBehaviorSanitizer's checks around C++20
# coroutines with debug information ("Cannot represent a difference across
# sections"), and App is full of coroutines: in fuzz builds App and this fuzzer
# run under AddressSanitizer alone. (The CI build checks App under both with GCC.)
target_compile_options(App PRIVATE -fno-sanitize=undefined)
target_compile_options(fuzz_ble_receiver PRIVATE -fno-sanitize=undefined)
