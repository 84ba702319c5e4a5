# The home page's text area: editing, selection, appends, wrapping, clipboard, menu, input methods, accessibility.
quillhub_add_test(tst_home_textarea SOURCES tst_home_textarea.cpp LIBRARIES App)
