# Cross-building the Windows program with Debian's mingw-w64 (the posix thread model, for
# std::thread and std::mutex) for the architecture that the including toolchain file names
# in CMAKE_SYSTEM_PROCESSOR and BW_MINGW. Its tests run under Wine (tests/windows/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${BW_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BW_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BW_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BW_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh)
