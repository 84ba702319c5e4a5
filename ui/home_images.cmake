# Pictures of the launch screen, the home page and its export bar, and the application icon,
# at :/assets/images/. Each PNG has an @2x sibling that QIcon and QPixmap pick on high-density
# screens; ic_box_played0_0.gif is the read button while reading (an animation for QMovie).
# Their drawings are the SVG sources in assets/images/src/ (app_icon.svg beside the PNGs);
# assets/images/src/render.sh makes every file listed here from them.
set(QUILLHUB_HOME_IMAGES)
foreach(name IN ITEMS
        ic_logo_windows ic_more_n bg_go ic_box_played0_0 ic_box_copy_n audio-set ic_box_delete_n
        ic_list_txt_n ic_list_word_n ic_list_pdf_n)
    list(APPEND QUILLHUB_HOME_IMAGES assets/images/${name}.png assets/images/${name}@2x.png)
endforeach()
list(APPEND QUILLHUB_HOME_IMAGES assets/images/ic_box_played0_0.gif assets/images/ic_box_played0_0@2x.gif)
foreach(size IN ITEMS 16 32 48 64 128 256)
    list(APPEND QUILLHUB_HOME_IMAGES assets/images/app_icon_${size}.png)
endforeach()
list(TRANSFORM QUILLHUB_HOME_IMAGES PREPEND ${PROJECT_SOURCE_DIR}/)
qt_add_resources(App "home_images"
    PREFIX "/"
    BASE ${PROJECT_SOURCE_DIR}
    FILES ${QUILLHUB_HOME_IMAGES})
