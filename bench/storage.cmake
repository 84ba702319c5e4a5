# Storage: PDF export against LibreOffice, RTF of 1 MB, settings get and set.
quillhub_add_benchmark(bench_storage
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_storage.cpp ${PROJECT_SOURCE_DIR}/host/rtf_writer.cpp
    LIBRARIES App quillhub_test_support)
target_include_directories(bench_storage PRIVATE ${PROJECT_SOURCE_DIR})
