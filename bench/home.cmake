# The home page in its window: a keystroke at a megabyte with its log line, and pen frames reaching the screen.
quillhub_add_benchmark(bench_home SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_home.cpp
    LIBRARIES App quillhub_sim_pen quillhub_test_support Qt6::Test)
