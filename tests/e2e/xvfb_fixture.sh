#!/bin/sh
# Starts or stops the Xvfb servers that the end-to-end tests draw on: one
# with OpenGL, and one without its GLX extension for the start-up failure.
#   xvfb_fixture.sh start|stop STATE_FOLDER
# Xvfb picks a free display number itself (-displayfd) and writes it to
# STATE_FOLDER/<name> once it accepts connections; the tests read it there.
set -eu
action=$1
state=$2

stop_one() {
  name=$1
  if [ -f "$state/$name.pid" ]; then
    pid=$(cat "$state/$name.pid")
    kill "$pid" 2>/dev/null || true
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$state/$name.pid"
  fi
  rm -f "$state/$name"
}

stop() {
  stop_one display
  stop_one display_without_glx
}

# start_one NAME XVFB_OPTIONS...
start_one() {
  name=$1
  shift
  : >"$state/$name"
  # Detached, with no pipe of ctest's left open, so ctest does not wait for it.
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" \
    3>"$state/$name" </dev/null >"$state/$name.log" 2>&1 &
  echo $! >"$state/$name.pid"
  # As long as it takes: Xvfb either writes its display or ends.
  while [ ! -s "$state/$name" ]; do
    if ! kill -0 "$(cat "$state/$name.pid")" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$state/$name.log" >&2
      stop
      exit 1
    fi
    sleep 0.1
  done
  echo "Xvfb for $name is :$(cat "$state/$name")"
}

case $action in
  start)
    command -v Xvfb >/dev/null || { echo "Xvfb not found: install the package xvfb" >&2; exit 1; }
    mkdir -p "$state"
    stop
    start_one display
    start_one display_without_glx -extension GLX
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop STATE_FOLDER" >&2
    exit 2
    ;;
esac
