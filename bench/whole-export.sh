#!/usr/bin/env bash
# Whole exports as a user runs them: the ravelin process, several runs of each case, with the
# median, minimum and maximum of wall time and peak memory (from /usr/bin/time).
#   bench/whole-export.sh [BUILD_DIR] [RUNS]      (defaults: build, 5)
# Cases: the demo scene in every style at 480 x 360; one frame of a 30 000- and a 100 000-face
# torus at 640 x 480 in the wire-frame, filled and first cartoon style; the demo at 1920 x 1080
# in the cartoon styles.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
exe="$build/plugin/ravelin"
plugin="$build/plugin/RavelinR2M.vbm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

torus() {  # torus FILE RING PIPE: ring x pipe quads, the whole ring in view from the side and above,
           # so that its near half hides parts of the far half
  cat >"$1" <<JSON
{"ravelinScene": 1, "document": {"fps": 30, "start": 0, "end": 0, "time": 0},
 "view": {"editor": {"position": [0, 80, -200], "rotation": [0, -21, 0]}},
 "objects": [{"type": "torus", "name": "Torus", "radius": 60, "pipeRadius": 20, "segments": [$2, $3]}]}
JSON
}

# median min max of the numbers on stdin
spread() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%s %s %s", m, v[1], v[NR]}'; }

measure() {  # measure LABEL SCENE OPTIONS...
  local label=$1 scene=$2; shift 2
  : >"$work/times"
  for _ in $(seq 0 "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/one" "$exe" --plugin "$plugin" "$scene" "$@" \
      --output "$work/movie" --overwrite --no-html >/dev/null 2>&1
    cat "$work/one" >>"$work/times"
  done
  # The first run warms the caches and is not counted.
  local wall mem
  wall=$(tail -n +2 "$work/times" | cut -d' ' -f1 | spread)
  mem=$(tail -n +2 "$work/times" | cut -d' ' -f2 | spread)
  printf '%-44s wall s (median min max) %-20s peak KiB %s\n' "$label" "$wall" "$mem"
}

demo=examples/demo.json
for style in 10037 10039 10041 10043 10044 10045 10046; do
  measure "demo $style 480x360" "$demo" --style "$style" --width 480 --height 360
done
torus "$work/t30k.json" 200 150
torus "$work/t100k.json" 400 250
for style in 10037 10043 10044; do
  measure "torus 30000 faces $style 640x480" "$work/t30k.json" --style "$style" --width 640 --height 480
  measure "torus 100000 faces $style 640x480" "$work/t100k.json" --style "$style" --width 640 --height 480
done
for style in 10044 10045 10046; do
  measure "demo $style 1920x1080" "$demo" --style "$style" --width 1920 --height 1080
done
