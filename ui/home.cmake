# The reader's home: the launch screen, the home page with its language rows and
# actions, and the export bar.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/page/control_names.cpp ${CMAKE_CURRENT_LIST_DIR}/page/control_names.h
    ${CMAKE_CURRENT_LIST_DIR}/page/home_bottom_nav_widget.cpp ${CMAKE_CURRENT_LIST_DIR}/page/home_bottom_nav_widget.h
    ${CMAKE_CURRENT_LIST_DIR}/page/home_page.cpp ${CMAKE_CURRENT_LIST_DIR}/page/home_page.h
    ${CMAKE_CURRENT_LIST_DIR}/page/my_home_page.cpp ${CMAKE_CURRENT_LIST_DIR}/page/my_home_page.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets/home_language_row.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/home_language_row.h
)
