#!/bin/sh
# The real program under Xvfb, driven with xdotool: start with a file
# argument (nothing opens), open two files through the open dialog, close
# one by its strip entry, quit with File > Exit, and find the geometry
# restored at the next start; then start with a damaged store and with a
# store that is a FIFO.
# Usage: e2e.sh <quillmere> <fixture dir> <work dir>
set -u
program=$1 data=$2 work=$3

for tool in xvfb-run xdotool import convert; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if [ -z "${QM_E2E_INSIDE:-}" ]; then
    # xvfb-run -a takes the first display without a lock file, which two
    # runs starting together (other build folders, other test runners) can
    # both pick; start the search at a number of this run's own.
    QM_E2E_INSIDE=1 exec timeout 180 xvfb-run -a -n $((100 + $$ % 800)) \
        -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi

mkdir -p "$work"
rm -rf "$work/config"
export XDG_CONFIG_HOME="$work/config"
store="$XDG_CONFIG_HOME/Tolvastra/Quillmere.conf"
export QT_QPA_PLATFORM=xcb
# The generic theme gives Qt's own file dialog, which can be typed into.
export QT_QPA_PLATFORMTHEME=generic
unset QT_QPA_PLATFORM_PLUGIN_PATH

pid=
fail() {
    echo "FAIL: $*"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    import -window root "$work/e2e-failure.png" 2>/dev/null
    exit 1
}

# wait_for <seconds> <command...>: polls until the command succeeds.
wait_for() {
    limit=$1; shift
    end=$(( $(date +%s) + limit ))
    while ! "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -ge "$end" ] && return 1
        sleep 0.2
    done
}

title_is() {
    [ "$(timeout 5 xdotool getwindowname "$window")" = "$1" ]
}

find_window() {
    timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}

start_program() {
    "$program" "$@" > "$work/program.log" 2>&1 &
    pid=$!
    wait_for 20 sh -c "timeout 5 xdotool search --onlyvisible --name '^Quillmere\$' | grep -q ." \
        || fail "no main window titled Quillmere"
    # Popup menus carry the main window's name too: keep this id.
    window=$(find_window '^Quillmere$')
    [ -n "$window" ] || fail "main window vanished"
}

# Without a window manager the keyboard goes to the root window once a
# dialog closes, so give the main window the focus before every key.
focus() {
    timeout 5 xdotool windowfocus "$1" >/dev/null 2>&1
    wait_for 5 sh -c "[ \"\$(timeout 5 xdotool getwindowfocus)\" = \"$1\" ]" \
        || echo "note: focus did not reach window $1"
}

# File > Exit; the program ends with code 0.
quit_through_menu() {
    focus "$window"
    timeout 5 xdotool key alt+f
    wait_for 10 menu_open || fail "the File menu did not open"
    timeout 5 xdotool key Up Return
    wait_for 10 sh -c "! kill -0 $pid" || fail "File > Exit did not end the program"
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit code $status"
}

open_file() {
    focus "$window"
    timeout 5 xdotool key ctrl+o
    wait_for 10 sh -c "timeout 5 xdotool search --onlyvisible --name '^Open XML file\$' | grep -q ." \
        || fail "the open dialog did not appear"
    dialog=$(find_window '^Open XML file$')
    focus "$dialog"
    timeout 20 xdotool type --delay 15 "$1"
    timeout 5 xdotool key Return
    wait_for 10 title_is "Quillmere - [$(basename "$1")]" \
        || fail "title after opening $1: $(timeout 5 xdotool getwindowname "$window")"
}

# --- first run ---------------------------------------------------------
start_program "$data/catalog.xml"
# Time for a wrongly opened file to show; passing never depends on it.
sleep 1
title_is "Quillmere" || fail "a file named on the command line was opened"

open_file "$data/catalog.xml"
open_file "$data/notes.xml"

# The strip entries sit in the white strip below the menu bar, each with a
# red close button at its right end: their x positions, read from a picture.
close_buttons() {
    import -window "$window" "$work/strip.png"
    convert "$work/strip.png" -crop "900x1+0+40" +repage txt:- \
        | sed -n 's/^\([0-9]*\),0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' \
        | awk '$2 > 150 && $3 < 80 && $4 < 80 { if ($1 != last + 1) printf "%d ", $1; last = $1 }'
}
buttons_are() {
    [ "$(close_buttons | wc -w)" -eq "$1" ]
}
geometry_is() {
    geometry=$(timeout 5 xdotool getwindowgeometry "$window")
    echo "$geometry" | grep -q "Position: $1" && echo "$geometry" | grep -q "Geometry: $2"
}
# An open popup menu is a second visible window of the program.
menu_open() {
    [ "$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]
}

wait_for 20 buttons_are 2 || fail "strip close buttons with two documents: '$(close_buttons)'"
cp "$work/strip.png" "$work/e2e-strip-two-documents.png"
import -window "$window" "$work/e2e-two-documents.png" || fail "no screenshot"
buttons=$(close_buttons)

# A click on the first entry brings its document back to the front.
timeout 5 xdotool mousemove --window "$window" 20 40 click 1
wait_for 10 title_is "Quillmere - [catalog.xml]" || fail "the first entry did not activate its document"

# Its close button closes it; the other document becomes active.
first=$(echo $buttons | cut -d' ' -f1)
timeout 5 xdotool mousemove --window "$window" $((first + 3)) 40 click 1
wait_for 10 title_is "Quillmere - [notes.xml]" \
    || fail "title after closing: $(timeout 5 xdotool getwindowname "$window")"
wait_for 20 buttons_are 1 || fail "strip close buttons after closing one: '$(close_buttons)'"
cp "$work/strip.png" "$work/e2e-one-closed.png"

# Put the window somewhere known, then File > Exit.
timeout 5 xdotool windowmove "$window" 120 90
timeout 5 xdotool windowsize "$window" 760 540
wait_for 10 geometry_is 120,90 760x540 || fail "window not moved: $geometry"
quit_through_menu
grep -q 'mainwindow\\geometry=' "$store" || fail "geometry not saved"

# --- second run: the geometry comes back --------------------------------
start_program
wait_for 10 geometry_is 120,90 760x540 || fail "geometry not restored: $geometry"
echo "$geometry"
quit_through_menu

# --- a damaged store: a saved state on which the toolkit crashed and an
# inverted geometry; the window comes up at the form's size, and the quit
# writes a sound state over the damaged one.
cp "$data/damaged-store.conf" "$store"
start_program
wait_for 10 geometry_is "[0-9]*,[0-9]*" 922x617 || fail "damaged store, geometry: $geometry"
import -window root "$work/e2e-damaged-store.png" || fail "no screenshot"
quit_through_menu
grep -q 'mainwindow\\state=' "$store" || fail "no state written over the damaged one"
if grep -qF "$(grep 'mainwindow\\state=' "$data/damaged-store.conf")" "$store"; then
    fail "the damaged state was not replaced"
fi

# --- a store that is a FIFO: not read (a read never ends), not replaced --
rm -f "$store"
mkfifo "$store"
start_program
wait_for 10 geometry_is "[0-9]*,[0-9]*" 922x617 || fail "FIFO store, geometry: $geometry"
quit_through_menu
[ -p "$store" ] || fail "the FIFO store was replaced"
echo "PASS: end to end"
