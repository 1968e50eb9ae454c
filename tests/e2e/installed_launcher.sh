#!/bin/bash
# The program as a player gets it: installed with `cmake --install --strip` (a package's
# programs carry no debugging information, which names the build folder) into a fresh prefix,
# started through the installed launcher on a game folder from elsewhere. The window opens
# in that folder, the cues reach a private sound server's null sink through the installed
# sound module, a rename is saved, and the launcher remembers the folder for a start without
# an argument. No installed program carries a path of the build or source tree.
# Arguments: the program, the crew database generator, the build tree, the source tree, and
# "sanitized" for a build with the sanitizers, whose checks name source files in the programs.
source "$(dirname "$0")/lib.sh" "$1" "$2"
BUILD_DIR=$(cd "$3" && pwd -P)
SOURCE_DIR=$(cd "$4" && pwd -P)
SANITIZED=${5:-plain}
SOUND_SERVER=$SOURCE_DIR/tests/support/sound-server

for tool in parecord pacat sox; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$("$SOUND_SERVER" kind)" != none ] || skip "no sound server to start"

root=$WORK/root
cmake --install "$BUILD_DIR" --prefix "$root" --strip >"$WORK/install.log" 2>&1 || fail "cmake --install failed: $(cat "$WORK/install.log")"
launcher=$root/bin/zylcrew-open
[ -x "$launcher" ] || fail "no launcher installed"
module=$(find "$root" -name libzylcue.so)
[ -n "$module" ] || fail "no sound module installed"
for file in "$root/bin/zylcrew" "$launcher" "$module"; do
    [ "$SANITIZED" = sanitized ] && break
    for dir in "$BUILD_DIR" "$SOURCE_DIR"; do
        ! strings "$file" | grep -qF "$dir" || fail "${file#"$root"/} carries the path $dir"
    done
done

runtime=$WORK/runtime
"$SOUND_SERVER" start "$runtime" >"$WORK/server.log" 2>&1 || fail "no sound server: $(cat "$WORK/server.log")"
AT_EXIT+=('"$SOUND_SERVER" stop "$runtime"')
config=$WORK/config
elsewhere=$WORK/elsewhere
mkdir -p "$elsewhere"

