# The installed layout (cmake --install, and the .deb made from it):
#   bin/quillhub
#   lib/quillhub/       App, the runtime and the plug-in libraries (found through a relative RPATH)
#   share/applications/ the launcher, share/metainfo/ the AppStream file, share/icons/hicolor/ the icons,
#   share/man/man1/ the manual page, share/doc/quillhub/ copyright, changelog and the fonts' licences
# The program tells this layout from a build tree by the layout itself (runtime/install_layout.h).

set(QUILLHUB_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)

set(QUILLHUB_LIBRARIES App quillhub_runtime quillhub_plugin_api quillhub_plugins quillhub_sim_pen
    quillhub_typing_plugins)
if(TARGET quillhub_speechd_plugin)
    list(APPEND QUILLHUB_LIBRARIES quillhub_speechd_plugin)
endif()

set_target_properties(quillhub PROPERTIES INSTALL_RPATH "$ORIGIN/${QUILLHUB_INSTALL_APP_DIR}")
set_target_properties(${QUILLHUB_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS quillhub RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT quillhub)
# Shared libraries are read, not run: no execute bits (Debian policy).
install(TARGETS ${QUILLHUB_LIBRARIES}
    LIBRARY DESTINATION ${QUILLHUB_INSTALL_PKGLIBDIR} COMPONENT quillhub
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    RUNTIME DESTINATION ${QUILLHUB_INSTALL_PKGLIBDIR} COMPONENT quillhub)

install(FILES ${QUILLHUB_PACKAGING_DIR}/${QUILLHUB_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT quillhub)
configure_file(${QUILLHUB_PACKAGING_DIR}/${QUILLHUB_APP_ID}.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/packaging/${QUILLHUB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${QUILLHUB_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT quillhub)

# The icon's drawing and the PNGs rendered from it (assets/images/src/render.sh) in the hicolor sizes.
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/images/app_icon_${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${QUILLHUB_APP_ID}.png COMPONENT quillhub)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/images/app_icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${QUILLHUB_APP_ID}.svg COMPONENT quillhub)

# The manual page, compressed as the manual reader expects.
execute_process(COMMAND gzip -n -9 -c ${QUILLHUB_PACKAGING_DIR}/quillhub.1
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/quillhub.1.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quillhub.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT quillhub)

# The fonts' licences travel with the fonts packed into App.
install(FILES
        ${PROJECT_SOURCE_DIR}/assets/font/README.md
        ${PROJECT_SOURCE_DIR}/assets/font/LICENSE-Apache-2.0.txt
        ${PROJECT_SOURCE_DIR}/assets/font/Roboto-Black.copyright.txt
        ${PROJECT_SOURCE_DIR}/assets/font/NanumGothic.copyright.txt
        ${PROJECT_SOURCE_DIR}/assets/font/DroidSansFallbackFull.copyright.txt
        ${PROJECT_SOURCE_DIR}/assets/font/Symbola_hint.copyright.txt
        ${PROJECT_SOURCE_DIR}/assets/font/OpenDyslexic-Regular.copyright.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/fonts COMPONENT quillhub)
