#!/bin/sh
# The peer table: each workbook read, recalculated and written as CSV by numora-cli and by
# gnumeric's `ssconvert --recalc`, and read and written as CSV by python3-xlrd
# (xlrd-csv.py, first sheet, no recalculation), in the same run. Prints the median processor
# time (user + system, of RUNS runs) and the largest resident memory of each program.
#
# usage: bench/xls/peer-table.sh NUMORA-CLI [WORKDIR] [EXTRA.xls ...]
#   WORKDIR (default /tmp/numora-peer) receives the generated workbooks (make-workloads.py,
#   python3-xlwt) and the CSV outputs. RUNS (default 3) runs per program and file;
#   ssconvert is not run on the workbooks whose names match PEER_SKIP (a grep pattern: it
#   takes minutes on columnsums65536.xls), PEER_RUNS (default RUNS) times on the others;
#   xlrd likewise, RUNS times.
set -eu
cli=$1
work=${2:-/tmp/numora-peer}
[ $# -ge 2 ] && shift 2 || shift $#
runs=${RUNS:-3}
here=$(dirname "$0")
/usr/bin/python3 "$here/make-workloads.py" "$work"

# measure N COMMAND...: runs the command N times; prints "median-cpu-seconds max-resident-MB".
measure() {
  n=$1
  shift
  : >"$work/times.txt"
  for i in $(seq "$n"); do
    /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
    tail -n 1 "$work/time.txt" >>"$work/times.txt"
  done
  awk '{ print $1 + $2, $3 }' "$work/times.txt" | sort -n | awk '
    { t[NR] = $1; if ($2 > m) m = $2 }
    END { printf "%.2f %.0f\n", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2, m / 1024 }'
}

printf '%-28s %10s %8s %10s %8s %8s %8s\n' workbook numora-s MB ssconvert-s MB xlrd-s MB
for f in "$work/formulas20000x6.xls" "$work/sheets255.xls" "$work/columnsums65536.xls" \
  "$work/numbers65536x16.xls" "$@"; do
  ours=$(measure "$runs" sh -c "\"$cli\" xls csv \"$f\" > \"$work/ours.csv\"")
  if [ -n "${PEER_SKIP:-}" ] && basename "$f" | grep -q -- "$PEER_SKIP"; then
    theirs="- -"
  else
    theirs=$(measure "${PEER_RUNS:-$runs}" ssconvert --recalc \
      --export-type=Gnumeric_stf:stf_csv "$f" "$work/theirs.csv")
  fi
  xlrd=$(measure "$runs" /usr/bin/python3 "$here/xlrd-csv.py" "$f" "$work/xlrd.csv")
  printf '%-28s %10s %8s %10s %8s %8s %8s\n' "$(basename "$f")" $ours $theirs $xlrd
done
