#!/bin/bash
# assistive_sweep.sh PROGRAM SCRIPT: starts PROGRAM on a virtual X display of its own, with an
# accessibility bus of its own and a data folder of its own, and runs SCRIPT (the sweep) against
# it. Fails when the sweep fails or the program ended on its own.
set -u
PROGRAM=$1
SCRIPT=$2
WORK=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display")
export HOME=$WORK RUVELLO_DATA_HOME=$WORK/data XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK
export QT_QPA_PLATFORM=xcb
# Qt serves the bus at once, as for a screen reader already running; but for a sweep that turns one
# on later.
[ -z "${SWEEP_TURNS_ON_LATER:-}" ] && export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset AT_SPI_BUS_ADDRESS

# Not exec'd: this shell stays to end the display once the session ends, or once the test itself
# is ended.
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  "$0" >"$HOME/program.log" 2>&1 &
  APP=$!
  /usr/bin/python3 "$1"
  STATUS=$?
  if ! kill -0 $APP 2>/dev/null; then
    echo "The program ended during the sweep:"; tail -30 "$HOME/program.log"; STATUS=1
  fi
  kill $APP 2>/dev/null; wait $APP 2>/dev/null
  exit $STATUS
' "$PROGRAM" "$SCRIPT" &
SESSION=$!
trap 'kill $SESSION 2>/dev/null; exit 143' TERM INT HUP
wait $SESSION
