#!/bin/bash
# Started with no display to open its window on, none named or one that does not answer,
# the program says so in one line on standard error and ends with status 1 rather than
# aborting; it leaves the crew database alone.
NEEDS_DISPLAY=no
source "$(dirname "$0")/lib.sh" "$@"

make_game_dir "$WORK/game" 2
cp "$WORK/game/$DB" "$WORK/original.avm"

# A display number nothing answers on.
silent=99
while DISPLAY=":$silent" xdpyinfo >/dev/null 2>&1; do
    silent=$((silent + 1))
done

# case, then the environment the program starts with
cases=(
    "none named" "-u DISPLAY"
    "not answering" "DISPLAY=:$silent"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    case=${cases[i]}
    # shellcheck disable=SC2086
    (cd "$WORK/game" && exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE ${cases[i + 1]} \
        timeout 30 "$ZYLCREW") >"$WORK/out" 2>&1
    status=$?
    [ "$status" -eq 1 ] || fail "$case: the program ended with status $status: $(cat "$WORK/out")"
    [ "$(wc -l <"$WORK/out")" -eq 1 ] || fail "$case: the program said more than one line: $(cat "$WORK/out")"
    grep -q '^zylcrew: não há ecrã onde abrir a janela: .*DISPLAY' "$WORK/out" ||
        fail "$case: the program said '$(cat "$WORK/out")'"
    cmp -s "$WORK/game/$DB" "$WORK/original.avm" || fail "$case: the database changed"
done
[ ! -e "$WORK/game/$DB.bak" ] || fail "a backup was made"
