#!/bin/bash
# No question a screen reader asks of a text box can stop the program: through the real
# accessibility bus (AT-SPI), the name box, holding a name of three words, is asked for the
# character, word, sentence and line at, before and after its start, its middle, its end and past
# its end, and for the attribute run at each; every answer comes within 10 seconds, the attribute
# run covers the whole name. Then the name box and "Pasta aberta" hold each text of
# tests/support/accessible_texts.json (punctuation first or only, spaces, none, combining marks,
# emoji, right to left, long) and, with the drive box, are asked every boundary at every offset;
# each answer comes within 100 ms. The program still answers afterwards: "Saida" ends it.
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 3
private_accessibility_bus
start_app "$WORK/game"
find_window

timeout 600 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" "type:Pedro Martins Soares" boundaries \
    >/dev/null 2>"$WORK/reader.log" || fail "asking the name box: $(tail -n 5 "$WORK/reader.log")"
timeout 600 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" texts \
    >/dev/null 2>"$WORK/texts.log" || fail "asking the text boxes: $(tail -n 5 "$WORK/texts.log")"
grep -E 'slowest|asked again' "$WORK/texts.log"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
