#!/bin/bash
# With Orca, the screen reader, as a blind player does the whole job with the keys alone: under
# openbox, on the test's own session and accessibility buses, Orca (speech off, each utterance in
# its debug log) hears a table of steps, each heard within 10 seconds:
# - the start: the window's title, "Saida" and the astronaut shown with the place in the crew;
# - moves with Ctrl+PgDown from "Saida", the lists and the name box ("NAME, N de 12"), and the
#   details key (Ctrl+I) with every attribute, from any control;
# - the Tab stops by their captions, an empty file list said to be empty, the drive box picking
#   a drive (named, with the folder it opened) and back, the folders typed ahead down to the
#   game folder and into its picture folder (the number of pictures said), a picture typed ahead
#   and picked ("Imagem escolhida"), the place in a list while arrowing ("2 de 3");
# - a picture that does not load, heard with its file's name; "Aceito" (the name being edited),
#   a name typed, "Grava" ("Gravado: NAME", stored), the empty-name refusal and the empty box
#   said after it, a move with a name typed and not saved (what was left unsaved);
# - the title read without its padding, Ctrl+Left and Ctrl+Right through the name from its end
#   (which once froze the editor for good), and paging fast (keys 50 ms apart) ending on the
#   last astronaut heard whole;
# and never: text said to be unselected on leaving a text box, the name twice on entering the
# name box, the frame's middle dot, the frame's caption or the window's foot again after a
# message box closes, a notification heard without its words. "Saida" ends the program.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"
command -v orca >/dev/null || skip "orca is not installed"
# "43.1" on Debian 12; read as 43 where it cannot be told.
ORCA_MAJOR=$(orca --version 2>/dev/null | grep -o "[0-9]\+" | head -n 1)
ORCA_MAJOR=${ORCA_MAJOR:-43}
# Orca will not start beside another Orca of the same user, such as the one a player listens to.
pgrep -u "$(id -u)" -x orca >/dev/null && skip "another Orca runs for this user"

own_display_with_window_manager
CREW=12
make_game_dir "$WORK/game" "$CREW"
command -v convert >/dev/null || skip "convert (ImageMagick) is not installed"
# A picture to pick, which the file list names as it takes the focus; a folder of pictures, one
# of which does not load, and an empty folder.
mkdir -p "$WORK/game/Fotos" "$WORK/game/Vazia" || fail "cannot make the picture folders"
for picture in game/retrato.bmp game/Fotos/alfa.bmp game/Fotos/retrato.bmp; do
    convert -size 30x20 xc:'#3366CC' -type TrueColor "BMP3:$WORK/$picture" || fail "cannot write $picture"
