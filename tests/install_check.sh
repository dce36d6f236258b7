#!/bin/sh
# The installed program: the build installed into a scratch prefix and started as the desktop
# menu starts it, in a fresh home: the launcher makes the user's installation and the program
# keeps running (no failure at start).
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null
entry="$scratch/usr/share/applications/ru.vesk.Morvel.desktop"
command=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
test -f "$scratch/usr/share/icons/hicolor/scalable/apps/$icon.svg"
export HOME="$scratch/home" XDG_CONFIG_HOME="" QT_QPA_PLATFORM=offscreen
unset MORVEL_HOME
mkdir -p "$HOME"
status=0
PATH="$scratch/usr/bin:$PATH" timeout 10 $command >"$scratch/out" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    echo "the program ended at start with status $status:"
    cat "$scratch/out"
    exit 1
fi
for f in registry.ini data/OKVED.db help/index.html Catalog.db; do
    test -f "$HOME/.config/morvel/$f" || { echo "no $f in the installation"; exit 1; }
done
if [ -s "$HOME/.config/morvel/Error.log" ]; then
    cat "$HOME/.config/morvel/Error.log"
    exit 1
fi
