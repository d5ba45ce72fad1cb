#!/usr/bin/env bash
# How numora-cli reads its command lines: words that start with a dash as arguments,
# options as NAME VALUE or NAME=VALUE anywhere among the arguments, "--", the last of a
# repeated option, and arguments it cannot take refused with the command's usage.
set -u
cli=$1
pass=0 fail=0
err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT

# run NAME STATUS STDOUT STDERR-PART ARGS...
run() {
  local name=$1 status=$2 want=$3 want_err=$4; shift 4
  local out got err
  out=$("$cli" "$@" 2>"$err_file"); got=$?
  err=$(cat "$err_file")
  if [ "$got" -eq "$status" ] && [ "$out" = "$want" ] && [[ "$err" == *"$want_err"* ]]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $name: status $got, stdout '$out', stderr '$err'"
  fi
}

# Words beginning with a dash: numbers, formulas, keys and values, with or without "--".
run negative-formula 0 -3 "" eval "-(x+y)" 1 2
run negative-letter 0 -1 "" eval -x 1 2
run negative-letter-verbose 0 undefined "undefined: logarithm" eval --verbose "-ln(x)" 0 0
run negative-after-mark 0 -1 "" eval -- -x 1 2
run negative-coordinates 0 -0.5 "" eval "x*y" -.5 1
run short-verbose 0 undefined "undefined: division by zero" eval -v 1/x 0 0
run dot-value 0 -0.152399999999999999998 "" convert -.5 Distance Feet Metres
run dash-key 2 "" "unknown key '-x'" keys 1 + -x
run dash-first-key 2 "" "unknown key '-x'" keys -x
run keys-after-mark 0 3.00 "" keys -- 1 + 2 =
run option-after-key-is-a-key 2 "" "unknown key '--degrees'" keys 1 --degrees
run minus-key-first 0 -3.00 "" keys - 3 =
run option-after-dash-word 0 undefined "undefined: logarithm" eval "-ln(x)" 0 0 --verbose
run dash-option-value 0 '{"whole":0,"numerator":3,"denominator":4,"negative":true,"text":"-3/4","reduced":"-3/4","value":"-0.75"}' "" \
  fraction --value -0.75
run dash-password 1 "" "cannot open a.xls" xls copy a.xls b.xls --password -x

# Options anywhere among the arguments, joined by "=", the last one given winning.
run options-joined 0 '{"payment":"1010.000000","total_interest":"10.000000","total_paid":"1010.000000"}' "" \
  loan --periods=1 --rate=0.01 --principal=1000
run options-reordered 0 '{"payment":"1010.000000","total_interest":"10.000000","total_paid":"1010.000000"}' "" \
  loan --principal 1000 --rate 0.01 --periods 1
run last-wins 0 '{"whole":0,"numerator":1,"denominator":2,"negative":false,"text":"1/2","reduced":"1/2","value":"0.5"}' "" \
  fraction --value 1 --value 0.5
run grid-after-formula 0 '{"points":9,"undefined":0,"sum":0,"min":-1,"max":1}' "" eval x --grid 3

# A later word naming another command is an argument of the first.
run command-word-is-argument 2 "" "unknown unit type 'keys'" units keys
run verb-word-is-argument 1 "" "cannot open" xls dump csv

# Refused, with the reason and the command's usage, at the command's usage status.
run missing-argument 2 "" $'numora-cli convert: TO is required\nusage: numora-cli convert VALUE TYPE FROM TO' convert 1 Distance Feet
run extra-argument 2 "" "numora-cli units: unexpected argument 'b'" units a b
run unknown-option 1 "" "numora-cli loan: unexpected argument '--years'" loan --periods 1 --rate 0.1 --principal 1 --years 3
run missing-value 1 "" $'numora-cli xls copy: --password needs a value\nusage: numora-cli xls copy' xls copy a.xls b.xls --password
run check-usage-status 2 "" "numora-cli xls check: --sheet needs a value" xls check a.xls --sheet
run unknown-verb 1 "" "numora-cli xls: unknown command 'frobnicate'" xls frobnicate
run no-verb 1 "" "usage: numora-cli xls dump FILE.xls" xls

echo "$pass passed, $fail failed"
[ $fail -eq 0 ]