# start_launcher [ARGUMENT]: the installed launcher, from another folder, on the private server.
start_launcher() {
    : >"$WORK/app.log"
    (cd "$elsewhere" && exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u PULSE_SERVER XDG_RUNTIME_DIR="$runtime" \
        XDG_CONFIG_HOME="$config" "$launcher" "$@") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

game=$WORK/game
make_game_dir "$game" 4
new_name="Ana Luísa Prates"

# A null sink with nothing playing renders ahead of time and its monitor may give the
# recorder a moment's data and then none; a stream of silence keeps it in step.
XDG_RUNTIME_DIR=$runtime pacat --playback --latency-msec=20 -d cap /dev/zero &
silence=$!
recording=$WORK/recording.wav
XDG_RUNTIME_DIR=$runtime parecord --latency-msec=20 -d cap.monitor --file-format=wav "$recording" &
recorder=$!
AT_EXIT=('kill -INT "$recorder" 2>/dev/null' 'kill "$silence" 2>/dev/null' "${AT_EXIT[@]}")
# Recording has begun once silence arrives in the file.
tries=0
until [ "$(stat -c %s "$recording" 2>/dev/null || echo 0)" -gt 8864 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the recorder wrote nothing within 10 seconds"
    sleep 0.1
done

start_launcher "$game"
find_window
[ "$(readlink "/proc/$APP_PID/cwd")" = "$(cd "$game" && pwd -P)" ] ||
    fail "the editor runs in $(readlink "/proc/$APP_PID/cwd"), not in the game folder"
expect_text3 "$(name_of "$game/$DB" 1)"

click_navigator next
expect_text3 "$(name_of "$game/$DB" 2)"
click_control cmdAdd
click_control Text3
key ctrl+a
paste_text "$new_name"
click_control cmdUpdate
wait_for_name "$game/$DB" 2 "$new_name"

# The module that played the cues is the installed one.
loaded=$(grep -o '/[^ ]*libzylcue\.so' "/proc/$APP_PID/maps" | sort -u)
[ "$loaded" = "$module" ] || fail "the sound module loaded is '$loaded', not the installed $module"

# What the server had of the program, told should no click be heard.
XDG_RUNTIME_DIR=$runtime pactl list sink-inputs >"$WORK/streams.txt" 2>&1
click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "\"Saida\" ended the program with status $APP_STATUS"
sleep 0.3
kill -INT "$recorder"
wait "$recorder"
kill "$silence"
wait "$silence" 2>/dev/null
AT_EXIT=('"$SOUND_SERVER" stop "$runtime"')
level=$(sox "$recording" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
awk -v level="$level" 'BEGIN { exit !(level > 0.5) }' ||
    fail "no click reached the null sink (peak level '$level', $(sox --i -D "$recording" 2>&1) s recorded); the server's streams while the program ran: $(cat "$WORK/streams.txt")"
echo "the clicks reached the null sink of $("$SOUND_SERVER" kind) at peak level $level"
[ "$(name_of "$game/$DB" 2)" = "$new_name" ] || fail "the rename was not kept"
[ -e "$game/$DB.bak" ] || fail "no $DB.bak was kept"

# Started again without an argument, the launcher opens the folder it used last.
grep -qxF "lastGameFolder=$game" "$config/zylcrew/zylcrew-open.conf" 2>/dev/null ||
    fail "the launcher did not remember the game folder: $(cat "$config/zylcrew/zylcrew-open.conf" 2>&1)"
start_launcher
find_window
[ "$(readlink "/proc/$APP_PID/cwd")" = "$(cd "$game" && pwd -P)" ] ||
    fail "started without an argument, the editor runs in $(readlink "/proc/$APP_PID/cwd")"
expect_text3 "$(name_of "$game/$DB" 1)"
click_control BotaoFecha
wait_app 10
[ "$APP_STATUS" -eq 0 ] || fail "the second start ended with status $APP_STATUS"

# With no folder remembered, the launcher asks for one; a folder without a crew database
# is refused and the chooser asks again; the folder picked is opened and remembered.
# accept_chooser CHOOSER: Return in the chooser once what was typed has settled. Its completer
# may be showing its list of names, a short window of its own that would take the Return
# for itself: Escape closes that list first.
accept_chooser() {
    local id
    sleep 1
    for id in $(app_windows); do
        [ "$id" != "$1" ] || continue
        if [ "$(xwininfo -id "$id" | awk '/^ *Height:/ { print $2 }')" -lt 100 ]; then
            key Escape
        fi
    done
    key Return
}

rm -f "$config/zylcrew/zylcrew-open.conf"
other=$WORK/other-game
make_game_dir "$other" 3
start_launcher
chooser=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name 'Escolha a pasta do jogo' | head -n 1)
[ -n "$chooser" ] || fail "no folder chooser appeared"
xdotool windowfocus --sync "$chooser" || fail "cannot focus the chooser"
key ctrl+a
type_text "$elsewhere"
accept_chooser "$chooser"
# The refusal: a message box titled zylcrew-open (the completer's list has that name too,
# but is a short window).
BOX=""
for tries in $(seq 50); do
    for id in $(app_windows); do
        if [ "$(window_name "$id")" = zylcrew-open ] &&
            [ "$(xwininfo -id "$id" | awk '/^ *Height:/ { print $2 }')" -ge 100 ]; then
            BOX=$id
        fi
    done
    [ -z "$BOX" ] || break
    sleep 0.2
done
[ -n "$BOX" ] || fail "no refusal appeared for a folder without a crew database"
xdotool windowfocus --sync "$BOX" && key Return
chooser=$(timeout 10 xdotool search --sync --onlyvisible --pid "$APP_PID" --name 'Escolha a pasta do jogo' | head -n 1)
[ -n "$chooser" ] || fail "the chooser did not ask again"
xdotool windowfocus --sync "$chooser" || fail "cannot focus the chooser"
key ctrl+a
type_text "$other"
accept_chooser "$chooser"
find_window
[ "$(readlink "/proc/$APP_PID/cwd")" = "$(cd "$other" && pwd -P)" ] ||
    fail "the editor runs in $(readlink "/proc/$APP_PID/cwd"), not in the folder picked"
expect_text3 "$(name_of "$other/$DB" 1)"
click_control BotaoFecha
wait_app 10
grep -qxF "lastGameFolder=$other" "$config/zylcrew/zylcrew-open.conf" || fail "the folder picked was not remembered"
grep -q "erro 3024" "$WORK/app.log" || fail "the refusal was not printed: $(cat "$WORK/app.log")"
