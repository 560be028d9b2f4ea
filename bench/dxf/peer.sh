#!/usr/bin/env bash
# peer.sh [BUILD_DIR]: whole processes on the same DXF content, `quillex --render in.dxf out.png`
# beside LibreCAD's headless `librecad dxf2pdf`, at 100k and 1M lines: wall time and peak
# resident memory (/usr/bin/time -v), and their ratios. Runs only where librecad is installed.
# BUILD_DIR defaults to build/release. Each program runs RUNS times (default 3), the two in
# turn: the wall time is the median of its runs (a shared machine's load comes and goes), the
# memory the largest.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
runs=${RUNS:-3}
if ! command -v librecad >/dev/null; then
  echo "peer.sh: librecad is not installed; nothing measured"
  exit 0
fi
for tool in "$build/bin/quillex" "$build/bin/dxfgen" /usr/bin/time; do
  [ -x "$tool" ] || { echo "peer.sh: $tool is missing (build the release preset first)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp" HOME="$tmp" XDG_CONFIG_HOME="$tmp/config"

# Runs the command under /usr/bin/time -v; prints its wall time (seconds) and peak resident
# memory (MiB).
measure() {
  /usr/bin/time -v "$@" >"$tmp/out.txt" 2>"$tmp/time.txt" || {
    cat "$tmp/out.txt" "$tmp/time.txt" >&2
    echo "peer.sh: failed: $*" >&2
    exit 1
  }
  awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + t[i]; w = s}
    /Maximum resident set size/ {m = $2 / 1024} END {printf "%s %.1f\n", w, m}' "$tmp/time.txt"
}

# The median of the first column and the largest of the second.
summary() {
  sort -n | awk '{w[NR] = $1; if ($2 > m) m = $2} END {printf "%s %.1f\n", w[int((NR + 1) / 2)], m}'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-8s %12s %12s %14s %14s %8s %8s\n' lines quillex_s librecad_s quillex_MiB \
  librecad_MiB speedup rss_ratio
for n in 100000 1000000; do
  "$build/bin/dxfgen" "$n" "$tmp/lines.dxf"
  : >"$tmp/quillex.txt"
  : >"$tmp/librecad.txt"
  for ((run = 0; run < runs; run++)); do
    measure "$build/bin/quillex" --render "$tmp/lines.dxf" "$tmp/lines.png" >>"$tmp/quillex.txt"
    measure librecad dxf2pdf -a "$tmp/lines.dxf" -o "$tmp/lines.pdf" >>"$tmp/librecad.txt"
  done
  read -r qs qm < <(summary <"$tmp/quillex.txt")
  read -r ls lm < <(summary <"$tmp/librecad.txt")
  awk -v n="$n" -v qs="$qs" -v ls="$ls" -v qm="$qm" -v lm="$lm" 'BEGIN {
    printf "%-8d %12.2f %12.2f %14.1f %14.1f %7.1fx %8.2f\n", n, qs, ls, qm, lm, ls / qs, qm / lm }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); times: median of $runs runs, memory: largest"
echo "goals: speedup >= 10x, rss_ratio <= 0.50"
