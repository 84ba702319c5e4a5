# The home page's text area: a plain-text view of the shared text controller that lays out
# line-sized pieces only, so a megabyte in one paragraph types and appends as fast as a short text.
target_sources(App PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/widgets/line_breaker.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/line_breaker.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets/line_layout_cache.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/line_layout_cache.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets/scanned_text_area.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/scanned_text_area.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets/scanned_text_area_accessible.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/scanned_text_area_accessible.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets/text_line_index.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/text_line_index.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets/text_undo_stack.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/text_undo_stack.h
)
