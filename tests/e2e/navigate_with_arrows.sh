#!/bin/bash
# The navigator's arrow buttons move through the crew in rowid order and Text3
# follows the current record; moving writes nothing.
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 6
cp "$WORK/game/$DB" "$WORK/original.avm"
start_app "$WORK/game"
find_window
expect_text3 "$(name_of "$WORK/game/$DB" 1)"

# button, then the rowid of the record current after it
steps=(
    next 2
    next 3
    last 6
    previous 5
    first 1
    next 2
)
for ((i = 0; i < ${#steps[@]}; i += 2)); do
    click_navigator "${steps[i]}"
    expect_text3 "$(name_of "$WORK/game/$DB" "${steps[i + 1]}")"
done

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "moving changed the database"
