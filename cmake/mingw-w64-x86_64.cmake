# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which Qt's
# std::thread and std::mutex use). Chain-loaded by Qt's own toolchain file; scripts/windows
# passes both.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(GLINTROW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GLINTROW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLINTROW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GLINTROW_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${GLINTROW_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${GLINTROW_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Headers, libraries and packages from the Windows side only; build tools from this machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${GLINTROW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
