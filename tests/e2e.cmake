# The real quillhub window with a pen, driven through the accessibility bus under Xvfb
# against the bluetoothd stand-in (tests/e2e/home_with_pen.py). Its screenshots, the
# program's output and log stay in e2e-artefacts/ of the build folder after every run.
add_test(NAME e2e_home_with_pen
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/e2e/home_with_pen.py
        --quillhub $<TARGET_FILE:quillhub>
        --app $<TARGET_FILE:App>
        --artefacts ${CMAKE_BINARY_DIR}/e2e-artefacts/home_with_pen
        --lsan-suppressions ${CMAKE_CURRENT_LIST_DIR}/lsan.supp
        --timeout 100)
set_tests_properties(e2e_home_with_pen PROPERTIES
    LABELS "e2e;bluez"
    TIMEOUT 120)
