# Localization: message catalogues, lookup and live language switch; the language catalogue.
quillhub_add_test(tst_l10n SOURCES tst_l10n.cpp LIBRARIES App)
# The catalogues are read as translators edit them, not only as compiled into App.
target_compile_definitions(tst_l10n PRIVATE QUILLHUB_L10N_TS_DIR="${PROJECT_SOURCE_DIR}/ui/generated/intl")

quillhub_add_test(tst_language_catalogue SOURCES tst_language_catalogue.cpp
    LIBRARIES App nlohmann_json::nlohmann_json)
