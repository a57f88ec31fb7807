# A Windows build made on Linux runs its test programs under Wine: every executable made from
# here on gets tests/windows/wine_run.sh as its emulator, with the folders of the DLLs it loads
# (Qt's own folder; Qt finds its plugins from there). ctest then needs the Wine prefix and
# display of tests/windows/wine_session.sh.
get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin ${qt_core} DIRECTORY)
set(wine_dll_folders ${qt_bin})
if(MINGW)
    include(${PROJECT_SOURCE_DIR}/cmake/MinGWRuntime.cmake)
    glintrow_mingw_runtime(mingw_runtime)
    foreach(dll IN LISTS mingw_runtime)
        get_filename_component(folder ${dll} DIRECTORY)
        list(APPEND wine_dll_folders ${folder})
    endforeach()
endif()
list(REMOVE_DUPLICATES wine_dll_folders)
string(REPLACE ";" ":" wine_dll_folders "${wine_dll_folders}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${wine_dll_folders})
