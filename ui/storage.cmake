# Storage and documents: file locations, the settings store, the TXT / PDF / RTF
# exports, the host channel for RTF, and opening files and links.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/utils/app_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/app_settings.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/cache_info.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/cache_info.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/channel_utils.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/channel_utils.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/pdf_export.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/pdf_export.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_client_utils.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_client_utils.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_utils.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/shared_pre_utils.h
)
# cache_info.h speaks nlohmann::ordered_json, so whoever includes it needs the headers too.
target_link_libraries(App PUBLIC nlohmann_json::nlohmann_json)

# The PDF fonts and the agreement documents, read as :/assets/...
qt_add_resources(App "storage_assets"
    PREFIX "/"
    BASE ${PROJECT_SOURCE_DIR}
    BIG_RESOURCES
    FILES
        ${PROJECT_SOURCE_DIR}/assets/font/Roboto-Black.ttf
        ${PROJECT_SOURCE_DIR}/assets/font/NanumGothic.ttf
        ${PROJECT_SOURCE_DIR}/assets/font/DroidSansFallbackFull.ttf
        ${PROJECT_SOURCE_DIR}/assets/agreement/privacy_agreement.pdf
        ${PROJECT_SOURCE_DIR}/assets/agreement/user_agreement.pdf
)
