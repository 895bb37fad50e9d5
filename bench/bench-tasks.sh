# Sourced by the benchmark scripts: makes the corpus (24 photo-like JPEGs of 3000x2000
# and 24 PNGs of 1600x1200, fixed seed; kept in build/bench-corpus and made again only
# when missing), and holds the tasks that every tool is asked to do. Expects to run from
# the checkout's root with `build` set to the build folder.

source bench/bench-tools.sh

corpus=build/bench-corpus
if [ ! -f "$corpus/complete" ]; then
  echo "generating the corpus in $corpus"
  rm -rf "$corpus"
  "$samples" "$corpus/jpg" 24 3000x2000 jpg photo 11
  "$samples" "$corpus/png" 24 1600x1200 png photo 12
  touch "$corpus/complete"
fi

# The same result asked of every tool: format, size and colours as close as the tools
# allow (ImageMagick keeps its own resize filter, Lanczos, and its own quantizer; libvips
# its own resize and thumbnail, which shrinks while it decodes, and its own quantizer).
# Per task: name, corpus folder, quenvar options, mogrify options, and the libvips
# command for one file, with IN and OUT (the output's path without extension).
declare -a names quenvar_args magick_args vips_commands sources
add_task() { names+=("$1"); sources+=("$2"); quenvar_args+=("$3"); magick_args+=("$4"); vips_commands+=("$5"); }
# PNG: quenvar keeps the smaller of its deflate codings; -quality 95 asks ImageMagick for
# zlib level 9 (its default, 75, is level 7), the last row shows the default.
add_task "JPEG to PNG"              jpg "-f png"                   "-format png -quality 95" \
  "copy IN OUT.png[compression=9,filter=all]"
add_task "JPEG to JPEG at 50%"      jpg "-f jpg --resize 50%"      "-format jpg -quality 90 -resize 50%" \
  "resize IN OUT.jpg[Q=90] 0.5"
add_task "JPEG to 8-bit GIF at 50%" jpg "-f gif -d 8 --resize 50%" "-format gif -resize 50% +dither -colors 256" \
  "resize IN OUT.gif[dither=0] 0.5"
add_task "PNG to TIFF"              png "-f tif"                   "-format tif -compress JPEG -quality 90" \
  "copy IN OUT.tif[compression=jpeg,Q=90]"
add_task "JPEG best fit 640x640"    jpg "--resize 640x640"         "-format jpg -quality 90 -resize 640x640" \
  "thumbnail IN OUT.jpg[Q=90] 640 --height 640"
add_task "JPEG to PNG (IM level 7)" jpg "-f png"                   "-format png" \
  "copy IN OUT.png"

# vips_each FOLDER OUTPUT_FOLDER COMMAND: runs the libvips command for every file of the
# folder, one process after the other, each with libvips's own threads.
vips_each() {
  local file base command
  for file in "$1"/*; do
    base=$(basename "${file%.*}")
    command=${3//IN/$file}
    # shellcheck disable=SC2086  # the command is meant to split
    vips ${command//OUT/$2/$base} || return 1
  done
}
