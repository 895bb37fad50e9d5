# Sourced by the benchmark scripts: builds quenvar-cli and the sample generator, and
# times commands. Expects to run from the checkout's root with `build` set to the build
# folder; `per_run` (default 1) divides the times, for seconds per file.

[ -f "$build/build.ninja" ] || cmake --preset native --log-level=WARNING
cmake --build "$build" -j2 --target quenvar-cli quenvar-samples -- --quiet
cli=$(find "$build" -name quenvar-cli -type f -perm -u+x -print -quit)
samples=$(find "$build" -name quenvar-samples -type f -perm -u+x -print -quit)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# time_it OUTPUT_FOLDER COMMAND...: runs the command into a fresh folder and prints its
# wall-clock seconds and its CPU seconds (user + system); the machine may be shared, and
# the CPU time is what a busy machine does not inflate.
time_it() {
  local out=$1 TIMEFORMAT='%R %U %S' timing
  shift
  rm -rf "$out" && mkdir -p "$out"
  timing=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk -v n="${per_run:-1}" '{ printf "%.3f %.3f\n", $1 / n, ($2 + $3) / n }' <<<"$timing"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
