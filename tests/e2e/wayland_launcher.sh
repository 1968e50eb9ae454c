#!/bin/bash
# The launcher as a Wayland client of weston, with no folder to remember: its folder chooser
# shows and takes a typed folder; a folder without a crew is refused in a box that shows and
# goes with Enter, back to the chooser; the game folder then opens the editor, which shows
# the design whole. Pointer and keys through weston drawing into the bare X display in DISPLAY.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/weston.sh"

launcher="$(dirname "$ZYLCREW")/zylcrew-open"
[ -x "$launcher" ] || fail "no launcher beside the program at $launcher"
make_game_dir "$WORK/game" 3
mkdir "$WORK/no-crew" "$WORK/config" || fail "cannot create the folders"
design_reference "$WORK/design.png" "$WORK/game"

own_weston x11
pointer_away
screenshot "$WORK/desktop.png" || fail "cannot take a screenshot"
: >"$WORK/app.log"
(cd "$WORK" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$WORK/config" "$launcher") \
    >"$WORK/app.log" 2>&1 &
APP_PID=$!

# expect_new_window BEFORE NAME: within 10 seconds the screen shows a window more than it
# did in screenshot BEFORE (a box's worth of pixels changed); the screenshot in $WORK/NAME.png.
expect_new_window() {
    local tries=0
    until screenshot "$WORK/$2.png" && [ "$(changed_pixels "$1" "$WORK/$2.png")" -gt 20000 ]; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] && kill -0 "$APP_PID" 2>/dev/null || fail "no $2 showed: $(app_state)"
        sleep 0.2
    done
    sleep 0.5
}

expect_new_window "$WORK/desktop.png" chooser
type_text "$WORK/no-crew"
key Return
expect_new_window "$WORK/chooser.png" refusal
grep -q "erro 3024: .*no-crew" "$WORK/app.log" || fail "the refusal does not name the folder: $(cat "$WORK/app.log")"
key Return
expect_new_window "$WORK/refusal.png" chooser-again
type_text "$WORK/game"
key Return
expect_design "$WORK/design.png"
click_title_bar_button close
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "closing the editor ended it with status $APP_STATUS"
[ "$(cat "$WORK/config/zylcrew/"* 2>/dev/null | grep -c "$WORK/game")" -ge 1 ] ||
    fail "the launcher does not remember the game folder"
