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
# A drawing opens in Quillex by default and Draftbench is offered beside it, as GIO picks them
# from the desktop entries, the MIME database and the packaged mimeapps.list.
if command -v gio >/dev/null && command -v update-desktop-database >/dev/null &&
  command -v update-mime-database >/dev/null; then
  desk=$(mktemp -d)
  trap 'rm -rf "$tmp" "$desk"' EXIT
  mkdir -p "$desk/share/applications" "$desk/share/mime/packages" "$desk/bin"
  cp "$data/quillex.desktop" "$data/draftbench.desktop" "$data/mimeapps.list" \
    "$desk/share/applications/"
  cp "$data/quillex-drawing.xml" "$desk/share/mime/packages/"
  # GIO lists an entry only when its program is on the PATH.
  printf '#!/bin/sh\n' >"$desk/bin/quillex"
  cp "$desk/bin/quillex" "$desk/bin/draftbench"
  chmod +x "$desk/bin/quillex" "$desk/bin/draftbench"
  update-mime-database "$desk/share/mime" 2>/dev/null
  update-desktop-database "$desk/share/applications" 2>/dev/null
  apps=$(env PATH="$desk/bin:$PATH" HOME="$desk" XDG_DATA_HOME="$desk/home" \
    XDG_CONFIG_HOME="$desk/config" XDG_CONFIG_DIRS="$desk/none" XDG_DATA_DIRS="$desk/share" \
    gio mime application/x-quillex-drawing)
  echo "$apps" | grep -q 'Default application for .*: quillex\.desktop$' \
    || { echo "a drawing does not open in Quillex by default:"; echo "$apps"; exit 1; }
  echo "$apps" | grep -q '^[[:space:]]*draftbench\.desktop$' \
    || { echo "Draftbench is not offered for a drawing:"; echo "$apps"; exit 1; }
  checked=yes
fi
[ "$checked" = yes ] || exit 77
