# Storage and documents: file locations, the settings store, the TXT / PDF / RTF
# exports, the host channel for RTF, and opening files and links.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/utils/cache_info.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/cache_info.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_client_utils.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_client_utils.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_utils.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_utils.h
)
# cache_info.h speaks nlohmann::ordered_json, so whoever includes it needs the headers too.
target_link_libraries(App PUBLIC nlohmann_json::nlohmann_json)
