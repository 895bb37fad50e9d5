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

# best_of_five TOOL JOBS ARGUMENT...: the best of five runs' wall-clock seconds of
# `TOOL -q -j JOBS ARGUMENT... $work/out`, with that run's CPU seconds.
best_of_five() {
  local tool=$1 jobs=$2 best= wall cpu
  shift 2
  for _ in 1 2 3 4 5; do
    read -r wall cpu < <(time_it "$work/out" "$tool" -q -j "$jobs" "$@" "$work/out")
    if [ -z "$best" ] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best="$wall $cpu"; fi
  done
  echo "$best"
}

# compare_tools TITLE OPTIONS TOOL...: for each quenvar-cli given, the best of five runs
# over $work/src with OPTIONS (split into words), one file at a time and one per core,
# between the machine's load before and after.
compare_tools() {
  local title=$1 cores
  local -a options
  read -r -a options <<<"$2"
  shift 2
  cores=$(nproc)
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $cores cores"
  printf '%-44s %16s %16s\n' "$title" "-j 1: wall cpu" "-j $cores: wall cpu"
  for tool in "$@"; do
    printf '%-44s %8s %7s %8s %7s\n' "$tool" $(best_of_five "$tool" 1 "${options[@]}" "$work/src") \
      $(best_of_five "$tool" "$cores" "${options[@]}" "$work/src")
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
}
