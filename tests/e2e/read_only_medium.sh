#!/bin/bash
# A game folder on a file system mounted read-only, its backup copy already there: "Grava"
# writes nothing and says the folder cannot be written (3051), with the way out of copying
# the game to a folder that can be, not that the file's protection be taken off (3027).
# Mounting needs root and a mount namespace of the test's own, where the system allows one.
if [ -z "${ZYL_IN_OWN_MOUNTS:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "SKIP: mounting a file system needs root"; exit 77; }
    command -v unshare >/dev/null || { echo "SKIP: unshare is not installed"; exit 77; }
    unshare --mount --propagation private true 2>/dev/null ||
        { echo "SKIP: no mount namespace can be made here"; exit 77; }
    ZYL_IN_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh" "$@"

medium=$WORK/medium
mkdir -p "$medium"
mount -t tmpfs -o size=16m tmpfs "$medium" 2>/dev/null || skip "cannot mount a file system here"
AT_EXIT+=('umount -l "$medium" 2>/dev/null')
game=$medium/game
make_game_dir "$game" 3
cp "$game/$DB" "$game/$DB.bak"
cp "$game/$DB" "$WORK/before.avm"
mount -o remount,ro "$medium" || fail "cannot make the file system read-only"

start_app "$game"
find_window
click_control cmdAdd
click_control Text3
key ctrl+a
type_text "Novo Nome"
click_control cmdUpdate
find_message_box
xdotool windowfocus --sync "$BOX" || fail "cannot focus the message box"
key Return

tries=0
until grep -q "Erro 3051: " "$WORK/app.log"; do
    tries=$((tries + 1))
    [ "$tries" -le 25 ] || fail "standard error does not tell error 3051"
    sleep 0.2
done
grep -qF "a pasta '$game' do jogo é só de leitura" "$WORK/app.log" || fail "the message does not name the game folder"
grep -q "3027" "$WORK/app.log" && fail "the file's write protection was blamed"
cmp -s "$game/$DB" "$WORK/before.avm" || fail "the database changed"
kill -0 "$APP_PID" 2>/dev/null || fail "the refused save ended the program"
find_window
click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
