# shellcheck shell=bash
# Shared by the end-to-end tests, which source it with the program and the crew
# database generator as arguments. The program runs on the X display in DISPLAY
# and is driven with xdotool; the database is checked with the sqlite3 CLI.
#
# Places are the window design's twips (15 to a pixel); the controls lie in a
# frame at the client area's origin, so their client coordinates are twips / 15.

ZYLCREW=$1
MAKE_CREW_DB=$2

TITLE="$(printf '%40s' '')Aplicação desenvolvida para o Jogo ZYL ver.:[1.1] - [1.2] ou [CE] "
DB=stshv11.avm

skip() {
    echo "SKIP: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/app.log" ]; then
        sed 's/^/    zylcrew: /' "$WORK/app.log" >&2
    fi
    exit 1
}

# A test that makes its own display, or needs none, sets NEEDS_DISPLAY=no before sourcing this.
if [ "${NEEDS_DISPLAY:-yes}" = yes ]; then
    [ -n "${DISPLAY:-}" ] || skip "DISPLAY is not set"
fi
for tool in xdotool xwininfo xprop xclip sqlite3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$ZYLCREW" ] || fail "no program at '$ZYLCREW'"
[ -x "$MAKE_CREW_DB" ] || fail "no generator at '$MAKE_CREW_DB'"

WORK=$(mktemp -d)
APP_PID=""
WID=""
# Commands a test adds to run at its end, before the program is killed and WORK removed.
AT_EXIT=()
OWN_DISPLAY=""
BUS_PID=""
SUPPORT=$(dirname "${BASH_SOURCE[0]}")/../support

