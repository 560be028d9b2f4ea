#!/bin/sh
# The desktop entries, the AppStream metadata and the drawing MIME type, as the freedesktop
# tools read them; each check runs when its tool is installed (all missing: skipped).
set -eu
data=$1
checked=no

for entry in "$data"/*.desktop; do
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$data/icons/$icon.svg" ] || { echo "$entry: no icon $icon.svg"; exit 1; }
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$data"/*.desktop
  checked=yes
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$data"/*.metainfo.xml
  checked=yes
fi
if command -v update-mime-database >/dev/null; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/packages"
  cp "$data/quillex-drawing.xml" "$tmp/packages/"
  update-mime-database "$tmp"
  grep -q '^application/x-quillex-drawing:\*\.qxd$' "$tmp/globs" \
    || { echo "*.qxd is not a Quillex drawing"; exit 1; }
  checked=yes
fi
[ "$checked" = yes ] || exit 77
