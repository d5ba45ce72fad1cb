#!/bin/sh
# The program starts without the sound libraries: Qt Multimedia is not among the libraries
# it loads at start, and the About box's chime module beside it offers what the box calls.
set -u
program=$1 chime=$2
fail=0
if readelf -d "$program" | grep -q 'NEEDED.*libQt6Multimedia'; then
  echo "FAIL: $program loads Qt Multimedia at start"; fail=1
fi
if ! readelf -d "$chime" | grep -q 'NEEDED.*libQt6Multimedia'; then
  echo "FAIL: $chime does not bring Qt Multimedia"; fail=1
fi
if ! nm -D --defined-only "$chime" | grep -qw NumoraChime; then
  echo "FAIL: $chime does not export NumoraChime"; fail=1
fi
[ "$(dirname "$chime")" = "$(dirname "$program")" ] ||
  { echo "FAIL: the chime module is not built beside the program"; fail=1; }
exit $fail
