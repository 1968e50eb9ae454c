#!/bin/bash
# The packages scripts/install-deps names for one Debian release, read from that release's
# os-release file (ZYL_OS_RELEASE): every group lists, the test group's clang runtime is the
# one of the release's clang, and the demo names no sound server or test tool. On a machine of
# that release, each name is one its package lists know and the runtime goes with the clang
# apt would install. Arguments: the source tree, the os-release file, the LLVM version of the
# release's clang.
set -u
source_dir=$1
os_release=$2
llvm=$3
install_deps=$source_dir/scripts/install-deps

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

list() {
    ZYL_OS_RELEASE=$os_release "$install_deps" --list "$@"
}

all=""
for group in build run test bench package demo roots; do
    packages=$(list "$group") || fail "install-deps --list $group failed"
    [ -n "$packages" ] || fail "the $group group is empty"
    all="$all $packages"
done

test_group=$(list test)
grep -qx "libclang-rt-$llvm-dev" <<<"$test_group" || fail "the test group has no libclang-rt-$llvm-dev:" $test_group
grep -qx "llvm-$llvm" <<<"$test_group" || fail "the test group has no llvm-$llvm, the sanitizers' symbolizer:" $test_group
runtimes=$(grep -c -E '^(libclang-rt-|llvm-)' <<<"$test_group")
[ "$runtimes" -eq 2 ] || fail "the test group names $runtimes clang runtimes and LLVMs"

forbidden='^(pulseaudio|pulseaudio-utils|pipewire|pipewire-bin|pipewire-pulse|pipewire-audio|wireplumber|jackd|jackd2|xvfb|xdotool|xclip|x11-utils|sox|libsox-fmt-.*|imagemagick|gdb|clang|clang-[0-9]+|libclang-rt-.*|llvm-[0-9]+|libgtest-dev|libbenchmark-dev|lintian|desktop-file-utils|sqlite3|mmdebstrap)$'
found=$(list demo | grep -E "$forbidden")
[ -z "$found" ] || fail "the demo names a sound server or a test tool:" $found

# An os-release of a release install-deps does not know is refused, and nothing listed.
unknown=$(mktemp)
trap 'rm -f "$unknown"' EXIT
sed 's/^VERSION_CODENAME=.*/VERSION_CODENAME=buster/' "$os_release" >"$unknown"
if output=$(ZYL_OS_RELEASE=$unknown "$install_deps" --list build 2>/dev/null); then
    fail "install-deps lists for an unknown release: $output"
fi
[ -z "$output" ] || fail "install-deps printed packages for an unknown release: $output"

codename=$(. "$os_release" && echo "$VERSION_CODENAME")
here=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "$codename" != "$here" ]; then
    echo "the lists of $codename are consistent; this machine runs ${here:-another release}, whose apt cannot check the names"
    exit 0
fi
apt-cache show cmake >/dev/null 2>&1 || { echo "SKIP: no package lists (apt-get update has not run)"; exit 77; }
names=$(tr ' ' '\n' <<<"$all" | grep . | sort -u)
known=$(apt-cache show --no-all-versions $names 2>/dev/null | sed -n 's/^Package: //p' | sort -u)
unknown_names=$(comm -23 <(echo "$names") <(echo "$known"))
[ -z "$unknown_names" ] || fail "$codename has no package named:" $unknown_names
compiler=$(apt-cache depends clang | sed -n 's/^ *Depends: clang-\([0-9]*\)$/\1/p')
[ "$compiler" = "$llvm" ] || fail "$codename's clang is clang-$compiler, the runtime listed libclang-rt-$llvm-dev"
echo "every package install-deps names exists in $codename, and libclang-rt-$llvm-dev goes with its clang"
