#!/usr/bin/env bash
# Opening the 65536 x 16 numeric workbook (1,048,576 cells, written by python3-xlwt) to a
# visible window, side by side: numora FILE.xls, gnumeric FILE.xls and LibreOffice Calc,
# each started RUNS times after one warm-up run; the median of each is printed, and the
# resident memory of numora with the workbook open.
#   bench/sheetwindow/startup-race.sh [BUILD_DIR] [RUNS]
# The peers are installed here for the comparison only, not for users.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}

deps=(gnumeric libreoffice-calc python3-xlwt xvfb xauth xdotool)
missing=()
for p in "${deps[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$build" "$runs"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/numbers.xls"
/usr/bin/python3 - "$book" <<'PY'
import sys, xlwt
b = xlwt.Workbook()
s = b.add_sheet("Numbers")
for r in range(65536):
    row = s.row(r)
    for c in range(16):
        row.write(c, r * 16 + c + 0.5)
b.save(sys.argv[1])
PY
# numora keeps its files beside its executable: a copy in the scratch folder keeps them there.
mkdir -p "$work/numora" "$work/home"
cp "$build/app/numora" "$work/numora/"
export HOME="$work/home"

now() { date +%s.%N; }

# Starts a program in a process group of its own, waits until a visible window's title
# names the workbook, prints the seconds it took (and numora's resident memory), ends it.
race() {
  local label=$1; shift
  local start end pid rss=""
  start=$(now)
  setsid "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name 'numbers\.xls' >/dev/null 2>&1; do
    sleep 0.01
    if [ "$(echo "$(now) - $start > 120" | bc)" = 1 ]; then echo "$label: no window" >&2; break; fi
  done
  end=$(now)
  if [ "$label" = numora ]; then
    sleep 1
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  fi
  kill -TERM -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 1
  echo "$(echo "$end - $start" | bc) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A cmd=(
  [numora]="$work/numora/numora $book"
  [gnumeric]="gnumeric --no-splash $book"
  [localc]="localc --nologo --norestore -env:UserInstallation=file://$work/lo-profile $book"
)
for label in numora gnumeric localc; do
  read -r -a argv <<<"${cmd[$label]}"
  race "$label" "${argv[@]}" >/dev/null  # warm-up: caches, first-run profiles
  times=()
  for ((i = 0; i < runs; i++)); do
    out=$(race "$label" "${argv[@]}")
    times+=("${out%% *}")
    [ "$label" = numora ] && rss=${out#* }
  done
  printf '%-9s median %.3f s to a visible window (runs: %s)\n' "$label" \
    "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
done
echo "numora resident memory with the workbook open: $((rss / 1024)) MB (calculator and spreadsheet windows, whole process)"
