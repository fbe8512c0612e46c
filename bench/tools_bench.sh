#!/bin/sh
# sgiconvert on a real texture tree: crrcsim's SGI textures (Debian's
# crrcsim-data), each copied until there are 96 files, converted to PNG
# with one process, with four (pinned to four processors), with one for
# each processor, and by ImageMagick's mogrify; the median of RUNS whole
# runs, in turns, in files a second.  The goal: four processes take at most
# 0.6 of one process's time.
# Usage: bench/tools_bench.sh BENCHDIR [RUNS]   (TCLLIBPATH names the build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
runs=${2:-3}
textures=/usr/share/games/crrcsim/textures
convert="$here/../tools/sgiconvert"
if [ ! -d "$textures" ]; then
  echo "  skipped: no $textures (Debian's crrcsim-data)"
  exit 0
fi
in="$dir/textures"
rm -rf "$in" "$dir/out"
mkdir -p "$in" "$dir/out"
n=0
while [ "$n" -lt 96 ]; do
  for f in "$textures"/*; do
    [ "$n" -lt 96 ] || break
    case $f in *.rgb | *.rgba | *.bw | *.sgi) ;; *) continue ;; esac
    # Only files that are SGI: terrain.bw is not.
    [ "$(head -c 2 "$f" | od -An -tx1 | tr -d ' ')" = 01da ] || continue
    n=$((n + 1))
    cp "$f" "$in/$n-$(basename "$f")"
  done
done
bytes=$(du -sk "$in" | cut -f1)
echo "  96 files, $bytes kB, to PNG; median of $runs runs in turns"

cpus=$(nproc)
four="taskset -c 0-3"
[ "$cpus" -ge 4 ] && command -v taskset >/dev/null || four=""
seconds() {
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk "BEGIN {print $end - $start}"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$dir/one.txt"; : >"$dir/four.txt"; : >"$dir/all.txt"; : >"$dir/mogrify.txt"
for round in $(seq "$runs"); do
  seconds "$convert" -j 1 "$in"/* -o "$dir/out" -t png >>"$dir/one.txt"
  seconds $four "$convert" -j 4 "$in"/* -o "$dir/out" -t png >>"$dir/four.txt"
  seconds "$convert" "$in"/* -o "$dir/out" -t png >>"$dir/all.txt"
  seconds mogrify -path "$dir/out" -format png "$in"/* >>"$dir/mogrify.txt"
done
one=$(median <"$dir/one.txt")
line() { printf '  %-44s %7.2f s %8.1f files a second\n' "$1" "$2" "$(awk "BEGIN {print 96 / $2}")"; }
line "sgiconvert -j 1" "$one"
fourTime=$(median <"$dir/four.txt")
line "sgiconvert -j 4${four:+ (taskset -c 0-3)}" "$fourTime"
line "sgiconvert (-j $cpus, one a processor)" "$(median <"$dir/all.txt")"
line "mogrify -format png (ImageMagick)" "$(median <"$dir/mogrify.txt")"
ratio=$(awk "BEGIN {print $fourTime / $one}")
met=$(awk "BEGIN {print ($ratio <= 0.6)}")
printf '  -j 4 / -j 1: %.2f (goal 0.60: %s)\n' "$ratio" "$([ "$met" = 1 ] && echo met || echo NOT met)"
