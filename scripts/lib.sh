# shellcheck shell=sh
# What scripts/demo, test, bench and fuzz share; each sources it from the repository root.
# The builds are CMakePresets.json's presets, configured and built as the invoking user
# (scripts/as-invoker); a private Xvfb; a private PulseAudio server.

ZYL_ROOT=$PWD
ZYL_XVFB_PID=""
ZYL_XVFB_DIR=""
ZYL_XVFB_DISPLAY=""
ZYL_PULSE_HOME=""

# zyl_preset_field PRESET FIELD: a field of a configure preset, or of the first preset it
# inherits that sets it, with ${sourceDir} filled in. Needs python3 (scripts/install-deps).
zyl_preset_field() {
    python3 - "$ZYL_ROOT" "$1" "$2" <<'EOF'
import json, sys
root, name, field = sys.argv[1:]
presets = {p['name']: p for p in json.load(open(root + '/CMakePresets.json'))['configurePresets']}
def lookup(name):
    if name not in presets:
        sys.exit('CMakePresets.json: no configure preset ' + name)
    preset = presets[name]
    if field in preset:
        return preset[field]
    parents = preset.get('inherits', [])
    for parent in [parents] if isinstance(parents, str) else parents:
        value = lookup(parent)
        if value is not None:
            return value
    return None
value = lookup(name)
if value is None:
    sys.exit('CMakePresets.json: preset %s sets no %s' % (name, field))
print(value.replace('${sourceDir}', root))
EOF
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

# zyl_start_xvfb GEOMETRY: an Xvfb of our own as the invoking user, screen GEOMETRY
# (e.g. 1024x768x24), on the first free display, named by ZYL_XVFB_DISPLAY once it answers.
# -noreset: by default the server resets whenever its last client leaves, as it does
# between two window tests, and a program connecting during the reset can fail.
zyl_start_xvfb() {
    ZYL_XVFB_DIR=$(mktemp -d) || return 1
    "$ZYL_ROOT/scripts/as-invoker" Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset \
        3>"$ZYL_XVFB_DIR/display" >/dev/null 2>&1 &
    ZYL_XVFB_PID=$!
    zyl_tries=0
    until [ -n "$ZYL_XVFB_DISPLAY" ] && DISPLAY="$ZYL_XVFB_DISPLAY" xdpyinfo >/dev/null 2>&1; do
        if [ -s "$ZYL_XVFB_DIR/display" ]; then
            ZYL_XVFB_DISPLAY=":$(cat "$ZYL_XVFB_DIR/display")"
        fi
        zyl_tries=$((zyl_tries + 1))
        if [ "$zyl_tries" -gt 100 ] || ! kill -0 "$ZYL_XVFB_PID" 2>/dev/null; then
            echo "$0: Xvfb did not start" >&2
            return 1
        fi
        sleep 0.1
    done
}

zyl_stop_xvfb() {
    if [ -n "$ZYL_XVFB_PID" ]; then
        kill "$ZYL_XVFB_PID" 2>/dev/null || true
        wait "$ZYL_XVFB_PID" 2>/dev/null || true
        ZYL_XVFB_PID=""
    fi
    if [ -n "$ZYL_XVFB_DIR" ]; then
        rm -rf "$ZYL_XVFB_DIR"
        ZYL_XVFB_DIR=""
    fi
    ZYL_XVFB_DISPLAY=""
}

# zyl_start_pulse DIR SINK: a PulseAudio server of our own with one null sink named SINK,
# DIR its home and runtime directory; false when none could be started.
zyl_start_pulse() {
    command -v pulseaudio >/dev/null || return 1
    mkdir -p "$1" || return 1
    ZYL_PULSE_HOME=$1
    if ! zyl_with_pulse pulseaudio -D -n --exit-idle-time=-1 --disallow-exit \
        --load=module-native-protocol-unix --load="module-null-sink sink_name=$2" >/dev/null 2>&1; then
        ZYL_PULSE_HOME=""
        return 1
    fi
}

# zyl_with_pulse COMMAND...: COMMAND as a client of the server zyl_start_pulse started.
zyl_with_pulse() {
    env -u PULSE_SERVER -u PULSE_CLIENTCONFIG XDG_RUNTIME_DIR="$ZYL_PULSE_HOME" HOME="$ZYL_PULSE_HOME" "$@"
}

zyl_stop_pulse() {
    if [ -n "$ZYL_PULSE_HOME" ]; then
        zyl_with_pulse pulseaudio --kill 2>/dev/null || true
        ZYL_PULSE_HOME=""
    fi
}