cleanup() {
    local command pid
    for command in "${AT_EXIT[@]}"; do
        eval "$command"
    done
    for pid in "$APP_PID" "$BUS_PID"; do
        if [ -n "$pid" ]; then
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    if [ -n "$OWN_DISPLAY" ]; then
        "$SUPPORT/display-server" stop "$OWN_DISPLAY"
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# make_game_dir DIR COUNT: DIR holding a crew database of COUNT astronauts.
make_game_dir() {
    mkdir -p "$1" || fail "cannot create $1"
    "$MAKE_CREW_DB" "$1/$DB" "$2" --seed=7 || fail "make_crew_db failed"
}

# start_app DIR: the program in the background with DIR as its current directory, on the X
# display in DISPLAY even from a Wayland session, where Qt would choose Wayland.
start_app() {
    : >"$WORK/app.log"
    (cd "$1" && exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$ZYLCREW") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# wait_app SECONDS: waits for the program to end; its exit status in APP_STATUS.
wait_app() {
    local marker="$WORK/timed-out" watchdog
    rm -f "$marker"
    # A fresh child of bash runs the EXIT trap when a signal ends it, and the
    # watchdog may be stopped before it could reset the trap.
    trap - EXIT
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$1" &
        sleeper=$!
        wait "$sleeper"
        touch "$marker"
        kill -9 "$APP_PID"
    ) >/dev/null 2>&1 &
    watchdog=$!
    trap cleanup EXIT
    wait "$APP_PID"
    APP_STATUS=$?
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    APP_PID=""
    [ ! -e "$marker" ] || fail "the program did not end within $1 seconds"
}

# The program's visible top-level windows, one id a line.
app_windows() {
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null
}

window_name() {
    xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# app_state: whether the program still runs, and if so what its threads wait in and
# which windows it shows; if not, its exit status.
app_state() {
    local task id
    if ! kill -0 "$APP_PID" 2>/dev/null; then
        wait "$APP_PID"
        echo "the program ended with status $?"
        APP_PID=""
        return
    fi
    echo "the program still runs; its threads (name, state, kernel wait):"
    for task in /proc/"$APP_PID"/task/*; do
        echo "  $(cat "$task/comm" 2>/dev/null), $(awk '{ print $3 }' "$task/stat" 2>/dev/null), $(cat "$task/wchan" 2>/dev/null)"
    done
    echo "its visible windows:"
    for id in $(app_windows); do
        echo "  $id '$(window_name "$id")'"
    done
    if command -v gdb >/dev/null; then
        timeout 60 gdb -p "$APP_PID" -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)'
    fi
}

# find_window: the main window in WID, focused.
find_window() {
    WID=$(timeout 10 xdotool search --sync --onlyvisible --all --pid "$APP_PID" --name 'Jogo ZYL ver' | head -n 1)
    if [ -z "$WID" ]; then
        app_state >"$WORK/state" 2>&1
        fail "the window did not appear within 10 seconds; $(cat "$WORK/state")"
    fi
    xdotool windowfocus --sync "$WID" || fail "cannot focus the window"
}

# find_message_box: a visible window of the program other than the main window,
# within 10 seconds, in BOX.
find_message_box() {
    local tries=0 id
    BOX=""
    while [ -z "$BOX" ]; do
        for id in $(app_windows); do
            [ "$(window_name "$id")" = "$TITLE" ] || BOX=$id
        done
        [ -n "$BOX" ] && break
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "no message box appeared"
        sleep 0.1
    done
}

# has_window_manager: true when a window manager runs (then it places the window).
has_window_manager() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# own_display_with_window_manager: an X display of the test's own, managed by openbox with
# its stock configuration, in DISPLAY; other tests' windows never meet the window manager.
own_display_with_window_manager() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    command -v openbox >/dev/null || skip "openbox is not installed"
    OWN_DISPLAY=$WORK/display
    DISPLAY=$("$SUPPORT/display-server" start "$OWN_DISPLAY" 1024x768x24 window-manager 2>"$WORK/display.log") ||
        fail "cannot start a display with a window manager: $(cat "$WORK/display.log")"
    export DISPLAY
}

# private_session_bus: a D-Bus session bus of the test's own in DBUS_SESSION_BUS_ADDRESS; the
# services it starts on demand, the accessibility bus among them, end with it.
private_session_bus() {
    command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3>"$WORK/bus.address" 4>"$WORK/bus.pid" 2>"$WORK/bus.log" </dev/null ||
        fail "cannot start a session bus: $(cat "$WORK/bus.log")"
    BUS_PID=$(cat "$WORK/bus.pid")
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
}

# private_accessibility_bus: a private session bus, and on it the accessibility bus, told that
# assistive technology is about, as a screen reader does as it starts.
private_accessibility_bus() {
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
    private_session_bus
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
        fail "the accessibility bus does not start: $(cat "$WORK/bus.log")"
}

# private_sound_server: a sound server of the test's own with one null sink, "cap", whose
# monitor can be recorded (tests/support/sound-server: PulseAudio, or a private PipeWire where
# PipeWire is installed). The program, pactl and parecord started afterwards find it through
# the runtime folder in XDG_RUNTIME_DIR.
private_sound_server() {
    local server tool
    server="$(dirname "${BASH_SOURCE[0]}")/../support/sound-server"
    for tool in pactl parecord pacat; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ "$("$server" kind)" != none ] || skip "no sound server to start"
    "$server" start "$WORK/sound" >"$WORK/sound.log" 2>&1 ||
        fail "cannot start a sound server: $(cat "$WORK/sound.log")"
    AT_EXIT+=("$(printf '%q stop %q' "$server" "$WORK/sound")")
    export XDG_RUNTIME_DIR="$WORK/sound"
    unset PULSE_SERVER
}

# wait_for_stream: the program's sink input on the private sound server, as pactl lists it,
# in STREAM, within 5 seconds; the program's first cue opens it and it stays.
wait_for_stream() {
    local tries=0
    while :; do
        STREAM=$(pactl list sink-inputs | awk -v pid="application.process.id = \"$APP_PID\"" '
            /^Sink Input #/ { if (found) exit; block = "" }
            { block = block $0 "\n" }
            index($0, pid) { found = 1 }
            END { if (found) printf "%s", block }')
        [ -n "$STREAM" ] && return 0
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "the sound server has no stream of the program: $(pactl list sink-inputs)"
        sleep 0.1
    done
}

# frame_geometry ID: "left top width height" of a window's outer frame, decorations included,
# from its client area and the frame's extents; empty until the window manager has framed it.
frame_geometry() {
    local left right top bottom x y width height
    read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS |
        sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p')"
    [ -n "$bottom" ] || return 0
    read -r x y width height <<<"$(client_geometry "$1")"
    echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}

# expect_frame ID "LEFT TOP WIDTH HEIGHT": the window's outer frame comes to that within 5 seconds.
expect_frame() {
    local tries=0 frame
    until frame=$(frame_geometry "$1") && [ "$frame" = "$2" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "outer frame at '$frame' (left top width height), expected '$2'"
        sleep 0.1
    done
}

# close_from_title_bar ID: a click on the close button at the right end of the frame's title bar.
close_from_title_bar() {
    local left top width height title
    read -r left top width height <<<"$(frame_geometry "$1")"
    [ -n "$height" ] || fail "the window has no frame to close it from"
    title=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^.* = [0-9]*, [0-9]*, \([0-9]*\), [0-9]*$/\1/p')
    xdotool mousemove $((left + width - title / 2 - 1)) $((top + title / 2)) click 1 ||
        fail "cannot click the title bar"
}

# client_geometry ID: "left top width height" of a window on the screen.
client_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# click X Y: a left click at client coordinates of the main window.
click() {
    xdotool mousemove --window "$WID" "$1" "$2" click 1 || fail "cannot click at $1,$2"
}

control_twips() {
    case $1 in
    Text3) echo 4200 960 4335 285 ;;
    cmdAdd) echo 9000 960 630 300 ;;
    cmdUpdate) echo 9720 960 645 285 ;;
    BotaoFecha) echo 11040 960 600 300 ;;
    *) fail "unknown control $1" ;;
    esac
}

# click_control NAME: a click at the centre of a control of the design.
click_control() {
    local left top width height
    read -r left top width height <<<"$(control_twips "$1")"
    click $(((left + width / 2) / 15)) $(((top + height / 2) / 15))
}

# click_navigator first|previous|next|last: one of the arrow buttons of Data1,
# squares as tall as the bar, two at each end.
click_navigator() {
    local left=280 top=88 width=289 height=20 x
    case $1 in
    first) x=$((left + height / 2)) ;;
    previous) x=$((left + height + height / 2)) ;;
    next) x=$((left + width - 2 * height + height / 2)) ;;
    last) x=$((left + width - height / 2)) ;;
    *) fail "unknown navigator button $1" ;;
    esac
    click "$x" $((top + height / 2))
}

key() {
    xdotool key --clearmodifiers "$@" || fail "cannot press $*"
}

type_text() {
    xdotool type --clearmodifiers --delay 40 -- "$1" || fail "cannot type $1"
}

# paste_text TEXT: TEXT typed by pasting it from the clipboard. xdotool's typing
# of characters missing from the keyboard map (accents) drops some of them now and then.
paste_text() {
    printf %s "$1" | xclip -selection clipboard -i || fail "cannot put $1 on the clipboard"
    key ctrl+v
}

# The text of Text3, copied through the clipboard.
text3() {
    click_control Text3
    key ctrl+a ctrl+c
    timeout 5 xclip -o -selection clipboard 2>/dev/null
}

# expect_text3 TEXT: Text3 shows TEXT within 5 seconds.
expect_text3() {
    local tries=0 shown
    while :; do
        shown=$(text3)
        [ "$shown" = "$1" ] && return 0
        tries=$((tries + 1))
        [ "$tries" -le 25 ] || fail "Text3 shows '$shown', expected '$1'"
        sleep 0.2
    done
}

# sql FILE QUERY: the query's rows from a separate read-only connection, values quoted.
sql() {
    sqlite3 -batch -readonly -cmd '.timeout 3000' -cmd '.mode quote' "$1" "$2"
}

# name_of FILE ROWID: the stored Nome of one record, unquoted.
name_of() {
    sqlite3 -batch -readonly -cmd '.timeout 3000' "$1" "SELECT Nome FROM Disponiveis WHERE rowid = $2"
}

# wait_for_name FILE ROWID TEXT: the record's Nome becomes TEXT within 10 seconds.
wait_for_name() {
    local tries=0
    until [ "$(name_of "$1" "$2" 2>/dev/null)" = "$3" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "record $2 of $1 holds '$(name_of "$1" "$2")', expected '$3'"
        sleep 0.2
    done
}
