#!/bin/bash
# Under a window manager (openbox) the window's outer frame, decorations included, has the
# design's place and size, as the window has without one; closing it from the title bar
# while "Grava" waits ends the program and writes nothing.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"

own_display_with_window_manager
make_game_dir "$WORK/game" 3
cp "$WORK/game/$DB" "$WORK/original.avm"
start_app "$WORK/game"
find_window
expect_frame "$WID" "2 22 795 571"

click_navigator next
expect_text3 "$(name_of "$WORK/game/$DB" 2)"
click_control cmdAdd
click_control Text3
key ctrl+a
type_text "Nome por gravar"
expect_text3 "Nome por gravar"
close_from_title_bar "$WID"
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "closing the window ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "the pending edit reached the database"
[ ! -e "$WORK/game/$DB.bak" ] || fail "a backup was made though nothing was written"
