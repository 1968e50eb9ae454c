#!/bin/bash
# Checks a built package as Debian and the desktop see it: lintian reports no error, the
# desktop entry, the AppStream metadata and the file type validate, the icons have their
# sizes, the programs carry their version note and no path of the tree they were built in,
# the package, the metadata and the manual pages give one version, the package is named for
# the Debian release it was built on (this one), and the editor's manual page explains every
# error number.
# Usage: check_package.sh PACKAGE.deb SOURCE_DIR [BUILD_DIR...]
set -u
deb=$1
source_dir=$2
shift 2
build_dirs=("$@")
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

[ -f "$deb" ] || { echo "FAIL: no package at '$deb'" >&2; exit 1; }
for tool in lintian desktop-file-validate appstreamcli update-mime-database readelf strings file; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root" || { echo "FAIL: cannot unpack $deb" >&2; exit 1; }

version=$(grep -m1 -o 'project(zylcrew VERSION [0-9.]*' "$source_dir/CMakeLists.txt" | awk '{ print $3 }')
[ -n "$version" ] || fail "no project version in $source_dir/CMakeLists.txt"

echo "== lintian"
# --fail-on error: warnings are printed and explained in the README, errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

echo "== desktop entry"
desktop-file-validate "$root/usr/share/applications/zylcrew.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=zylcrew-open %f' "$root/usr/share/applications/zylcrew.desktop" || fail "the entry does not run the launcher"

echo "== AppStream metadata"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata"
appstreamcli validate --no-net "${metainfo[@]}" || fail "the AppStream metadata does not validate"
grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "the metadata's release is not $version"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "${metainfo[0]}" || fail "the metadata names no licence"

echo "== file type"
mime=$root/check/mime
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/zylcrew.xml" "$mime/packages/"
XDG_DATA_HOME=$root/check update-mime-database "$mime" 2>&1 | tee "$root/mime.log"
[ ! -s "$root/mime.log" ] || fail "update-mime-database complains about the file type"
grep -q '^50:application/x-zylcrew-crew:stshv11.avm:cs$' "$mime/globs2" || fail "no case-sensitive glob for stshv11.avm"
grep -qx 'application/x-zylcrew-crew application/vnd.sqlite3' "$mime/subclasses" || fail "the type is no SQLite subclass"

echo "== icons"
for size in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/zylcrew.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "no ${size}x$size icon: $(file -b "$icon")"
done

echo "== programs"
for program in usr/bin/zylcrew usr/bin/zylcrew-open usr/bin/zylcrew-tripulacao; do
    [ -x "$root/$program" ] || fail "no $program"
done
module=$(find "$root/usr/lib" -name libzylcue.so)
[ -n "$module" ] || fail "no sound module under /usr/lib"
case $module in
"$root"/usr/lib/*/zylcrew/libzylcue.so) ;;
*) fail "the sound module is not in a private library folder: ${module#"$root"}" ;;
esac
notes=$(readelf -p .note.zylcrew.version "$root/usr/bin/zylcrew" 2>&1)
for entry in "ProductVersion=$version" "FileVersion=1.02.0004" \
    "FileDescription=Mods para ZYL 1.1, 1.2 e CE" "Comments=Actualiza caracteristicas dos Profissionais da ISS"; do
    grep -qF "$entry" <<<"$notes" || fail "the version note lacks '$entry': $notes"
done
readelf -n "$root/usr/bin/zylcrew" | grep -q 'zylcrew.*NT_VERSION' || fail "readelf -n lists no version note"
for file in "$root/usr/bin/zylcrew" "$root/usr/bin/zylcrew-open" "$root/usr/bin/zylcrew-tripulacao" $module; do
    for dir in "$source_dir" "${build_dirs[@]}"; do
        dir=$(cd "$dir" && pwd -P)
        if strings "$file" | grep -qF "$dir"; then
            fail "${file#"$root"} carries the path $dir"
        fi
    done
done

echo "== versions"
# Built on the release it is for: its number in the version and in the file's name, its
# codename in the changelog.
number=$(. /etc/os-release && echo "${VERSION_ID:-}")
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
package_version=$version~deb$number
[ "$(dpkg-deb -f "$deb" Version)" = "$package_version" ] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version), not $package_version"
[ "$(basename "$deb")" = "zylcrew_${package_version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename "$deb"), not for Debian $number"
zcat "$root/usr/share/doc/zylcrew/changelog.gz" | head -n 1 | grep -qxF "zylcrew ($package_version) $codename; urgency=medium" ||
    fail "the changelog begins '$(zcat "$root/usr/share/doc/zylcrew/changelog.gz" | head -n 1)'"
for page in zylcrew zylcrew-open zylcrew-tripulacao; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"zylcrew $version\"" ||
        fail "the manual page $page(1) does not give version $version"
done
echo "== error numbers"
# Every number the catalogue can show is explained in the editor's manual page.
for number in $(sed -n 's/^ *[A-Za-z]* = \([1-9][0-9]*\),$/\1/p' "$source_dir/base/Error.h"); do
    zcat "$root/usr/share/man/man1/zylcrew.1.gz" | grep -qx "\.B $number" ||
        fail "the manual page zylcrew(1) does not explain error $number"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libpulse0 libsqlite3-0 libcsv3 libfontconfig1 fonts-liberation2 fonts-dejavu-core qt6-translations-l10n; do
    grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

echo "check_package: $failures failures"
[ "$failures" -eq 0 ]
