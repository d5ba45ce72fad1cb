#!/usr/bin/env bash
# Measures how long a desktop calculator takes from its start to a shown window:
# the program is started on a private X server (xvfb-run) and the clock stops when
# xdotool first finds its window mapped. The median and the range of RUNS starts are
# printed. Usage:
#   bench/calculator/startup.sh [PROGRAM [WINDOW-NAME-REGEX]]
# Without a program it measures build/app/numora and, in the same run, the bare Qt window
# of build/bench/calculator/bare_qt_window and the same window showing one label
# (label_qt_window: what text alone adds), and prints the ratios to the bare window (BUILD
# names another build folder). RUNS (default 15) comes from the environment.
# It works on a copy of the program in a temporary folder, so the user's settings and
# tape are neither read nor changed (a first-run window, the same for every start).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../../build}

if [ -z "${NUMORA_BENCH_INNER:-}" ] && [ $# -eq 0 ]; then
  ours=$("$0" "$build/app/numora" '^Numora Pro$') || exit $?
  bare=$("$0" "$build/bench/calculator/bare_qt_window" '^Bare Qt window$') || exit $?
  label=$("$0" "$build/bench/calculator/label_qt_window" '^Qt window with a label$') || exit $?
  echo "$ours"
  echo "$bare"
  echo "$label"
  median() { sed -n 's/.*median \([0-9]*\) ms.*/\1/p' <<<"$1"; }
  awk -v a="$(median "$ours")" -v b="$(median "$bare")" -v l="$(median "$label")" \
    'BEGIN { printf "numora / bare Qt window: %.2f; with a label / bare: %.2f\n", a / b, l / b }'
  exit 0
fi

if [ -z "${NUMORA_BENCH_INNER:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null ||
    { echo "startup.sh: needs xvfb-run and xdotool" >&2; exit 2; }
  # A random first display number keeps parallel runs from racing for the same one; a
  # server lost on the way (exit 75) is tried again on another.
  for attempt in 1 2 3; do
    rc=0
    NUMORA_BENCH_INNER=1 xvfb-run -a -n $((200 + RANDOM % 700)) -s '-screen 0 1280x1024x24 -noreset' \
      "$0" "$@" || rc=$?
    [ "$rc" -ne 75 ] && exit "$rc"
    echo "startup.sh: the X server went away, trying again" >&2
  done
  exit 1
fi

program=${1:-$build/app/numora}
name=${2:-'^Numora Pro$'}
runs=${RUNS:-15}
[ -x "$program" ] || program=$(command -v "$program" || true)
[ -n "$program" ] && [ -x "$program" ] || { echo "startup.sh: no program to start" >&2; exit 2; }

# The server may still be coming up (or lost a race for its display number).
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done
xdotool getmouselocation >/dev/null 2>&1 || exit 75

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Keep a private copy of the server's cookie: the shared temporary folder may be swept.
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  cp "$XAUTHORITY" "$work/Xauthority"
  export XAUTHORITY=$work/Xauthority
fi
if [ "$(basename "$program")" = numora ]; then
  cp "$program" "$work/numora"
  program=$work/numora
fi
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work
export NUMORA_SILENT=1

times=()
for i in $(seq 0 "$runs"); do
  rm -f "$work"/numora.ini "$work"/numora.clc
  start=$(date +%s%N)
  "$program" >"$work/log" 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      xdotool getmouselocation >/dev/null 2>&1 || exit 75
      echo "startup.sh: the program ended before showing a window:" >&2
      cat "$work/log" >&2
      exit 1
    fi
    sleep 0.002
  done
  end=$(date +%s%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # The first start warms the disk cache and is not counted.
  [ "$i" -gt 0 ] && times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
count=${#sorted[@]}
echo "$(basename "$program"): start to shown window over $count starts:" \
  "median ${sorted[$((count / 2))]} ms, fastest ${sorted[0]} ms, slowest ${sorted[$((count - 1))]} ms"
