# The 32-bit Windows program (build-windows32), as the original was.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(BW_MINGW i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
