#!/bin/bash
# Move to a record, "Aceito", type a new name, "Grava": the file, read through a
# separate connection, holds the new name in that record and nothing else changed;
# the untouched database was kept beside it as stshv11.avm.bak.
source "$(dirname "$0")/lib.sh" "$@"

game="$WORK/game"
make_game_dir "$game" 6
cp "$game/$DB" "$WORK/original.avm"
new_name="Joana Conceição Brandão"

start_app "$game"
find_window
for button in next next next previous; do
    click_navigator "$button"
done
expect_text3 "$(name_of "$game/$DB" 3)"

click_control cmdAdd
click_control Text3
key ctrl+a
paste_text "$new_name"
click_control cmdUpdate
wait_for_name "$game/$DB" 3 "$new_name"
expect_text3 "$new_name"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"

everything_but_names='SELECT rowid, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga
                      FROM Disponiveis ORDER BY rowid'
other_names='SELECT rowid, Nome FROM Disponiveis WHERE rowid <> 3 ORDER BY rowid'
[ "$(sql "$game/$DB" "PRAGMA integrity_check")" = "'ok'" ] || fail "the database is damaged"
[ "$(sql "$game/$DB" "$everything_but_names")" = "$(sql "$WORK/original.avm" "$everything_but_names")" ] ||
    fail "fields other than Nome changed"
[ "$(sql "$game/$DB" "$other_names")" = "$(sql "$WORK/original.avm" "$other_names")" ] ||
    fail "the names of other records changed"
[ "$(name_of "$game/$DB" 3)" = "$new_name" ] || fail "record 3 holds '$(name_of "$game/$DB" 3)'"

[ -e "$game/$DB.bak" ] || fail "no $DB.bak was kept"
everything='SELECT rowid, * FROM Disponiveis ORDER BY rowid'
[ "$(sql "$game/$DB.bak" "$everything")" = "$(sql "$WORK/original.avm" "$everything")" ] ||
    fail "$DB.bak is not the untouched database"
