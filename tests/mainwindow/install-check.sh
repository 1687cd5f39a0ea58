#!/bin/sh
# Installs into a scratch prefix and checks the program, the desktop entry
# and the icon in every size that the picture list gives it.
# Usage: install-check.sh <cmake> <build dir> <prefix> <picture list>
set -eu
cmake=$1 build=$2 prefix=$3 pictures=$4
sizes=$(sed -n 's/^main_icon\.ico //p' "$pictures" | tr ' ' '\n' | sed 's/x.*//')
[ -n "$sizes" ] || { echo "no icon sizes in $pictures"; exit 1; }
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" > /dev/null
fail=0
check() {
    if [ ! -e "$prefix/$1" ]; then
        echo "not installed: $1"
        fail=1
    fi
}
check bin/quillmere
[ -x "$prefix/bin/quillmere" ] || { echo "bin/quillmere is not executable"; fail=1; }
check share/applications/quillmere.desktop
for size in $sizes; do
    png="share/icons/hicolor/${size}x${size}/apps/quillmere.png"
    check "$png"
    # The PNG header carries width and height as 32-bit numbers at 16 and 20.
    if [ -e "$prefix/$png" ]; then
        dims=$(od -An -tu1 -j16 -N8 "$prefix/$png" | tr -s ' ')
        side="0 0 $((size / 256)) $((size % 256))"
        [ "$dims" = " $side $side" ] || { echo "$png is not ${size}x${size}: $dims"; fail=1; }
    fi
done
entry="$prefix/share/applications/quillmere.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Quillmere' 'Exec=quillmere' 'Icon=quillmere'; do
    grep -qxF "$line" "$entry" || { echo "desktop entry lacks: $line"; fail=1; }
done
exit $fail
