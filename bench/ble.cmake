# The pen's receive path, notification to shared text, at an empty and a 1 MB text.
quillhub_add_benchmark(bench_ble_receive SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_ble_receive.cpp
    LIBRARIES App quillhub_sim_pen quillhub_test_support)
