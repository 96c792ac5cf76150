set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The posix thread model: its C++ library has std::mutex and friends, which
# GoogleTest needs for the Windows tests.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes into each
# DLL and program: a host loads ZEPHWMF.DLL without those DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# With Wine installed, ctest runs the Windows test programs through it.
find_program(ZEPH_WINE wine)
if(ZEPH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEPH_WINE})
endif()
