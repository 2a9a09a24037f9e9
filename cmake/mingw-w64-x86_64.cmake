# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model,
# so std::thread and friends work). Give the Qt for MinGW with
# -DCMAKE_PREFIX_PATH=<qt folder>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LOCATOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LOCATOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LOCATOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LOCATOR_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the MinGW sysroot and the Qt
# folder; programs (moc, uic, rcc) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LOCATOR_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the Windows test programs under Wine (scripts/test-windows.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test-run.sh)