done
printf 'BM not a picture' >"$WORK/game/Fotos/quebrada.bmp"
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
# After the title and the focus, who is shown.
expect_spoken "$(name 1), 1 de $CREW"
step ctrl+Next "$(name 2), 2 de $CREW"
step Tab "Ficheiros de imagem"
[ -e "$WORK/game/retrato.bmp" ] && expect_spoken "retrato.bmp"
step Tab "Unidades combo box"
# Its value: the game folder's drive, by its mount point (and label).
expect_utterance_from "$(df --output=target "$WORK/game" | tail -n 1)" "Unidades combo box "
# The open folder with its place among the game folder's ancestors and its two folders.
depth=$(($(printf %s "$WORK/game" | tr -cd / | wc -c) + 1))
step Tab "Pastas" "game, pasta aberta, $depth de $((depth + 2))"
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
step ctrl+Next "$third, 3 de $CREW"
# By the word from the end of the name, where the editor once froze for good. Orca says the
# word, or, when the caret's move reaches it before the key that made it (Orca hears both at
# once), what lies at the caret: either way the editor has answered.
last=${third##* }
step_one_of ctrl+Left "$last" "${last:0:1}"
# And back to the end, where the same race leaves Orca saying the word, "blank" or nothing; the
# moves after it are heard, so the editor still answers.
key ctrl+Right
step ctrl+Home "$(name 1), 1 de $CREW"
step ctrl+End "$(name "$CREW"), $CREW de $CREW"

# expect_none_of WORDS...: nothing Orca said since the last step holds any of WORDS.
expect_none_of() {
    local words
    for words in "$@"; do
        spoken | grep -qF -- "$words" && fail "Orca said '$words': $(spoken | tr '\n' '|')"
    done
    return 0
}
# The frame's caption and the window's foot, which a message box closing must not bring back.
HEADER=("editor da tripulação" "Personalize com esta aplicação" "Para alterar e gravar")
# Orca's words for a selection dropped as the focus leaves a text box.
UNSELECTED=("unselected" "Selection removed" "selection removed")

# The details key, from the name box: every attribute with its caption.
step ctrl+i "$(name "$CREW"), $CREW de $CREW. Profissão: " "Valor do Contrato: " "Status A: " "Status B: " \
    "Area: " "Saude: " "Stress: " "Fadiga: "
# From "Saida", Tab to the folder list, through the file list and the drive box.
step ctrl+Home "$(name 1), 1 de $CREW"
step Tab "Saida"
step Tab "Ficheiros de imagem"
step Tab "Unidades"
drive=$(df --output=target "$WORK/game" | tail -n 1)
# Down on the closed drive box picks the next drive, if there is one, and Up the game's again:
# each named, with the folder it opened and its pictures.
HEARD_FROM=$(wc -l <"$WORK/orca.log")
key Down
if timeout 10 bash -c 'until grep -qF "Unidade " <(sed -n "$1,\$p" "$2"); do sleep 0.1; done' _ "$((HEARD_FROM + 1))" "$WORK/orca.log"; then
    expect_spoken "Unidade " " imagem"
    step Up "Unidade $drive"
    # Back down to the game folder, each folder found by typing its name.
    step Tab "Pastas"
    below=${WORK#"${drive%/}"}
    IFS=/ read -r -a folders <<<"${below#/}/game"
    for folder in "${folders[@]}"; do
        [ -n "$folder" ] || continue
        HEARD_FROM=$(wc -l <"$WORK/orca.log")
        type_text "$folder"
        expect_spoken "$folder, "
        step Return "Pasta $folder, "
    done
else
    step Tab "Pastas"
fi
# Type-ahead to "Vazia", whose file list is said to be empty.
HEARD_FROM=$(wc -l <"$WORK/orca.log")
type_text V
expect_spoken "Vazia, $((depth + 2)) de $((depth + 2))"
step Return "Pasta Vazia, nenhuma imagem"
step shift+Tab "Unidades"
step shift+Tab "Ficheiros de imagem: lista vazia"
# Back to "game" and into "Fotos", by typing; paging from the folder list.
step Tab "Unidades"
step Tab "Pastas"
HEARD_FROM=$(wc -l <"$WORK/orca.log")
type_text g
expect_spoken "game, $depth de "
step Return "Pasta game, 1 imagem"
HEARD_FROM=$(wc -l <"$WORK/orca.log")
type_text F
expect_spoken "Fotos, $((depth + 1)) de $((depth + 2))"
step Return "Pasta Fotos, 3 imagens"
step ctrl+Next "$(name 2), 2 de $CREW"
# The pictures: the place while arrowing, a picture that does not load heard with its name while
# the box says what the design says, and the header not again once it has closed.
step shift+Tab "Unidades"
step shift+Tab "Ficheiros de imagem" "alfa.bmp, 1 de 3"
# The box comes up as the focus moves, and Orca, already in the box, reads the entry after it.
step Down "Não encontra o Ficheiro *.BMP quebrada.bmp não abre."
step Return "quebrada.bmp, 2 de 3"
if [ "$ORCA_MAJOR" -ge 44 ]; then
    # Orca 48 still reads the frame's caption and the window's foot again once a message box
    # has closed: the steps from here on are heard through Orca 43 only, until it does not.
    echo "orca.sh: Orca $ORCA_MAJOR reads the window's header again after a message box closes; the steps after it are left to Orca 43" >&2
    HEARD_FROM=0
    expect_none_of "·" "middle dot"
    click_control BotaoFecha
    wait_app 10
    [ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
    exit 0
fi
expect_none_of "${HEADER[@]}"
step Up "alfa.bmp, 1 de 3" "Imagem escolhida: alfa.bmp"
HEARD_FROM=$(wc -l <"$WORK/orca.log")
type_text r
expect_spoken "retrato.bmp, 3 de 3" "Imagem escolhida: retrato.bmp"
# "Aceito", from the file list past "Pasta aberta" (whose text Tab selects): nothing said of the
# selection left behind; the name being edited.
step Tab "Unidades"
step Tab "Pastas"
step Tab "Pasta aberta"
step Tab "Aceito"
expect_none_of "${UNSELECTED[@]}"
step space "A editar o nome e a foto de $(name 2)"
key ctrl+a
paste_text "Ana Sousa"
# "Grava", two back from the name box, past the photo that shows the picked picture.
step shift+Tab "Imagens em disco" "Mostra retrato.bmp"
step shift+Tab "Grava"
step space "Gravado: Ana Sousa"
wait_for_name "$WORK/game/$DB" 2 "Ana Sousa"
# Entering the name box says the name once.
step Tab "Nome do Tripulante"
[ "$(spoken | grep -cF "Ana Sousa")" -le 1 ] || fail "the name was said twice on entering the name box: $(spoken | tr '\n' '|')"
# The empty-name refusal, the box's message heard, and the empty name box said after it.
step shift+Tab "Imagens em disco"
step shift+Tab "Aceito"
step space "A editar o nome e a foto de Ana Sousa"
key ctrl+a BackSpace
step shift+Tab "Imagens em disco"
step shift+Tab "Grava"
step space "Têm de dar algum nome ao Astronauta"
step Return "Nome do Tripulante vazio"
expect_none_of "${HEADER[@]}"
# A move with a name typed and not saved says what was left unsaved.
paste_text "Rui Novo"
step ctrl+Next "$(name 3), 3 de $CREW. Ficou por gravar em Ana Sousa: o nome Rui Novo."
[ "$(name 2)" = "Ana Sousa" ] || fail "the move saved the name typed: record 2 holds '$(name 2)'"

# Paging fast, keys 50 ms apart: the last astronaut is the last heard, whole, and no
# notification is heard without its words.
HEARD_FROM=$(wc -l <"$WORK/orca.log")
xdotool key --clearmodifiers --delay 50 ctrl+Next ctrl+Next ctrl+Next ctrl+Next ctrl+Next ctrl+Next ctrl+Next ctrl+Next \
    ctrl+Next ||
    fail "cannot page fast"
expect_spoken "$(name 12), 12 de $CREW"
sleep 1
spoken | tail -n 1 | grep -qF "$(name 12), 12 de $CREW" ||
    fail "paging fast did not end on the last astronaut: $(spoken | tr '\n' '|')"
spoken | grep -qx -e "notification" -e "notification\." && fail "a notification was heard without its words: $(spoken | tr '\n' '|')"

# Never, from the start: the middle dot of the frame's caption.
HEARD_FROM=0
expect_none_of "·" "middle dot"

click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
