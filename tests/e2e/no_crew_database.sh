#!/bin/bash
# Started where there is no usable crew database, the program reports the error in
# a message box titled with its own name, and on standard error, and once the box is
# answered ends with a non-zero status. It never creates or changes the file.
source "$(dirname "$0")/lib.sh" "$@"

# case: how the game directory is made
cases=(missing not_a_database no_crew_table missing_field)

prepare() {
    local dir=$1
    mkdir -p "$dir"
    case $2 in
    missing) ;;
    not_a_database) printf 'not a database\n%.0s' {1..200} >"$dir/$DB" ;;
    no_crew_table) sqlite3 "$dir/$DB" "CREATE TABLE Outra (Nome TEXT)" ;;
    missing_field)
        sqlite3 "$dir/$DB" "CREATE TABLE Disponiveis (Nome TEXT, Foto BLOB, Profissao TEXT, Valor INTEGER,
            StatusA INTEGER, StatusB TEXT, Area TEXT, Saude REAL, Stress INTEGER)" ;;
    esac
}

for case in "${cases[@]}"; do
    dir="$WORK/$case"
    prepare "$dir" "$case"
    before=$(ls -l --time-style=+%s.%N "$dir"; [ -e "$dir/$DB" ] && md5sum <"$dir/$DB")
    start_app "$dir"
    find_message_box
    [ "$(window_name "$BOX")" = "zylcrew" ] || fail "$case: message box titled '$(window_name "$BOX")'"
    xdotool windowfocus --sync "$BOX" || fail "$case: cannot focus the message box"
    key Return
    wait_app 10
    [ "$APP_STATUS" -ne 0 ] || fail "$case: the program ended with status 0"
    # The box's text goes to standard error too, on one line.
    grep -qE "^zylcrew: Erro de execução '[0-9]+': .+" "$WORK/app.log" ||
        fail "$case: standard error does not say what the box said: $(cat "$WORK/app.log")"
    after=$(ls -l --time-style=+%s.%N "$dir"; [ -e "$dir/$DB" ] && md5sum <"$dir/$DB")
    [ "$before" = "$after" ] || fail "$case: the directory changed: $before => $after"
done
