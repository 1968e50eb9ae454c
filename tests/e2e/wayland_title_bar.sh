#!/bin/bash
# As a native Wayland client of weston, driven by pointer and keys: Qt's title bar maximizes
# the window and gives it back the design's size, the design staying whole at its place
# throughout; a message box stays over the window, modal, however the window is clicked,
# and goes with Enter; closing from the title bar while "Grava" waits ends the program and
# writes nothing. weston's headless screen takes no input, so weston draws here into a
# window of the bare X display in DISPLAY, which passes on what xdotool gives it.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/weston.sh"

make_game_dir "$WORK/game" 3
cp "$WORK/game/$DB" "$WORK/original.avm"
design_reference "$WORK/design.png" "$WORK/game"

own_weston x11
pointer_away
start_wayland_app "$WORK/game"
expect_design "$WORK/design.png"
click_title_bar_button maximize
expect_design "$WORK/design.png" maximized

# An empty name, refused in a message box over the window that fills the screen.
click_wayland_control cmdAdd
click_wayland_control Text3
key ctrl+a BackSpace
sleep 0.5
screenshot "$WORK/before-box.png" || fail "cannot take a screenshot"
click_wayland_control cmdUpdate
tries=0
until screenshot "$WORK/box.png" && [ "$(changed_pixels "$WORK/before-box.png" "$WORK/box.png")" -gt 5000 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || fail "no message box came over the window"
    sleep 0.2
done
sleep 0.5
screenshot "$WORK/box.png" || fail "cannot take a screenshot"
# A click on the window, on "Saida": the box stays over it and the program goes on.
click_wayland_control BotaoFecha
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended under its modal box: $(app_state)"
screenshot "$WORK/box-after-click.png" || fail "cannot take a screenshot"
[ "$(changed_pixels "$WORK/box.png" "$WORK/box-after-click.png")" -lt 1000 ] ||
    fail "a click on the window took it over its modal box"
key Return
tries=0
until screenshot "$WORK/no-box.png" && [ "$(changed_pixels "$WORK/box.png" "$WORK/no-box.png")" -gt 5000 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || fail "Enter did not close the message box"
    sleep 0.2
done

click_title_bar_button maximize
expect_design "$WORK/design.png" edited

# A name typed after "Aceito", waiting for "Grava", when the window is closed.
click_wayland_control Text3
type_text "Nome por gravar"
click_title_bar_button close
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "closing the window ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "the pending edit reached the database"
[ ! -e "$WORK/game/$DB.bak" ] || fail "a backup was made though nothing was written"
