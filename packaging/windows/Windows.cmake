# The Windows program folder and its installers. Included from Packaging.cmake on Windows.
#
# The install folder is the program folder: glintrow.exe with the Qt libraries, only the Qt
# plugins the program loads, and the compiler's runtime beside it. A cross-built Qt 6.4 has no
# deployment tool, so every file is named here.

set_target_properties(glintrow PROPERTIES WIN32_EXECUTABLE ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${PROJECT_BINARY_DIR}/version.rc @ONLY)
target_sources(glintrow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../glintrow.rc
                                ${PROJECT_BINARY_DIR}/version.rc)

set(glintrow_runtime_files) # installed paths, for the strip below
function(glintrow_install_runtime destination)
    foreach(file IN LISTS ARGN)
        install(FILES ${file} DESTINATION ${destination})
        get_filename_component(name ${file} NAME)
        list(APPEND glintrow_runtime_files ${destination}/${name})
    endforeach()
    set(glintrow_runtime_files ${glintrow_runtime_files} PARENT_SCOPE)
endfunction()

foreach(module Core Gui Widgets Network)
    get_target_property(location Qt6::${module} IMPORTED_LOCATION_RELEASE)
    glintrow_install_runtime(. ${location})
endforeach()
# The window system, the native look, and the picture formats of splash pictures and pointer
# files beyond PNG and BMP, which Qt reads itself.
foreach(plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin
               imageformats:QICOPlugin imageformats:QJpegPlugin imageformats:QGifPlugin)
    string(REPLACE ":" ";" plugin ${plugin})
    list(GET plugin 0 folder)
    list(GET plugin 1 target)
    get_target_property(location Qt6::${target} IMPORTED_LOCATION_RELEASE)
    glintrow_install_runtime(${folder} ${location})
endforeach()

# MinGW's C++ runtime, its unwinder and its threads; a Windows machine has none of them.
if(MINGW)
    include(${PROJECT_SOURCE_DIR}/cmake/MinGWRuntime.cmake)
    glintrow_mingw_runtime(mingw_runtime)
    glintrow_install_runtime(. ${mingw_runtime})
endif()

# The libraries come with their debugging data; an install with stripping (the packages) leaves
# it out, as it does for glintrow.exe.
if(CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(file ${glintrow_runtime_files})
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                                COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/THIRD-PARTY.txt DESTINATION .)
