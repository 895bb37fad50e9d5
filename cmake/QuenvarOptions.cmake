# Compiler switches shared by every target of the project.
option(QUENVAR_BUILD_BENCH "Build the Google Benchmark programs in bench/" OFF)
option(QUENVAR_FUZZ "Build the libFuzzer targets (clang only)" OFF)

# Our own code builds warning-free; third-party headers come in as system headers.
add_library(quenvar_options INTERFACE)
target_compile_options(quenvar_options INTERFACE -Wall -Wextra)
if(WIN32)
  # Wide Win32 calls everywhere; no min/max macros from <windows.h>.
  target_compile_definitions(quenvar_options INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                             _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Static runtime so the binaries run on a machine without MinGW's DLLs.
  target_link_options(quenvar_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
target_include_directories(quenvar_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
