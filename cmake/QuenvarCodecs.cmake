# The codec libraries: Debian's packages natively; for the Windows build the static
# libraries scripts/build-windows-deps.sh cross-builds (found through the toolchain file's
# QUENVAR_WIN_DEPS) and Debian's static zlib for MinGW.
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(OpenJPEG CONFIG REQUIRED)

add_library(quenvar_codec_libs INTERFACE)
if(TARGET openjp2_static)
  set(quenvar_openjpeg openjp2_static)
elseif(TARGET openjp2)
  set(quenvar_openjpeg openjp2)
else()
  set(quenvar_openjpeg ${OPENJPEG_LIBRARIES})
endif()
target_include_directories(quenvar_codec_libs SYSTEM INTERFACE ${OPENJPEG_INCLUDE_DIRS})
# Static archives are listed after the libraries that use them.
target_link_libraries(quenvar_codec_libs INTERFACE TIFF::TIFF PNG::PNG JPEG::JPEG ${quenvar_openjpeg} ZLIB::ZLIB)
if(WIN32)
  target_compile_definitions(quenvar_codec_libs INTERFACE OPJ_STATIC)
endif()

# WebP (with its container and animation parts) and HEIF/AVIF through pkg-config: Debian's
# packages natively; for Windows the cross-built ones (PKG_CONFIG_LIBDIR is the cache's),
# linked statically with their private dependencies (libheif's libde265 and dav1d).
find_package(PkgConfig REQUIRED)
if(WIN32)
  set(ENV{PKG_CONFIG_LIBDIR} ${QUENVAR_WIN_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  pkg_check_modules(QUENVAR_WEBP REQUIRED libwebpmux libwebpdemux libwebp)
  pkg_check_modules(QUENVAR_HEIF REQUIRED libheif)
  target_include_directories(quenvar_codec_libs SYSTEM INTERFACE ${QUENVAR_WEBP_STATIC_INCLUDE_DIRS}
                                                                 ${QUENVAR_HEIF_STATIC_INCLUDE_DIRS})
  target_link_directories(quenvar_codec_libs INTERFACE ${QUENVAR_WEBP_STATIC_LIBRARY_DIRS}
                                                       ${QUENVAR_HEIF_STATIC_LIBRARY_DIRS})
  target_link_libraries(quenvar_codec_libs INTERFACE ${QUENVAR_HEIF_STATIC_LIBRARIES} ${QUENVAR_WEBP_STATIC_LIBRARIES})
  target_compile_definitions(quenvar_codec_libs INTERFACE LIBHEIF_STATIC_BUILD)
else()
  pkg_check_modules(QUENVAR_WEBP REQUIRED IMPORTED_TARGET libwebpmux libwebpdemux libwebp)
  pkg_check_modules(QUENVAR_HEIF REQUIRED IMPORTED_TARGET libheif)
  target_link_libraries(quenvar_codec_libs INTERFACE PkgConfig::QUENVAR_HEIF PkgConfig::QUENVAR_WEBP)
endif()
