# What macOS and Windows require of a desktop program: the bundle's Info.plist with its
# localized Bluetooth reason and icon, and on Windows a version resource and icon. The icon is
# made at build time from app_icon.svg where the tools are there (rsvg-convert, iconutil on
# macOS; ImageMagick on Windows), otherwise from the PNGs rendered from it (assets/images).
# Neither platform can be built on the Linux machines this project is tested on: untested.

set(QUILLHUB_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/images/app_icon.svg)

if(APPLE)
    find_program(QUILLHUB_ICONUTIL iconutil)
    find_program(QUILLHUB_RSVG rsvg-convert)
    set(iconset ${CMAKE_CURRENT_BINARY_DIR}/quillhub.iconset)
    set(icns ${CMAKE_CURRENT_BINARY_DIR}/quillhub.icns)
    set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${iconset})
    foreach(size IN ITEMS 16 32 128 256 512)
        math(EXPR double "${size} * 2")
        foreach(pair IN ITEMS "${size}:icon_${size}x${size}.png" "${double}:icon_${size}x${size}@2x.png")
            string(REPLACE ":" ";" pair "${pair}")
            list(GET pair 0 pixels)
            list(GET pair 1 name)
            if(QUILLHUB_RSVG)
                list(APPEND commands COMMAND ${QUILLHUB_RSVG} -w ${pixels} -h ${pixels} -o ${iconset}/${name}
                    ${QUILLHUB_ICON_SVG})
            elseif(EXISTS ${PROJECT_SOURCE_DIR}/assets/images/app_icon_${pixels}.png)
                list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy
                    ${PROJECT_SOURCE_DIR}/assets/images/app_icon_${pixels}.png ${iconset}/${name})
            endif()
        endforeach()
    endforeach()
    if(QUILLHUB_ICONUTIL)
        add_custom_command(OUTPUT ${icns} ${commands}
            COMMAND ${QUILLHUB_ICONUTIL} -c icns -o ${icns} ${iconset}
            DEPENDS ${QUILLHUB_ICON_SVG} VERBATIM)
        target_sources(quillhub PRIVATE ${icns})
        set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    endif()
    foreach(language IN ITEMS en de es fr it ja)
        set(strings ${PROJECT_SOURCE_DIR}/packaging/macos/${language}.lproj/InfoPlist.strings)
        target_sources(quillhub PRIVATE ${strings})
        set_source_files_properties(${strings} PROPERTIES MACOSX_PACKAGE_LOCATION Resources/${language}.lproj)
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in ${CMAKE_CURRENT_BINARY_DIR}/Info.plist @ONLY)
    set_target_properties(quillhub PROPERTIES
        MACOSX_BUNDLE ON
        MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
        OUTPUT_NAME quillhub)
    # The engine loads App from the executable's folder, which is now inside the bundle.
    add_custom_command(TARGET quillhub POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:App> $<TARGET_FILE_DIR:quillhub>/ VERBATIM)
elseif(WIN32)
    find_program(QUILLHUB_MAGICK NAMES magick)
    set(QUILLHUB_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/quillhub.ico)
    if(QUILLHUB_MAGICK)
        add_custom_command(OUTPUT ${QUILLHUB_WINDOWS_ICON}
            COMMAND ${QUILLHUB_MAGICK} -background none ${QUILLHUB_ICON_SVG}
                -define icon:auto-resize=256,128,64,48,32,16 ${QUILLHUB_WINDOWS_ICON}
            DEPENDS ${QUILLHUB_ICON_SVG} VERBATIM)
    else()
        message(WARNING "ImageMagick (magick) not found: quillhub.exe is built without its icon")
        set(QUILLHUB_WINDOWS_ICON "")
    endif()
    set(QUILLHUB_WINDOWS_ICON_LINE "")
    if(QUILLHUB_WINDOWS_ICON)
        set(QUILLHUB_WINDOWS_ICON_LINE "IDI_ICON1 ICON \"${QUILLHUB_WINDOWS_ICON}\"")
        target_sources(quillhub PRIVATE ${QUILLHUB_WINDOWS_ICON})
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quillhub.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quillhub.rc @ONLY)
    target_sources(quillhub PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quillhub.rc)
    set_target_properties(quillhub PROPERTIES WIN32_EXECUTABLE ON)
endif()
