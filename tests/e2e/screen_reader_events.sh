#!/bin/bash
# What a screen reader follows, through the real accessibility bus (AT-SPI): each move through
# the crew, by the keys, from "Saida" and from the name box, shows a notification named by the
# astronaut and the place in the crew ("NAME, 2 de 4"), while the focus stays; "Aceito" takes
# the focus to the name box. The window is a frame named by its title as it is read, the drive
# box has its shown drive selected, the folder list names the open folder, neither the
# background nor the captions that value labels read out are showing, and "Imagens em disco"
# lies in the frame with its caption.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"

own_display_with_window_manager
make_game_dir "$WORK/game" 4
private_accessibility_bus
start_app "$WORK/game"
find_window

/usr/bin/python3 "$(dirname "$0")/screen_reader_events.py" listen >>"$WORK/heard" 2>"$WORK/listener.log" &
LISTENER_PID=$!
AT_EXIT+=('kill "$LISTENER_PID" 2>/dev/null; wait "$LISTENER_PID" 2>/dev/null')

# expect_heard LINE: the listener has printed LINE within 10 seconds. It appends, so that the
# file can be emptied between steps.
expect_heard() {
    local tries=0
    until grep -qxF -- "$1" "$WORK/heard"; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "not heard: '$1'; heard: $(cat "$WORK/heard"; cat "$WORK/listener.log")"
        sleep 0.1
    done
}
expect_heard listening

name() { name_of "$WORK/game/$DB" "$1"; }
# The focus starts on "Saida".
key ctrl+Next
expect_heard "showing notification: $(name 2), 2 de 4"
for step in Tab Tab Tab Tab Tab space; do
    key "$step"
    sleep 0.3
done
expect_heard "focused text: Nome do Tripulante"
: >"$WORK/heard"
for step in "ctrl+Next:3, 3 de 4" "ctrl+End:4, 4 de 4" "ctrl+Home:1, 1 de 4" "ctrl+Prior:1, 1 de 4"; do
    key "${step%%:*}"
    place=${step#*:}
    expect_heard "showing notification: $(name "${place%%,*}"),${place#*,}"
    : >"$WORK/heard"
done
grep -q '^focused' "$WORK/heard" && fail "a move moved the focus: $(cat "$WORK/heard")"

timeout 60 /usr/bin/python3 "$(dirname "$0")/screen_reader_events.py" states >"$WORK/states" 2>"$WORK/states.log" ||
    fail "reading the controls' states: $(cat "$WORK/states.log")"
for line in "window frame: Aplicação desenvolvida para o Jogo ZYL ver.: 1.1 - 1.2 ou CE" \
    "drive selected: 1" "folder game, pasta aberta" "'Imagens em disco' in: zylcrew, editor da tripulação da ISS para o jogo ZYL" \
    "showing image: Imagens em disco" "showing image: Fotos em arquivo" "showing label: Profissão: $(sql "$WORK/game/$DB" "SELECT Profissao FROM Disponiveis WHERE rowid = 1" | tr -d "'")"; do
    grep -qxF -- "$line" "$WORK/states" || fail "not told: '$line'; told: $(cat "$WORK/states")"
done
for hidden in "showing image: " "showing label: Profissão:" "showing label: Fadiga:"; do
    grep -qxF -- "$hidden" "$WORK/states" && fail "shown to assistive technology: '$hidden'"
done

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
