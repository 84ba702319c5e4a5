# Scanner link: frames, the link controller through the simulated pen, and the connection page.
quillhub_add_test(tst_frames SOURCES tst_frames.cpp ble_test_support.h LIBRARIES App quillhub_sim_pen)
quillhub_add_test(tst_ble_link SOURCES tst_ble_link.cpp ble_test_support.h LIBRARIES App quillhub_sim_pen)
quillhub_add_test(tst_ble_scan_page SOURCES tst_ble_scan_page.cpp ble_test_support.h LIBRARIES App quillhub_sim_pen)
