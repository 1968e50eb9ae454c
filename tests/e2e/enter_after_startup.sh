#!/bin/bash
# Right after start-up the focus is on "Saida": Enter or Space presses it and the
# program ends with status 0, writing nothing.
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 3
cp "$WORK/game/$DB" "$WORK/original.avm"
for pressed in Return space; do
    start_app "$WORK/game"
    find_window
    key "$pressed"
    wait_app 10
    [ "$APP_STATUS" -eq 0 ] || fail "$pressed after start-up: status $APP_STATUS"
    cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "$pressed after start-up changed the database"
done
