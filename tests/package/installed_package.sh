#!/bin/bash
# The package as a player has it, after `apt-get install ./zylcrew_….deb` on a fresh root of
# its release (scripts/other-release): the installed launcher, started from another folder on
# a game folder, opens the editor's window there on an Xvfb of the test's own under openbox,
# showing the first astronaut, and "Saida" ends it cleanly.
# Argument: the crew database generator. Needs the window tests' tools (tests/e2e/lib.sh).
NEEDS_DISPLAY=no
source "$(dirname "$0")/../e2e/lib.sh" /usr/bin/zylcrew "$1"
launcher=/usr/bin/zylcrew-open
[ -x "$launcher" ] || fail "the package installed no $launcher"
own_display_with_window_manager

game=$WORK/game
make_game_dir "$game" 3
elsewhere=$WORK/elsewhere
mkdir -p "$elsewhere"
: >"$WORK/app.log"
(cd "$elsewhere" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$WORK/config" "$launcher" "$game") >"$WORK/app.log" 2>&1 &
APP_PID=$!
find_window
[ "$(readlink "/proc/$APP_PID/cwd")" = "$(cd "$game" && pwd -P)" ] ||
    fail "the editor runs in $(readlink "/proc/$APP_PID/cwd"), not in the game folder"
expect_text3 "$(name_of "$game/$DB" 1)"
click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
echo "the installed launcher opened the window on the game folder: $(dpkg-query -W -f='${Package} ${Version}' zylcrew)"
