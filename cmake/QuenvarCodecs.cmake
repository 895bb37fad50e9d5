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
