#!/bin/bash
# Figures for zylcrew-tripulacao, each beside its baseline measured in the same run:
#   export of a crew of 1,000,000 records with 16 x 16 icons against the sqlite3 tool writing
#   the same CSV (.mode csv) and the same photo files (writefile());
#   import of the same crew, every name and every photo changed, against the sqlite3 tool
#   applying the same UPDATEs (readfile()) in one transaction;
#   the first import, which also makes the backup copy, against the same sqlite3 import, and
#   beside it cp of the same crew file;
#   peak resident memory of both at 10 and at 1,000,000 records.
# Builds the preset bench (build-bench/) and keeps the crews in build-bench/bench-data/, like
# scripts/bench. The big case writes two million small files; it takes some minutes and a few
# GB, freed once the figures are printed (deleting two million files takes a while too).
# Prints one line per figure; asserts nothing.
#   ZYL_COMPANION_RECORDS=100000 bench/companion.sh   # a smaller crew for a quick look
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
RECORDS=${ZYL_COMPANION_RECORDS:-1000000}

scripts/install-deps
# After install-deps: reading the presets takes python3.
BUILD=$(zyl_build_dir bench)
DATA=$BUILD/bench-data
zyl_build bench zylcrew-tripulacao make_crew_db proc_peak

TRIPULACAO=$BUILD/zylcrew-tripulacao
PEAK=$BUILD/bench/proc_peak
MAKE_CREW_DB=$BUILD/tools/make_crew_db/make_crew_db
WORK=$(mktemp -d -p "$BUILD")
trap 'rm -rf "$WORK"' EXIT

crew() { # crew DIR COUNT: the same crews as scripts/bench makes
    if [ ! -f "$DATA/$1/stshv11.avm" ]; then
        echo "making $1 ($2 records, small-ico photos)" >&2
        mkdir -p "$DATA/$1"
        "$MAKE_CREW_DB" "$DATA/$1/stshv11.avm" "$2" --photos=small-ico --seed=7
    fi
}

# The export through sqlite3: the same columns, the photo's file named and written in the same
# pass, as .mode csv writes them.
sqlite_export_script() { # sqlite_export_script TARGET
    cat <<SQL
.headers on
.mode csv
.once $1/tripulacao.csv
SELECT rowid, Nome, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga,
       CASE WHEN Foto IS NULL OR length(Foto) = 0 THEN ''
            WHEN writefile('$1/fotos/' || rowid || ext, Foto) >= 0 THEN 'fotos/' || rowid || ext END AS Foto
FROM (SELECT rowid, *, CASE WHEN hex(substr(Foto, 1, 2)) = '424D' THEN '.bmp'
                            WHEN hex(substr(Foto, 1, 4)) = '00000100' THEN '.ico'
                            WHEN hex(substr(Foto, 1, 4)) IN ('D7CDC69A', '01000900', '02000900') THEN '.wmf'
                            ELSE '.bin' END AS ext
      FROM Disponiveis) ORDER BY rowid;
SQL
}

