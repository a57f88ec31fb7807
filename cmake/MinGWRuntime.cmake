# glintrow_mingw_runtime(VAR): the MinGW runtime DLLs every program of a MinGW build needs on
# Windows (the C++ library, the unwinder, the threads), as full paths, found by the compiler.
function(glintrow_mingw_runtime var)
    set(files)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(found "${found}" REALPATH)
        if(NOT EXISTS "${found}" OR IS_DIRECTORY "${found}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} doesn't know where ${dll} is")
        endif()
        list(APPEND files ${found})
    endforeach()
    set(${var} ${files} PARENT_SCOPE)
endfunction()
