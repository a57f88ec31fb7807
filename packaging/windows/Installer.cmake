# CPack's settings for the Windows installer (NSIS) and the ZIP. Included from Packaging.cmake.
#
# The installer is our own NSIS.template.in beside this file: an install for the current user
# into %LOCALAPPDATA%\Programs\Glintrow that needs no administrator rights, with the licence
# page, a Start-menu entry and an uninstaller that Windows lists under the installed apps.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CPACK_PACKAGE_INSTALL_DIRECTORY Glintrow)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Glintrow)
set(CPACK_NSIS_PACKAGE_NAME Glintrow)
set(CPACK_NSIS_DISPLAY_NAME Glintrow)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_LIST_DIR}/../glintrow.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_LIST_DIR}/../glintrow.ico)
set(CPACK_NSIS_URL_INFO_ABOUT ${CPACK_PACKAGE_HOMEPAGE_URL})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

set(CPACK_PACKAGE_FILE_NAME glintrow-${PROJECT_VERSION}-windows-x64)
