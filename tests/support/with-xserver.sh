#!/bin/sh
# with-xserver.sh COMMAND [ARG...]: runs COMMAND on a private X server and stops the server
# after. Xvfb picks a free display itself (-displayfd): it moves on from any display whose
# lock file or socket is taken, so servers started at once, by other tests or by other
# machines sharing the network namespace (the abstract socket), never meet, which a display
# number chosen beforehand (xvfb-run -a) cannot promise. -noreset: by default the server
# starts afresh when its last client leaves, and a program connecting at that moment (the
# accessibility bus launcher leaves just as the program starts) is refused.
set -u
dir=$(mktemp -d) || exit 1
xpid=
cleanup() {
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xpid=$!
# The server writes its display number once it takes connections; end of file means it died.
if ! read -r number <"$dir/display"; then
  echo "with-xserver.sh: the X server did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"
