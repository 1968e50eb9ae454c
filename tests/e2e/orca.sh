#!/bin/bash
# With Orca, the screen reader, as a blind player uses the editor: under openbox, on the test's
# own session and accessibility buses, Orca (speech off, each utterance in its debug log) hears
# a table of key presses, each within 10 seconds: the window and "Saida" at the start, a move
# with Ctrl+PgDown from "Saida" and from the name box ("NAME, N de 4"), the Tab stops by their
# captions with the drive shown and the open folder, "Aceito" taking the focus to the name box,
# "Imagens em disco" and back without the frame again, the title read without its padding,
# Ctrl+Left and Ctrl+Right through the name from its end (which once froze the editor for good)
# and back, and moves afterwards: the program still answers, and "Saida" ends it.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"
command -v orca >/dev/null || skip "orca is not installed"
# Orca will not start beside another Orca of the same user, such as the one a player listens to.
pgrep -u "$(id -u)" -x orca >/dev/null && skip "another Orca runs for this user"

own_display_with_window_manager
make_game_dir "$WORK/game" 4
# A picture to pick, which the file list names as it takes the focus.
if command -v convert >/dev/null; then
    convert -size 30x20 xc:'#3366CC' -type TrueColor "BMP3:$WORK/game/retrato.bmp" || fail "cannot write retrato.bmp"
fi
private_accessibility_bus

# Orca in English, so that its own words (roles, keys) are known; the program's are Portuguese.
# Its preferences are the test's own: they make it log what it says, with the rest of its
# debugging output, to standard error, which writes each line as it comes.
mkdir -p "$WORK/orca-prefs"
echo 'import orca.debug; orca.debug.debugLevel = orca.debug.LEVEL_INFO' >"$WORK/orca-prefs/orca-customizations.py"
LANG=C.UTF-8 LANGUAGE=en orca --disable speech --user-prefs "$WORK/orca-prefs" </dev/null >"$WORK/orca.out" 2>"$WORK/orca.log" &
ORCA_PID=$!
AT_EXIT+=('kill -9 "$ORCA_PID" 2>/dev/null; wait "$ORCA_PID" 2>/dev/null')

HEARD_FROM=0
# spoken: what Orca has said since the last step, one utterance a line (Orca logs each quoted,
# followed by its voice), and the messages it presented: with speech off, Orca 48 gives a
# notification's message to braille only, where Orca 43 still logs it as speech.
spoken() {
    sed -n "$((HEARD_FROM + 1)),\$p" "$WORK/orca.log" 2>/dev/null |
        sed -n -e "s/^.* - SPEECH OUTPUT: '\(.*\)' \{0,1\}{.*$/\1/p" \
            -e "s/^.* - BRAILLE: Display message: '\(.*\)' (flashTime: [0-9]*)$/\1/p"
}
# expect_spoken WORDS...: Orca says each of WORDS within 10 seconds of the step.
expect_spoken() {
    local words tries
    for words in "$@"; do
        tries=0
        until spoken | grep -qF -- "$words"; do
            tries=$((tries + 1))
            [ "$tries" -le 100 ] && kill -0 "$ORCA_PID" 2>/dev/null ||
                fail "Orca did not say '$words'; it said: $(spoken | tr '\n' '|') $(tail -n 3 "$WORK/orca.out")"
            sleep 0.1
        done
    done
}
# expect_utterance_from TEXT [AFTER]: Orca says a sentence that begins with TEXT within 10
# seconds, alone or after AFTER in the same utterance (Orca 48 says a combo box's value with its
# name and role, Orca 43 apart).
expect_utterance_from() {
    local tries=0
    until spoken | awk -v start="$1" -v after="${2:-}" '
        after != "" && index($0, after) == 1 { $0 = substr($0, length(after) + 1) }
        index($0, start) == 1 { found = 1 } END { exit !found }'; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "Orca said nothing beginning '$1'; it said: $(spoken | tr '\n' '|')"
        sleep 0.1
    done
}
# step_one_of KEY WORDS...: presses KEY and expects one of WORDS within 10 seconds.
step_one_of() {
    local pressed=$1 words tries=0
    shift
    HEARD_FROM=$(wc -l <"$WORK/orca.log")
    key "$pressed"
    while :; do
        for words in "$@"; do
            spoken | grep -qxF -- "$words" && return 0
        done
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "after $pressed Orca said none of: $*; it said: $(spoken | tr '\n' '|')"
        sleep 0.1
    done
}
# step KEY WORDS...: presses KEY once Orca has said all before it, and expects WORDS.
step() {
    local pressed=$1
    shift
    HEARD_FROM=$(wc -l <"$WORK/orca.log")
    key "$pressed"
    expect_spoken "$@"
}

tries=0
until grep -q -e "ORCA: Startup complete" -e "ORCA: Starting Atspi main event loop" "$WORK/orca.log"; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] && kill -0 "$ORCA_PID" 2>/dev/null || fail "Orca did not start within 30 seconds: $(tail -n 5 "$WORK/orca.log")"
    sleep 0.1
done
HEARD_FROM=$(wc -l <"$WORK/orca.log")
start_app "$WORK/game"
find_window
expect_spoken "Aplicação desenvolvida para o Jogo ZYL ver.: 1.1 - 1.2 ou CE" "Saida"

name() { name_of "$WORK/game/$DB" "$1"; }
third=$(name 3)
step ctrl+Next "$(name 2), 2 de 4"
step Tab "Ficheiros de imagem"
[ -e "$WORK/game/retrato.bmp" ] && expect_spoken "retrato.bmp"
step Tab "Unidades combo box"
# Its value: the game folder's drive, by its mount point (and label).
expect_utterance_from "$(df --output=target "$WORK/game" | tail -n 1)" "Unidades combo box "
step Tab "Pastas" "game, pasta aberta"
step Tab "Pasta aberta"
step Tab "Aceito"
step space "Nome do Tripulante"
# Back to "Imagens em disco" and on to the name box: the frame holding both is not presented
# again (its caption and the two sentences of the window's foot, some 30 words).
step shift+Tab "Imagens em disco"
step Tab "Nome do Tripulante"
spoken | grep -qF "editor da tripulação" && fail "Tab to the name box presented the frame again: $(spoken | tr '\n' '|')"
# Orca's "read title" (Insert+Enter on the keypad) presents the title without its padding: as a
# message, which with speech off goes to braille only.
HEARD_FROM=$(wc -l <"$WORK/orca.log")
key Insert+KP_Enter
tries=0
until sed -n "$((HEARD_FROM + 1)),\$p" "$WORK/orca.log" |
    grep -qF "BRAILLE LINE:  'Aplicação desenvolvida para o Jogo ZYL ver.: 1.1 - 1.2 ou CE'"; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "Orca's read title did not present the title"
    sleep 0.1
done
# The move leaves the caret at the end of the new name.
step ctrl+Next "$third, 3 de 4"
# By the word from the end of the name, where the editor once froze for good. Orca says the
# word, or, when the caret's move reaches it before the key that made it (Orca hears both at
# once), what lies at the caret: either way the editor has answered.
last=${third##* }
step_one_of ctrl+Left "$last" "${last:0:1}"
# And back to the end, where the same race leaves Orca saying the word, "blank" or nothing; the
# moves after it are heard, so the editor still answers.
key ctrl+Right
step ctrl+Home "$(name 1), 1 de 4"
step ctrl+End "$(name 4), 4 de 4"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
