# The home page's text area: a keystroke and a pen frame at a megabyte against an empty text.
quillhub_add_benchmark(bench_home_textarea SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_home_textarea.cpp
    LIBRARIES App Qt6::Test)
