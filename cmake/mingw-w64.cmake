# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUENVAR_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QUENVAR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENVAR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENVAR_MINGW_PREFIX}-windres)

# The cross-built codec libraries and GoogleTest live in a cache outside the checkout,
# filled by scripts/build-windows-deps.sh. QUENVAR_WIN_DEPS (cache variable or environment)
# names it; by default it is the "win-deps" link the script keeps pointing at the current
# build, under $QUENVAR_CACHE or /var/cache/quenvar.
if(NOT QUENVAR_WIN_DEPS)
  if(DEFINED ENV{QUENVAR_WIN_DEPS})
    set(QUENVAR_WIN_DEPS $ENV{QUENVAR_WIN_DEPS})
  elseif(DEFINED ENV{QUENVAR_CACHE})
    set(QUENVAR_WIN_DEPS $ENV{QUENVAR_CACHE}/win-deps)
  else()
    set(QUENVAR_WIN_DEPS /var/cache/quenvar/win-deps)
  endif()
endif()
set(QUENVAR_WIN_DEPS ${QUENVAR_WIN_DEPS} CACHE PATH "Cross-built Windows libraries (scripts/build-windows-deps.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENVAR_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH ${QUENVAR_WIN_DEPS} /usr/${QUENVAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything links statically: the programs and the extension need no MinGW DLL at run time.
# Debian's zlib for MinGW ships both libz.a and an import library; take the archive.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run through Wine.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
