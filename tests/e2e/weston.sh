# shellcheck shell=bash
# Shared by the Wayland tests, which source it after lib.sh: a weston compositor of the
# test's own with Qt's Wayland plugin as the program's platform, screenshots through weston's
# screenshooter, and the design as a bare X display shows it to compare them with.
#
# weston places a new window where it likes; the tests find the client area in a screenshot
# by the design's own pixels (find_design.py) and work in screen coordinates from there.

FIND_DESIGN="$(dirname "${BASH_SOURCE[0]}")/find_design.py"
# The design's regions that a cut would lose first, and the navigator, in client coordinates.
DESIGN_REGIONS=(
    "Label21 (Personalize com esta aplicação …)=8,528,777,16"
    "Label1 (Para alterar e gravar …)=8,544,777,17"
    "Data1, the navigator=280,88,289,20"
)
# The desktop's colour behind the windows, as RRGGBB, that tests/support/weston.ini sets.
DESKTOP_RGB=3050A0
WESTON_SERVER="$(dirname "${BASH_SOURCE[0]}")/../support/weston-server"
SCREEN_WIDTH=1000
SCREEN_HEIGHT=740

for tool in weston weston-screenshooter identify convert python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
    skip "Qt's Wayland plugin (qt6-wayland) is not installed"

