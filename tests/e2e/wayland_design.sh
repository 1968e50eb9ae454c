#!/bin/bash
# As a native Wayland client of a headless weston, with Qt's own title bar drawn inside the
# window's surface, the window shows the whole design at its size: the client area holds,
# pixel for pixel, what a bare X display shows, the two status lines at its foot and the
# navigator at their places, and the title bar lies above it, outside the design.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/weston.sh"

make_game_dir "$WORK/game" 3
design_reference "$WORK/design.png" "$WORK/game"

own_weston headless
start_wayland_app "$WORK/game"
expect_design "$WORK/design.png"
# Qt's title bar lies above the client area, not over it.
[ $((CLIENT_Y - FRAME_TOP)) -ge 20 ] || fail "no title bar above the client area at $CLIENT_X,$CLIENT_Y"
