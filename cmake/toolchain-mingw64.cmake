# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (POSIX thread model).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZOR_MINGW_TRIPLE x86_64-w64-mingw32)
# NOTE: the -posix compilers, not the default -win32 ones: GCC 12's win32 thread model has no
# std::thread, std::mutex or std::condition_variable.
find_program(CMAKE_C_COMPILER NAMES ${ZOR_MINGW_TRIPLE}-gcc-posix ${ZOR_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZOR_MINGW_TRIPLE}-g++-posix ${ZOR_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZOR_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the cross sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
