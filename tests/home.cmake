# The reader's home: launch screen, home page and export bar, with the simulated pen and the host's RTF writer.
quillhub_add_test(tst_home_page SOURCES tst_home_page.cpp ble_test_support.h
    LIBRARIES App quillhub_host quillhub_sim_pen quillhub_storage_test_support)
add_dependencies(tst_home_page App)
