#!/bin/bash
# As a screen reader sees the program, through the real accessibility bus (AT-SPI): the name
# box and the navigator's buttons are found by their names, pressing "Seguinte" and then
# "Último" through their actions pages the crew, and the name box then reads each new name.
# Then "Aceito", a new name put in the name box and "Grava", all through the bus, save it in
# the record shown and in no other.
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 4
cp "$WORK/game/$DB" "$WORK/original.avm"
private_accessibility_bus
start_app "$WORK/game"
find_window

timeout 60 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" page:Seguinte page:Último >"$WORK/read" 2>"$WORK/reader.log" ||
    fail "the screen reader's view: $(cat "$WORK/reader.log")"
expected="$(name_of "$WORK/game/$DB" 1)
$(name_of "$WORK/game/$DB" 2)
$(name_of "$WORK/game/$DB" 4)"
[ "$(cat "$WORK/read")" = "$expected" ] || fail "the name box read '$(cat "$WORK/read")', expected '$expected'"

cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "paging changed the database"

new_name="Joana Figueira"
others_before=$(sql "$WORK/game/$DB" "SELECT rowid, Nome, hex(Foto) FROM Disponiveis WHERE rowid <> 4")
timeout 60 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" press:Aceito "type:$new_name" press:Grava \
    >/dev/null 2>"$WORK/reader.log" || fail "renaming as a screen reader: $(cat "$WORK/reader.log")"
wait_for_name "$WORK/game/$DB" 4 "$new_name"
[ "$(sql "$WORK/game/$DB" "SELECT rowid, Nome, hex(Foto) FROM Disponiveis WHERE rowid <> 4")" = "$others_before" ] ||
    fail "another record changed"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
