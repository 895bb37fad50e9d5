#!/usr/bin/env bash
# Cross-builds the static Windows x86_64 libraries the Windows build links: libjpeg-turbo,
# libpng, libtiff, OpenJPEG, libwebp, Little CMS, libheif with its decoders
# libde265 (HEVC) and dav1d (AV1) and its AV1 encoder libaom, libjxl with highway and
# brotli, and LibRaw (camera raw files), from Debian's source packages, and GoogleTest from /usr/src/googletest (zlib is
# Debian's libz-mingw-w64-dev). They go into a cache outside the checkout, keyed by the
# source versions, the toolchain and this script's revision; a run that finds a complete
# cache for its key reuses it, and one that finds an unfinished one goes on from the
# libraries it holds.
#
#   QUENVAR_CACHE   cache folder (default /var/cache/quenvar)
#
# Result: $QUENVAR_CACHE/win-deps-<key>, with $QUENVAR_CACHE/win-deps pointing at it
# (cmake/mingw-w64.cmake looks there). Build logs: <that folder>/logs/.
set -euo pipefail

# Raise when a change here, in cmake/mingw-w64.cmake or in cmake/mingw-w64-meson.ini
# changes what gets built.
readonly script_revision=5

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache_root=${QUENVAR_CACHE:-/var/cache/quenvar}
# Every core of the machine builds.
jobs=$(nproc)
source_packages=(libjpeg-turbo libpng1.6 tiff openjpeg2 libwebp lcms2 libde265 dav1d aom libheif
                 highway brotli jpeg-xl libraw)
toolchain_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
                    libz-mingw-w64-dev googletest nasm cmake meson ninja-build autoconf automake libtool)
deb_src_list=/etc/apt/sources.list.d/quenvar-deb-src

say() { echo "windows deps: $*"; }
fail() { echo "windows deps: $*" >&2; exit 1; }

# The machine's own Debian archive entries, as deb-src entries.
deb_src_entries() {
  local deb822=/etc/apt/sources.list.d/debian.sources one_line=/etc/apt/sources.list
  if [ -f "$deb822" ]; then
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        binary = 0; fields = ""; keep = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) { binary = ($i ~ /[ \t]deb([ \t]|$)/); keep = 0 }
          else if ($i ~ /^(URIs|Suites|Components|Signed-By):/) { fields = fields $i "\n"; keep = 1 }
          else if ($i ~ /^[ \t]/ && keep) fields = fields $i "\n"
          else keep = 0
        }
        if (binary) printf "%sTypes: deb-src\n%s", (n++ ? "\n" : ""), fields
      }' "$deb822"
  elif [ -f "$one_line" ]; then
    sed -n 's/^deb[ \t]/deb-src /p' "$one_line"
  fi
}

# Makes `apt-get source` work: adds deb-src entries for the same archive when none answer.
ensure_deb_src() {
  apt-cache showsrc --only-source "${source_packages[0]}" 2>/dev/null | grep -q '^Version:' && return 0
  local entries file
  entries=$(deb_src_entries)
  [ -n "$entries" ] || fail "no Debian archive entry in /etc/apt to add a deb-src entry for"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then file=$deb_src_list.sources; else file=$deb_src_list.list; fi
  printf '%s\n' "$entries" >"$file"
  mkdir -p "$cache_root"
  apt-get update -qq >"$cache_root/apt-update.log" 2>&1 \
    || fail "apt-get update failed after adding $file (log: $cache_root/apt-update.log)"
  apt-cache showsrc --only-source "${source_packages[0]}" 2>/dev/null | grep -q '^Version:' \
    || fail "no source packages listed even with $file"
}

