# The cache.txt reader and the host's RTF writer, fuzzed as plain functions: they
# need only Qt Core (and nlohmann), not the widgets or the coroutine machinery.
quillhub_add_fuzzer(fuzz_cache_info
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cache_info.cpp ${PROJECT_SOURCE_DIR}/ui/utils/cache_info.cpp
    LIBRARIES Qt6::Core nlohmann_json::nlohmann_json)
target_include_directories(fuzz_cache_info PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(fuzz_cache_info PRIVATE QUILLHUB_APP_LIBRARY)

quillhub_add_fuzzer(fuzz_rtf_writer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_rtf_writer.cpp ${PROJECT_SOURCE_DIR}/host/rtf_writer.cpp
    LIBRARIES Qt6::Core)
target_include_directories(fuzz_rtf_writer PRIVATE ${PROJECT_SOURCE_DIR})
