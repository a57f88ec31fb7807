# Desktop integration, the Windows resources and the packages. Included from the top-level
# CMakeLists.txt after the executable and its install rules exist.

include(GNUInstallDirs)

set(GLINTROW_APP_ID example.glintrow.Glintrow)

if(WIN32)
    set(glintrow_docdir doc)
else()
    set(glintrow_docdir ${CMAKE_INSTALL_DOCDIR})
endif()

# The optional pointer, skin and splash files are read beside the executable, so nothing is
# installed there; the sample skin travels with the documentation for the user to copy.
if(UNIX AND NOT APPLE)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${GLINTROW_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${GLINTROW_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # Debian's place for the licence; the full GPL text is the system's own copy.
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${glintrow_docdir})

    # The pointer helpers of Wayland desktops: the KWin script the program loads itself, and the
    # GNOME Shell extensions (one per form of extension) in the system's extension folder.
    set(GLINTROW_KWIN_SCRIPT ${PROJECT_SOURCE_DIR}/helpers/kwin/glintrow-pointer.js)
    install(FILES ${GLINTROW_KWIN_SCRIPT} DESTINATION ${CMAKE_INSTALL_DATADIR}/glintrow/kwin)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/helpers/gnome-shell/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
    # A program run from the build tree finds the script beside itself.
    configure_file(${GLINTROW_KWIN_SCRIPT}
                   ${PROJECT_BINARY_DIR}/share/glintrow/kwin/glintrow-pointer.js COPYONLY)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/skin.md DESTINATION ${glintrow_docdir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/skin/x
        DESTINATION ${glintrow_docdir}/examples/skin)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/windows/Windows.cmake)
endif()

set(CPACK_PACKAGE_NAME glintrow)
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reading aid: a coloured line beside the mouse pointer")
# Debian shows the description as written, so its lines stay within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Glintrow keeps a thin coloured line above all windows beside the mouse
pointer, so you keep your place while reading text on screen line by line.
A small settings window sets the line's length, thickness, colour and side;
every change is kept for the next start.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://glintrow.example/)
set(CPACK_PACKAGE_CONTACT "Quillmark <support@glintrow.example>")
set(CPACK_STRIP_FILES ON)

set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
    # The installer and a ZIP of the same program folder; both unpack without a /usr.
    set(CPACK_GENERATOR NSIS ZIP)
    include(${CMAKE_CURRENT_LIST_DIR}/windows/Installer.cmake)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the executable links come from dpkg-shlibdeps; Qt loads its X11 platform
# plugin at run time, which no link reveals.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# "Arial" in the settings window resolves to a face of the same metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

include(CPack)
