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

# The libraries found through pkg-config, each as an imported target Quenvar::<name> to link:
#   Quenvar::webp   WebP with its container and animation parts
#   Quenvar::heif   HEIF and AVIF (decoding HEVC and AV1, encoding AV1 with libaom)
#   Quenvar::jxl    JPEG XL, with its thread pool
#   Quenvar::lcms2  Little CMS colour management
#   Quenvar::raw    LibRaw (camera raws), its thread-safe library
# Natively these are Debian's shared libraries; for Windows the static ones cross-built into
# the cache (PKG_CONFIG_LIBDIR is the cache's), with all their private dependencies.
find_package(PkgConfig REQUIRED)
if(WIN32)
  set(ENV{PKG_CONFIG_LIBDIR} ${QUENVAR_WIN_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# quenvar_pkg_config_target(<name> <module>...)
function(quenvar_pkg_config_target name)
  pkg_check_modules(quenvar_${name} REQUIRED ${ARGN})
  # pkg-config's --static answers for Windows: private libraries and definitions included.
  set(found quenvar_${name}_)
  if(WIN32)
    set(found quenvar_${name}_STATIC_)
  endif()
  add_library(Quenvar::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(Quenvar::${name} INTERFACE ${${found}INCLUDE_DIRS})
  target_compile_options(Quenvar::${name} INTERFACE ${${found}CFLAGS_OTHER})
  target_link_directories(Quenvar::${name} INTERFACE ${${found}LIBRARY_DIRS})
  target_link_libraries(Quenvar::${name} INTERFACE ${${found}LIBRARIES} ${${found}LDFLAGS_OTHER})
  target_link_libraries(quenvar_codec_libs INTERFACE Quenvar::${name})
endfunction()

quenvar_pkg_config_target(heif libheif)
quenvar_pkg_config_target(webp libwebpmux libwebpdemux libwebp)
quenvar_pkg_config_target(jxl libjxl libjxl_threads)
# LibRaw before Little CMS, which it uses.
quenvar_pkg_config_target(raw libraw_r)
quenvar_pkg_config_target(lcms2 lcms2)
if(WIN32)
  target_compile_definitions(Quenvar::heif INTERFACE LIBHEIF_STATIC_BUILD)
endif()
