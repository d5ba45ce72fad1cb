#!/usr/bin/env bash
# numora-cli convert and units: results, guard errors, unknown names and the name lists.
set -u
cli=$1
pass=0 fail=0
err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT

# run WANT-STATUS WANT-STDOUT WANT-STDERR-PART ARGS...
run() {
  local name=$1 status=$2 want=$3 want_err=$4; shift 4
  local out got
  out=$("$cli" "$@" 2>"$err_file")
  got=$?
  local err
  err=$(cat "$err_file")
  if [ "$got" -eq "$status" ] && [ "$out" = "$want" ] && [[ "$err" == *"$want_err"* ]]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $name: status $got, stdout '$out', stderr '$err'"
  fi
}

run feet 0 0.304799999999999999997 "" convert 1 Distance Feet Metres
run miles 0 1.60934400000000000001 "" convert 1 distance MILES kilometres
run any-case-type 0 -40 "" convert -40 TEMPERATURE celsius fahrenheit
run reaumur 0 80 "" convert 100 Temperature Celsius "Réaumur"
run reaumur-capitals 0 80 "" convert 100 temperature celsius "RÉAUMUR"
run grouped-value 0 559.95978076499999998 "" convert 1,234.5 Mass Pounds Kilograms
run unreadable-is-zero 0 0 "" convert abc Mass Pounds Kilograms
run curie 0 37000000000 "" convert 1 Radioactivity Curies Becquerels
run cd-minute 0 10584000 "" convert 1 "Computer Storage" "Minutes (Audio CD)" Bytes
run celsius-unguarded 0 -300 "" convert -300 Temperature Celsius Celsius
run reciprocal 0 12.5 "" convert 8 "Fuel Consumption" "Litres per 100 Kilometres" KPL

run kelvin-guard 1 "" "Temperature cannot be below 0 Kelvin" convert -500 Temperature Kelvin Celsius
run celsius-guard 1 "" "Temperature cannot be below -273.15 C" convert -300 Temperature Celsius Kelvin
run reaumur-guard 1 "" "Temperature cannot be below -218.52 Réaumur" convert -219 Temperature Réaumur Kelvin
run out-of-range 1 "" "Number out of range" convert 1e5000 Temperature Celsius Kelvin
run fuel-guard 1 "" "Kilometres per Litre cannot be 0!" convert 0 "Fuel Consumption" "MPG (UK)" "Litres per 100 Kilometres"

run unknown-type 2 "" "unknown unit type 'Distanse'; nearest: \"Distance\"" convert 1 Distanse Feet Metres
run unknown-unit 2 "" "unknown unit 'Fet' for Distance; nearest: \"Feet\"" convert 1 Distance Fet Metres
run contained-first 2 "" "nearest: \"Pounds\", \"Pounds (Troy)\"" convert 1 Mass Pound Kilograms
run too-few 2 "" "usage: numora-cli convert VALUE TYPE FROM TO" convert 1 Distance Feet

types=$("$cli" units)
if [ "$(echo "$types" | wc -l)" -eq 25 ] && [ "$(echo "$types" | head -1)" = Temperature ] &&
   [ "$(echo "$types" | sed -n 14p)" = "Flow (Mass)" ] && [ "$(echo "$types" | tail -1)" = "Computer Storage" ]; then
  pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL units: '$types'"; fi
run temperature-units 0 "$(printf 'Fahrenheit\nCelsius\nKelvin\nRéaumur\nRankine')" "" units temperature
[ "$("$cli" units Volume | wc -l)" -eq 53 ] && pass=$((pass + 1)) || { fail=$((fail + 1)); echo "FAIL volume count"; }
run units-unknown 2 "" "unknown unit type 'Tempo'" units Tempo

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
