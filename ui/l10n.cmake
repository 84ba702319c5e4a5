# Localization: the accessor S with its delegate and catalogue registry, the six
# interface catalogues, and the language list the scan and voice pages offer.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/generated/l10n.cpp ${CMAKE_CURRENT_LIST_DIR}/generated/l10n.h
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_all.cpp ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_all.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/language_entry.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/language_entry.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/language_selection.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/language_selection.h
)

# Id-based catalogues: lrelease needs -idbased, or it writes nothing and qtTrId
# answers with bare ids. The .qm files land in App at :/i18n/messages_<code>.qm.
# `cmake --build <dir> --target update_translations` refreshes the .ts files
# from the //% texts of S (locations left out, so the files only change when a
# text does).
set(QUILLHUB_L10N_CATALOGUES
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_de.ts
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_en.ts
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_es.ts
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_fr.ts
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_it.ts
    ${CMAKE_CURRENT_LIST_DIR}/generated/intl/messages_ja.ts
)
qt_add_translations(App
    TS_FILES ${QUILLHUB_L10N_CATALOGUES}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/generated/l10n.cpp
    LUPDATE_OPTIONS -locations none -source-language en
    LRELEASE_OPTIONS -idbased)

qt_add_resources(App "l10n_assets"
    PREFIX "/"
    BASE ${PROJECT_SOURCE_DIR}
    FILES ${PROJECT_SOURCE_DIR}/assets/config/language.json)
