#!/bin/sh
# Builds Draftbench and the host's engine library, then starts Draftbench; without a display
# it runs the headless tour instead, which writes screenshots and names them on its last line.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAFTBENCH_BUILD:-$root/build/draftbench-rel}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quillex_application draftbench draftbench_tour
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec "$build/bin/draftbench" "$@"
else
  exec "$build/bin/draftbench_tour" "$root/samples/model.qxd" "${TMPDIR:-/tmp}/draftbench-tour"
fi