# Versions of a source package the archive lists, newest first (Debian ordering).
source_versions() {
  local sorted=() version i
  while read -r version; do
    for ((i = ${#sorted[@]}; i > 0; i--)); do
      dpkg --compare-versions "${sorted[i - 1]}" ge "$version" && break
      sorted[i]=${sorted[i - 1]}
    done
    sorted[i]=$version
  done < <(apt-cache showsrc --only-source "$1" | awk '/^Version:/ { print $2 }' | sort -u)
  [ ${#sorted[@]} -gt 0 ] && printf '%s\n' "${sorted[@]}"
}

key_text() {
  local package
  echo "script revision $script_revision"
  for package in "${source_packages[@]}"; do
    echo "$package $(source_versions "$package" | head -n 1)"
  done
  x86_64-w64-mingw32-g++-posix --version | head -n 1
  dpkg-query -W -f='${Package} ${Version}\n' "${toolchain_packages[@]}"
}

# Unpacks a source package into $2 and prints what was used. Tries the listed versions
# newest first and applies Debian's patches (security fixes) with dpkg-source. Some pockets
# list a .dsc the archive does not serve; when no version unpacks, the upstream .orig
# tarball alone is used.
fetch_source() {
  local package=$1 dest=$2 log=$3 downloads=$work/downloads/$1 version orig
  mkdir -p "$downloads" "$(dirname "$dest")"
  for version in $(source_versions "$package"); do
    (cd "$downloads" && apt-get source --only-source --download-only -qq "$package=$version") >>"$log" 2>&1 || true
    if [ -f "$downloads/${package}_${version#*:}.dsc" ] \
      && dpkg-source -x "$downloads/${package}_${version#*:}.dsc" "$dest" >>"$log" 2>&1; then
      echo "$package $version with Debian's patches"
      return 0
    fi
    rm -rf "$dest"
  done
  orig=$(ls "$downloads/${package}"_*.orig.tar.* 2>/dev/null | sort -V | tail -n 1)
  [ -n "$orig" ] || return 1
  mkdir -p "$dest"
  tar -xf "$orig" -C "$dest" --strip-components=1 >>"$log" 2>&1 || return 1
  echo "$package $(basename "$orig") without Debian's patches"
}

cmake_configure() {
  local name=$1 source=$2 log=$3
  shift 3
  cmake -S "$source" -B "$work/build/$name" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" -DQUENVAR_WIN_DEPS="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
}

cmake_build() {
  local name=$1 log=$3
  cmake_configure "$@" \
    && cmake --build "$work/build/$name" -j"$jobs" >>"$log" 2>&1 \
    && cmake --install "$work/build/$name" >>"$log" 2>&1
}

meson_build() {
  local name=$1 source=$2 log=$3
  shift 3
  meson setup "$work/build/$name" "$source" --cross-file "$repo/cmake/mingw-w64-meson.ini" \
      --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=static "$@" >>"$log" 2>&1 \
    && ninja -C "$work/build/$name" -j"$jobs" >>"$log" 2>&1 \
    && ninja -C "$work/build/$name" install >>"$log" 2>&1
}

# Little CMS with its own configure script, the library alone: its Meson build marks every
# function for export from a DLL on Windows, which the programs and the extension linking
# it would then export too.
make_lcms2() {
  local name=$1 source=$2 log=$3 build=$work/build/$1
  mkdir -p "$build"
  (cd "$build" && "$source/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
      --prefix="$prefix" --enable-static --disable-shared --without-jpeg --without-tiff --without-zlib) >>"$log" 2>&1 \
    && make -C "$build/src" -j"$jobs" install >>"$log" 2>&1 \
    && make -C "$build/include" install >>"$log" 2>&1 \
    && make -C "$build" install-pkgconfigDATA >>"$log" 2>&1 \
    && rm -f "$prefix/lib/liblcms2.la"
}

# Brotli's CMake build always adds its shared libraries and command-line tool, and names
# the static archives lib<name>-static.a. Only the static archives are built; they are
# installed under the names its pkg-config files give.
make_brotli() {
  local name=$1 source=$2 log=$3 part
  cmake_configure "$@" -DBROTLI_DISABLE_TESTS=ON \
    && cmake --build "$work/build/$name" -j"$jobs" --target brotlicommon-static brotlidec-static brotlienc-static \
         >>"$log" 2>&1 \
    && for part in common dec enc; do
         install -D -m644 "$work/build/$name/libbrotli$part-static.a" "$prefix/lib/libbrotli$part.a" \
           && install -D -m644 "$work/build/$name/libbrotli$part.pc" "$prefix/lib/pkgconfig/libbrotli$part.pc" \
           || return 1
       done \
    && mkdir -p "$prefix/include" && cp -R "$source/c/include/brotli" "$prefix/include/"
}

# LibRaw with its own configure script, its thread-safe library (libraw_r) alone: each
# LibRaw object keeps its decoder state to itself there, unlike the objects of
# Makefile.mingw's build. With libjpeg (lossy DNG), zlib (deflate DNG; the toolchain's,
# which has no pkg-config file here) and Little CMS, without OpenMP and JasPer; as a static
# library whose functions are not marked for export from a DLL (LIBRAW_NODLL, which its
# users need as well). Its pkg-config file then names libjpeg, zlib and Winsock, which the
# static library needs.
make_libraw() {
  local name=$1 source=$2 log=$3 build=$work/build/$1
  mkdir -p "$build"
  # The source package carries configure.ac but no configure script.
  (cd "$source" && autoreconf -fi) >>"$log" 2>&1 \
    && (cd "$build" && "$source/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
      CXX=x86_64-w64-mingw32-g++-posix CPPFLAGS="-I$prefix/include -DLIBRAW_NODLL" LDFLAGS="-L$prefix/lib" \
      ZLIB_CFLAGS=-I/usr/x86_64-w64-mingw32/include ZLIB_LIBS=-lz --prefix="$prefix" --enable-static \
      --disable-shared --disable-openmp --disable-jasper --enable-jpeg --enable-zlib --enable-lcms \
      --disable-examples) >>"$log" 2>&1 \
    && grep '^CPPFLAGS =' "$build/Makefile" | grep -q -- '-DUSE_JPEG .*-DUSE_ZLIB.*-DUSE_LCMS2' \
    && make -C "$build" -j"$jobs" lib/libraw_r.la >>"$log" 2>&1 \
    && make -C "$build" install-libLTLIBRARIES install-nobase_includeHEADERS install-pkgconfigDATA \
         lib_LTLIBRARIES=lib/libraw_r.la pkgconfig_DATA=libraw_r.pc >>"$log" 2>&1 \
    && sed -i -e 's/^Requires: .*/Requires: lcms2/' -e 's/^Libs: .*/&\nLibs.private: -ljpeg -lz -lws2_32/' \
         -e 's/^Cflags: .*/& -DLIBRAW_NODLL/' "$prefix/lib/pkgconfig/libraw_r.pc" \
    && rm -f "$prefix/lib/libraw_r.la"
}

# Builds a source package with the step named first: cmake_build, meson_build,
# make_lcms2, make_brotli or make_libraw. A package an earlier, interrupted run for the same key finished
# is kept (its stamp is in $prefix/built).
build_source_package() {
  local how=$1 package=$2 log=$logs/$2.log stamp=$prefix/built/$2 used
  shift 2
  if [ -f "$stamp" ]; then
    say "keeping $(cat "$stamp") from an earlier run"
    return 0
  fi
  rm -rf "$work/src/$package" "$work/build/$package"
  used=$(fetch_source "$package" "$work/src/$package" "$log") \
    || fail "downloading the source of $package failed (log: $log)"
  say "building $used"
  "$how" "$package" "$work/src/$package" "$log" "$@" || fail "building $package failed (log: $log)"
  echo "$used" >>"$prefix/sources.txt"
  mkdir -p "$prefix/built"
  echo "$used" >"$stamp"
}

# libtiff drops a codec without a word when it misses its library: check the result.
check_tiff_codecs() {
  local feature
  for feature in JPEG_SUPPORT ZIP_SUPPORT LZW_SUPPORT CCITT_SUPPORT; do
    grep -q "^#define $feature 1" "$prefix/include/tiffconf.h" \
      || fail "building tiff failed: built without $feature (log: $logs/tiff.log)"
  done
}

# libheif, too, leaves out a codec it cannot find: check that its two decoders and its
# encoder are built in.
check_heif_codecs() {
  local library
  for library in libde265 dav1d aom; do
    grep -q "^Requires.private:.*$library" "$prefix/lib/pkgconfig/libheif.pc" \
      || fail "building libheif failed: built without $library (log: $logs/libheif.log)"
  done
}

point_current_link_at() {
  ln -sfn "$(basename "$1")" "$cache_root/win-deps.new"
  mv -Tf "$cache_root/win-deps.new" "$cache_root/win-deps"
}

ensure_deb_src
mkdir -p "$cache_root" || fail "cannot create the cache folder $cache_root"
key_description=$(key_text)
key=$(printf '%s\n' "$key_description" | sha256sum | cut -c1-16)
prefix=$cache_root/win-deps-$key
work=$prefix.work
logs=$prefix/logs

exec 9>"$prefix.lock"
flock -n 9 || { say "waiting for another build of $prefix"; flock 9; }

if [ -f "$prefix/.complete" ]; then
  point_current_link_at "$prefix"
  say "reusing $prefix"
  exit 0
fi

started=$SECONDS
# pkg-config sees only the libraries built here, never the machine's own.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
mkdir -p "$logs" "$work"
printf '%s\n' "$key_description" >"$prefix/key.txt"
say "building into $prefix (logs in $logs)"

build_source_package cmake_build libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
build_source_package cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
# After libjpeg and zlib, which it must find.
build_source_package cmake_build tiff -Djpeg=ON -Dzlib=ON -Dlzw=ON -Dccitt=ON -Djbig=OFF -Dlerc=OFF -Dlzma=OFF \
  -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Djpeg12=OFF -Dcxx=OFF \
  -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF
check_tiff_codecs
build_source_package cmake_build openjpeg2 -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF
build_source_package cmake_build libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
  -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
build_source_package make_lcms2 lcms2
build_source_package cmake_build libde265 -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
build_source_package meson_build dav1d -Denable_tools=false -Denable_tests=false -Denable_examples=false \
  -Denable_docs=false
# The AV1 encoder alone: dav1d decodes.
build_source_package cmake_build aom -DCONFIG_AV1_DECODER=0 -DENABLE_NASM=ON -DENABLE_DOCS=OFF -DENABLE_EXAMPLES=OFF \
  -DENABLE_TESTS=OFF -DENABLE_TESTDATA=OFF -DENABLE_TOOLS=OFF -DCONFIG_LIBYUV=0 -DCONFIG_WEBM_IO=0
# After its two decoders and its encoder, built into it; every other encoder and optional library off.
build_source_package cmake_build libheif -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D=ON \
  -DWITH_DAV1D_PLUGIN=OFF -DWITH_X265=OFF -DWITH_AOM_ENCODER=ON -DWITH_AOM_ENCODER_PLUGIN=OFF \
  -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF \
  -DWITH_RAV1E=OFF -DWITH_EXAMPLES=OFF -DENABLE_PLUGIN_LOADING=OFF -DWITH_DEFLATE_HEADER_COMPRESSION=OFF \
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
check_heif_codecs
build_source_package cmake_build highway -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_TESTS=OFF \
  -DBUILD_TESTING=OFF
build_source_package make_brotli brotli
# After highway, brotli and Little CMS, which it must use (its bundled copies are not in
# Debian's source); with JPEG reconstruction, without its tools, extras and other options.
build_source_package cmake_build jpeg-xl -DBUILD_TESTING=OFF -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DOXYGEN=OFF \
  -DJPEGXL_ENABLE_MANPAGES=OFF -DJPEGXL_ENABLE_BENCHMARK=OFF -DJPEGXL_ENABLE_EXAMPLES=OFF -DJPEGXL_ENABLE_JNI=OFF \
  -DJPEGXL_ENABLE_SJPEG=OFF -DJPEGXL_ENABLE_OPENEXR=OFF -DJPEGXL_ENABLE_SKCMS=OFF -DJPEGXL_ENABLE_TCMALLOC=OFF \
  -DJPEGXL_ENABLE_FUZZERS=OFF -DJPEGXL_ENABLE_PLUGINS=OFF -DJPEGXL_ENABLE_TRANSCODE_JPEG=ON \
  -DJPEGXL_FORCE_SYSTEM_BROTLI=ON -DJPEGXL_FORCE_SYSTEM_HWY=ON -DJPEGXL_FORCE_SYSTEM_LCMS2=ON

# After libjpeg-turbo and Little CMS; zlib is the toolchain's.
build_source_package make_libraw libraw

say "building googletest"
cmake_build googletest /usr/src/googletest "$logs/googletest.log" -DBUILD_GMOCK=ON \
  || fail "building googletest failed (log: $logs/googletest.log)"

rm -rf "$work"
touch "$prefix/.complete"
point_current_link_at "$prefix"
say "built $prefix in $((SECONDS - started)) s"