# From an export: a CSV with every name changed and every record given another record's photo
# file, each row with its fingerprint, and the same changes as one transaction of UPDATEs for the sqlite3 tool.
make_edits() { # make_edits EXPORT_DIR
    python3 - "$1" <<'EOF2'
import csv, os, sys
folder = sys.argv[1]
with open(os.path.join(folder, 'tripulacao.csv'), encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
header, body = rows[0], rows[1:]
rowid, nome, foto = header.index('rowid'), header.index('Nome'), header.index('Foto')
# A player's sheet keeps the export's fingerprints, which the import checks each row against.
fingerprint = header.index('Impressao')
photos = [r[foto] for r in body]
def quoted(text):
    return "'" + text.replace("'", "''") + "'"
with open(os.path.join(folder, 'editado.csv'), 'w', encoding='utf-8', newline='') as out, \
     open(os.path.join(folder, 'editado.sql'), 'w', encoding='utf-8') as sql:
    writer = csv.writer(out, lineterminator='\r\n')
    writer.writerow(['rowid', 'Nome', 'Foto', 'Impressao'])
    sql.write('BEGIN;\n')
    for i, r in enumerate(body):
        name = r[nome] + ' II'
        photo = photos[(i + 1) % len(photos)] if photos else ''
        writer.writerow([r[rowid], name, photo, r[fingerprint]])
        path = os.path.join(folder, photo)
        sql.write('UPDATE Disponiveis SET Nome = %s, Foto = readfile(%s) WHERE rowid = %s;\n'
                  % (quoted(name), quoted(path), r[rowid]))
    sql.write('COMMIT;\n')
EOF2
}

# measure DIR COMMAND...: "ms kB" of one run in DIR. What the run before left to write back
# (a million files, a database) is written first, so that it falls on neither command's time.
measure() {
    local dir=$1
    shift
    sync
    "$PEAK" --cwd "$dir" -- "$@"
}

crew crew-10 10
crew "crew-$RECORDS" "$RECORDS"

declare -A MS KB
for size in 10 "$RECORDS"; do
    source_db=$DATA/crew-$size/stshv11.avm
    echo "exporting $size records" >&2
    game=$WORK/game-$size
    mkdir -p "$game"
    cp "$source_db" "$game/stshv11.avm"
    # One untimed pass first, so that both exports read the database from the page cache.
    cat "$game/stshv11.avm" >/dev/null
    read -r MS[export-ours-$size] KB[export-ours-$size] < <(measure "$game" "$TRIPULACAO" exportar "$WORK/ours-$size")
    mkdir -p "$WORK/theirs-$size/fotos"
    sqlite_export_script "$WORK/theirs-$size" >"$WORK/export.sql"
    read -r MS[export-sqlite-$size] KB[export-sqlite-$size] < <(measure "$game" sqlite3 stshv11.avm ".read $WORK/export.sql")
    # The same rows and the same files; the CSV files differ only where sqlite3 writes a whole real as "88.0".
    if [ "$(wc -l <"$WORK/ours-$size/tripulacao.csv")" != "$(wc -l <"$WORK/theirs-$size/tripulacao.csv")" ] ||
       [ "$(find "$WORK/ours-$size/fotos" -type f | wc -l)" != "$(find "$WORK/theirs-$size/fotos" -type f | wc -l)" ]; then
        echo "note: the two exports differ in their rows or files" >&2
    fi

    echo "importing $size records" >&2
    make_edits "$WORK/ours-$size"
    # The first import also keeps the backup copy; the steady one finds it made.
    read -r MS[import-first-$size] KB[import-first-$size] < <(measure "$game" "$TRIPULACAO" importar "$WORK/ours-$size/editado.csv")
    cp "$source_db" "$game/stshv11.avm"
    read -r MS[import-ours-$size] KB[import-ours-$size] < <(measure "$game" "$TRIPULACAO" importar "$WORK/ours-$size/editado.csv")
    cp "$source_db" "$game/stshv11.avm"
    read -r MS[import-sqlite-$size] KB[import-sqlite-$size] < <(measure "$game" sqlite3 stshv11.avm ".read $WORK/ours-$size/editado.sql")
    # The backup copy is a page copy of the crew file: cp of the same file, for comparison.
    read -r MS[copy-cp-$size] KB[copy-cp-$size] < <(measure "$game" cp "$source_db" "$WORK/copy-$size.avm")
    rm -f "$WORK/copy-$size.avm"
    if [ "$(sqlite3 "$game/stshv11.avm" "SELECT count(*) FROM Disponiveis WHERE Nome LIKE '% II'")" != "$size" ]; then
        echo "note: the sqlite3 import did not change every name" >&2
    fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
big=$RECORDS
echo "zylcrew-tripulacao figures, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores of $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "export of $big records with 16 x 16 icons: ${MS[export-ours-$big]} ms, ratio $(ratio "${MS[export-ours-$big]}" "${MS[export-sqlite-$big]}") against sqlite3 .mode csv plus writefile() (${MS[export-sqlite-$big]} ms); goal at most 1.5"
echo "import of $big records, every name and photo changed, backup copy present: ${MS[import-ours-$big]} ms, ratio $(ratio "${MS[import-ours-$big]}" "${MS[import-sqlite-$big]}") against sqlite3 applying the same UPDATEs with readfile() in one transaction (${MS[import-sqlite-$big]} ms); goal at most 0.8"
echo "import of $big records, the first, backup copy made: ${MS[import-first-$big]} ms, ratio $(ratio "${MS[import-first-$big]}" "${MS[import-sqlite-$big]}") against the same sqlite3 import; goal at most 1.2"
echo "the backup copy: the first import took $(awk -v a="${MS[import-first-$big]}" -v b="${MS[import-ours-$big]}" 'BEGIN { printf "%.1f", a - b }') ms more than the one that found it made (copy, its check, its fsync); cp of the same file ($(mb "$(( $(stat -c %s "$DATA/crew-$big/stshv11.avm") / 1024 ))") MB) took ${MS[copy-cp-$big]} ms"
for task in export import-first import; do
    ours=${KB[$task-ours-$big]:-${KB[$task-$big]}}
    small=${KB[$task-ours-10]:-${KB[$task-10]}}
    echo "peak memory of $task at $big records: $(mb "$ours") MB, $(awk -v a="$ours" -v b="$small" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MB more than at 10 records ($(mb "$small") MB); goal at most 10 MB more"
done
echo "peak memory of sqlite3: export $(mb "${KB[export-sqlite-$big]}") MB, import $(mb "${KB[import-sqlite-$big]}") MB at $big records; $(mb "${KB[export-sqlite-10]}") MB and $(mb "${KB[import-sqlite-10]}") MB at 10"
