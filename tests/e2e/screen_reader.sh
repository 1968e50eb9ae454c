#!/bin/bash
# As a screen reader sees the program, through the real accessibility bus (AT-SPI): the name
# box and the navigator's buttons are found by their names, pressing "Seguinte" and then
# "Último" through their actions pages the crew, and the name box then reads each new name.
source "$(dirname "$0")/lib.sh" "$@"

[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

make_game_dir "$WORK/game" 4
cp "$WORK/game/$DB" "$WORK/original.avm"
private_session_bus
# What a screen reader does as it starts: it tells the desktop that assistive technology is about.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
    fail "the accessibility bus does not start: $(cat "$WORK/bus.log")"
start_app "$WORK/game"
find_window

timeout 60 /usr/bin/python3 "$(dirname "$0")/screen_reader.py" Seguinte Último >"$WORK/read" 2>"$WORK/reader.log" ||
    fail "the screen reader's view: $(cat "$WORK/reader.log")"
expected="$(name_of "$WORK/game/$DB" 1)
$(name_of "$WORK/game/$DB" 2)
$(name_of "$WORK/game/$DB" 4)"
[ "$(cat "$WORK/read")" = "$expected" ] || fail "the name box read '$(cat "$WORK/read")', expected '$expected'"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "paging changed the database"
