# shellcheck shell=sh
# What scripts/demo, test, bench and fuzz share; each sources it from the repository root.
# The builds are CMakePresets.json's presets, configured and built as the invoking user
# (scripts/as-invoker); a private Xvfb, started as the window tests start theirs
# (tests/support/display-server).

ZYL_ROOT=$PWD
ZYL_XVFB_DIR=""
ZYL_XVFB_DISPLAY=""

# zyl_preset_field PRESET FIELD: a field of a configure preset, or of the first preset it
# inherits that sets it, with ${sourceDir} filled in, as CMake reads it (scripts/preset-field.cmake).
zyl_preset_field() {
    cmake -DROOT="$ZYL_ROOT" -DPRESET="$1" -DFIELD="$2" -P "$ZYL_ROOT/scripts/preset-field.cmake"
}

# zyl_build_dir PRESET: the folder PRESET builds in.
zyl_build_dir() {
    zyl_preset_field "$1" binaryDir
}

# zyl_build PRESET [TARGET...]: configures PRESET and builds it, or only the TARGETs, as the
# invoking user, writing to stderr. A folder configured before with another generator, as
# an older hand build did, is configured afresh instead of failing.
zyl_build() {
    zyl_preset=$1
    shift
    zyl_dir=$(zyl_build_dir "$zyl_preset") || return 1
    zyl_generator=$(zyl_preset_field "$zyl_preset" generator) || return 1
    zyl_fresh=""
    if [ -f "$zyl_dir/CMakeCache.txt" ] \
        && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$zyl_generator" "$zyl_dir/CMakeCache.txt"; then
        zyl_fresh=yes
    fi
    "$ZYL_ROOT/scripts/as-invoker" cmake --preset "$zyl_preset" ${zyl_fresh:+--fresh} >&2 || return 1
    if [ $# -gt 0 ]; then
        set -- --target "$@"
    fi
    "$ZYL_ROOT/scripts/as-invoker" cmake --build --preset "$zyl_preset" -j"$(nproc)" "$@" >&2
}

# zyl_start_xvfb GEOMETRY [window-manager]: a display of our own as the invoking user, an Xvfb
# with screen GEOMETRY (e.g. 1024x768x24) and, if asked, openbox, named by ZYL_XVFB_DISPLAY
# once it answers (tests/support/display-server, which the window tests start theirs with).
zyl_start_xvfb() {
    ZYL_XVFB_DIR=$("$ZYL_ROOT/scripts/as-invoker" mktemp -d) || return 1
    if ! ZYL_XVFB_DISPLAY=$("$ZYL_ROOT/scripts/as-invoker" "$ZYL_ROOT/tests/support/display-server" \
        start "$ZYL_XVFB_DIR" "$@"); then
        echo "$0: Xvfb did not start" >&2
        zyl_stop_xvfb
        return 1
    fi
}

zyl_stop_xvfb() {
    if [ -n "$ZYL_XVFB_DIR" ]; then
        "$ZYL_ROOT/tests/support/display-server" stop "$ZYL_XVFB_DIR"
        rm -rf "$ZYL_XVFB_DIR"
        ZYL_XVFB_DIR=""
    fi
    ZYL_XVFB_DISPLAY=""
}

# zyl_without_sound_server DIR COMMAND...: runs COMMAND with no sound server to reach, through
# the tests' own tests/support/no-sound-server (a runtime folder of its own in DIR, the
# client's autospawn off, the platform Qt picks).
zyl_without_sound_server() {
    "$ZYL_ROOT/tests/support/no-sound-server" "$@"
}
