#!/bin/bash
# What scripts/demo installs: the packages of `scripts/install-deps demo` and everything they
# depend on hold no sound server and no test, benchmark or packaging tool, and installing
# them on this machine would remove nothing. Argument: the source tree.
set -u
source_dir=$1

grep -q 'scripts/install-deps demo' "$source_dir/scripts/demo" || { echo "FAIL: scripts/demo does not install the demo group" >&2; exit 1; }
packages=$("$source_dir/scripts/install-deps" --list demo) || { echo "FAIL: install-deps --list demo failed" >&2; exit 1; }
[ -n "$packages" ] || { echo "FAIL: the demo group is empty" >&2; exit 1; }
apt-cache show cmake >/dev/null 2>&1 || { echo "SKIP: no package lists (apt-get update has not run)"; exit 77; }

# The closure over Depends and Pre-Depends, as apt-get --no-install-recommends installs it.
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $packages 2>/dev/null | grep -v '^ ' | grep -v '^<' | sort -u)
[ "$(wc -l <<<"$closure")" -gt 50 ] || { echo "FAIL: no dependency closure: $closure" >&2; exit 1; }

forbidden='^(pulseaudio|pulseaudio-utils|pipewire|pipewire-bin|pipewire-pulse|pipewire-audio|wireplumber|jackd|jackd2|xvfb|xdotool|xclip|x11-utils|sox|libsox-fmt-.*|imagemagick|gdb|clang|clang-[0-9]+|libgtest-dev|libbenchmark-dev|lintian|desktop-file-utils|sqlite3|weston)$'
found=$(grep -E "$forbidden" <<<"$closure")
if [ -n "$found" ]; then
    echo "FAIL: the demo would install a sound server or a test tool:" $found >&2
    exit 1
fi

# What apt would do here, as a simulation: install, never remove.
simulation=$(apt-get -s install --no-install-recommends $packages 2>&1)
if grep -q '^Remv ' <<<"$simulation"; then
    echo "FAIL: installing the demo's packages would remove:" >&2
    grep '^Remv ' <<<"$simulation" >&2
    exit 1
fi
echo "the demo installs $(wc -w <<<"$packages") packages, $(wc -l <<<"$closure") with their dependencies; none is a sound server or a test tool"
