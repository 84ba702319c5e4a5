# Storage and documents: locations, settings, exports, the RTF channel, opening.
add_library(quillhub_storage_test_support STATIC storage_support.cpp storage_support.h)
target_link_libraries(quillhub_storage_test_support PUBLIC quillhub_test_support Qt6::Test Qt6::Widgets)
quillhub_target(quillhub_storage_test_support)

quillhub_add_test(tst_settings_store SOURCES tst_settings_store.cpp
    LIBRARIES App quillhub_storage_test_support)
quillhub_add_test(tst_documents SOURCES tst_documents.cpp
    LIBRARIES App quillhub_host quillhub_storage_test_support)
quillhub_add_test(tst_rtf_host SOURCES tst_rtf_host.cpp
    LIBRARIES quillhub_host quillhub_storage_test_support)
# The host loads App at run time: have it built.
add_dependencies(tst_documents App)
