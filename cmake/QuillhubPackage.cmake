# The Debian package: `cmake --preset release && cmake --build --preset release --target package`
# (README, "Build the Debian package"). Library dependencies come from dpkg-shlibdeps; what the
# program needs at run time without linking it is named below, each with its reason.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillhub")
set(CPACK_PACKAGE_VENDOR "ORBIWand")
set(CPACK_PACKAGE_CONTACT "ORBIWand <support@orbiwand.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion of the ORBIWand scanning pen")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.orbiwand.com/")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The summary above is the synopsis; CPack indents these lines and marks the empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quillhub finds the ORBIWand, a handheld Bluetooth LE pen that scans printed
lines, connects to it and gathers every scanned line into an editable text
area. It reads the text aloud, tells the pen which language it scans and
exports the text as plain text, RTF or an A4 PDF.

The interface speaks English, German, Spanish, French, Italian and Japanese.
Without a pen, quillhub --simulated-pen shows it working with a simulated one.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries live in a private folder: shlibdeps must find them there, not ask for a package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
# Needed at run time but not linked:
#  - bluez: the Bluetooth service Qt Bluetooth talks to over D-Bus; without it no pen is ever found.
# (The X11 window plug-in and the GIF reader come with libqt6gui6, which shlibdeps finds.)
# CPack adds an ldconfig call to postinst/postrm for any library under /usr/lib, ours in
# /usr/lib/quillhub included; lintian warns about it (maintscript-calls-ldconfig), harmlessly.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bluez")
# Recommended: reading aloud and translations work without them, but less well.
#  - speech-dispatcher + speech-dispatcher-espeak-ng: the synthesizer service and a voice module;
#    without them the read button reports that no voice is available.
#  - qt6-speech-speechd-plugin: the Qt TextToSpeech engine used with QUILLHUB_TTS=qt.
#  - qt6-translations-l10n: Qt's own dialogs and context menus in the interface language.
#  - xdg-utils: xdg-open, through which exported files and the website are opened.
#  - xdg-desktop-portal: typing into other windows on GNOME and KDE under Wayland (its RemoteDesktop
#    session); X11 (libxtst6) and wlroots compositors (libwayland-client0) need nothing beyond the
#    libraries shlibdeps finds.
#  - hunspell-*: the dictionaries spelling is checked with in the scan language; without one the
#    text is not marked, and the program says which package brings it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "speech-dispatcher, speech-dispatcher-espeak-ng, qt6-speech-speechd-plugin, qt6-translations-l10n, xdg-utils, xdg-desktop-portal, hunspell-en-us, hunspell-de-de, hunspell-fr, hunspell-es, hunspell-it")

# Debian's own files in /usr/share/doc/quillhub: copyright and changelog.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/packaging/changelog
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT quillhub)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