# own_weston headless|x11: a weston of the test's own (tests/support/weston-server) in
# WAYLAND_DISPLAY, its screen of SCREEN_WIDTH x SCREEN_HEIGHT (room for the window framed,
# within the X display of the window tests). headless: no display and no input at all. x11:
# weston's screen is a window at 0,0 of the X display in DISPLAY, and the pointer and keys
# given there (xdotool) reach the Wayland windows.
own_weston() {
    local tries=0
    mkdir -m 700 "$WORK/runtime" "$WORK/shots" || fail "cannot create weston's runtime folder"
    export XDG_RUNTIME_DIR="$WORK/runtime" WAYLAND_DISPLAY=wayland-zylcrew-test
    AT_EXIT+=('"$WESTON_SERVER" stop "$WORK/weston"')
    "$WESTON_SERVER" start "$WORK/weston" "$1" "${SCREEN_WIDTH}x$SCREEN_HEIGHT" >/dev/null 2>"$WORK/weston-server.log" ||
        fail "weston did not start: $(cat "$WORK/weston-server.log")"
    # Ready once the desktop shows, in the corner furthest from where the pointer is left.
    until screenshot "$WORK/desktop.png" 2>/dev/null &&
        [ "$(screen_pixel "$WORK/desktop.png" $((SCREEN_WIDTH - 1)) $((SCREEN_HEIGHT - 1)))" = "$DESKTOP_RGB" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "weston shows no desktop: $(tail -n 5 "$WORK/weston/weston.log"; cat "$WORK/shots.log")"
        sleep 0.1
    done
}

# screenshot FILE: the whole of weston's screen as PNG.
screenshot() {
    local shot
    rm -f "$WORK/shots"/*.png
    (cd "$WORK/shots" && timeout 10 weston-screenshooter) >"$WORK/shots.log" 2>&1 || return 1
    shot=$(ls "$WORK/shots"/*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] && mv "$shot" "$1"
}

# screen_pixel FILE X Y: the colour at a place of a screenshot, as RRGGBB.
screen_pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

# design_reference FILE DIR: the client area of the program, started in DIR on the bare X
# display in DISPLAY, as the design draws it whole, once it has stopped changing (the lists
# fill from a thread of their own); the program is then ended with "Saida".
design_reference() {
    local tries=0
    has_window_manager && skip "the X display in DISPLAY has a window manager"
    # Off the window, where no control shows the pointer hovering over it.
    xdotool mousemove 1023 767 || fail "cannot move the pointer"
    start_app "$2"
    find_window
    read -r _ _ width height <<<"$(client_geometry "$WID")"
    [ "$width $height" = "795 571" ] || fail "on a bare X display the client area is ${width}x$height"
    import -silent -window "$WID" "$1" 2>/dev/null || fail "cannot take the design's screenshot"
    while :; do
        sleep 0.3
        import -silent -window "$WID" "$WORK/again.png" 2>/dev/null || fail "cannot take the design's screenshot"
        [ "$(compare -metric AE "$1" "$WORK/again.png" null: 2>&1)" = 0 ] && break
        mv "$WORK/again.png" "$1"
        tries=$((tries + 1))
        [ "$tries" -le 30 ] || fail "the window on X does not settle"
    done
    click_control BotaoFecha
    wait_app 10
    WID=""
}

# start_wayland_app DIR: the program as a Wayland client of weston, with DIR as its current
# directory; without DISPLAY, it cannot go to X instead.
start_wayland_app() {
    : >"$WORK/app.log"
    (cd "$1" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland "$ZYLCREW") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# expect_design REFERENCE [maximized] [edited]: within 10 seconds weston's screen shows the
# client area as the design draws it, the regions of DESIGN_REGIONS whole (edited: only those,
# the rest showing an edit under way), and the window at the design's size (its borders as
# wide on the right and at the bottom as on the left, so that the client area ends where the
# design does) or, maximized, filling the screen. Its place in CLIENT_X and CLIENT_Y, the
# frame's last column and first row in FRAME_RIGHT and FRAME_TOP, the screenshot in
# $WORK/screen.png.
expect_design() {
    local tries=0 found left top right bottom maximized="" only=()
    case " $* " in *" maximized "*) maximized=yes ;; esac
    case " $* " in *" edited "*) only=(--regions-only) ;; esac
    while :; do
        if screenshot "$WORK/screen.png" &&
            found=$("$FIND_DESIGN" "${only[@]}" "$WORK/screen.png" "$1" "$DESKTOP_RGB" "${DESIGN_REGIONS[@]}" 2>"$WORK/design.log"); then
            read -r CLIENT_X CLIENT_Y left top right bottom <<<"$found"
            FRAME_RIGHT=$((CLIENT_X + 795 + right - 1))
            FRAME_TOP=$((CLIENT_Y - top))
            if [ -n "$maximized" ]; then
                [ "$((CLIENT_X - left)) $FRAME_TOP $FRAME_RIGHT" = "0 0 $((SCREEN_WIDTH - 1))" ] && return 0
                echo "the window is not maximized: its frame reaches $left, $top, $right, $bottom px beyond the client area at $CLIENT_X,$CLIENT_Y" >"$WORK/design.log"
            else
                [ "$right" = "$left" ] && [ "$bottom" = "$left" ] && return 0
                echo "the client area at $CLIENT_X,$CLIENT_Y is not the design's 795x571: the window reaches $left px beyond it on the left, $right on the right, $bottom at the bottom" >"$WORK/design.log"
            fi
        fi
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ] || ! kill -0 "$APP_PID" 2>/dev/null; then
            # ZYL_E2E_KEEP names a folder to keep the screenshot and the design in for a look.
            cp "$WORK/screen.png" "${ZYL_E2E_KEEP:-$WORK}/wayland-screen.png" 2>/dev/null
            cp "$1" "${ZYL_E2E_KEEP:-$WORK}/wayland-design.png" 2>/dev/null
            fail "the screen does not show the design whole: $(cat "$WORK/design.log")"
        fi
        sleep 0.2
    done
}

# pointer_away: the pointer at the top left corner of weston's screen, where weston's cursor
# can cover at most the title bar of a window, never its client area.
pointer_away() {
    xdotool mousemove 0 0 || fail "cannot move the pointer"
}

# click_screen X Y: a left click at a place of weston's screen.
click_screen() {
    xdotool mousemove "$1" "$2" click 1 || fail "cannot click at $1,$2"
    pointer_away
}

# click_wayland_control NAME: a click at the centre of a control of the design, on weston's
# screen (expect_design has found the client area).
click_wayland_control() {
    local left top width height
    read -r left top width height <<<"$(control_twips "$1")"
    click_screen $((CLIENT_X + (left + width / 2) / 15)) $((CLIENT_Y + (top + height / 2) / 15))
}

# click_title_bar_button close|maximize|minimize: one of the buttons at the right end of Qt's
# own title bar, squares of 18 px with 5 px between them, 8 px from the frame's right edge,
# across the middle of the bar's 30 px (expect_design has found the frame).
click_title_bar_button() {
    local place
    case $1 in
    close) place=0 ;;
    maximize) place=1 ;;
    minimize) place=2 ;;
    *) fail "unknown title bar button $1" ;;
    esac
    click_screen $((FRAME_RIGHT - 8 - place * 23 - 9)) $((FRAME_TOP + 15))
}

# changed_pixels A B: how many pixels differ between two screenshots.
changed_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1
}
