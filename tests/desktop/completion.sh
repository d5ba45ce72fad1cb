#!/usr/bin/env bash
# The bash completion of numora-cli, driven as bash drives it: COMP_WORDS and COMP_CWORD
# set, the completion function called, its replies read.
set -u
script=$1
cli=$2
source "$script"
failed=0
passed=0

# complete WORD... -- EXPECTED...: completes the last WORD of `numora-cli WORD...`.
complete_line() {
  local words=("$cli") expected=() reading=words
  for arg in "$@"; do
    if [[ $arg == -- && $reading == words ]]; then reading=expected; continue; fi
    if [[ $reading == words ]]; then words+=("$arg"); else expected+=("$arg"); fi
  done
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  _numora_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  local want
  want=$(printf '%s\n' "${expected[@]}" | sort)
  if [[ $got == "$want" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: numora-cli ${words[*]:1}<TAB>"
    echo "  wanted: $(echo $want)"
    echo "  got:    $(echo $got)"
  fi
}

complete_line co -- convert
complete_line --v -- --version
complete_line x -- xls
# Unit types and units hold spaces and brackets: they come back quoted for the shell.
complete_line units Flow -- 'Flow' 'Flow\ \(Mass\)'
complete_line units Fuel -- 'Fuel\ Consumption'
complete_line convert 100 Temperature R -- 'Réaumur' 'Rankine'
complete_line convert 100 'Computer\ Storage' Bi -- 'Bits'
complete_line convert 100 '"Computer Storage"' Bytes Oc -- 'Octets'
# Options come from each command's usage line.
complete_line keys --de -- --decimals --degrees --decimal-sep
complete_line loan --p -- --periods --principal
complete_line fraction --v -- --value
complete_line xls c -- check copy csv
complete_line xls p -- pdf plot
complete_line xls check book.xls --j -- --json
complete_line xls copy in.xls out.xls --p -- --password
complete_line xls csv book.xls --s -- --sheet

# Workbooks and folders only.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sub"
touch "$dir/a.xls" "$dir/B.XLS" "$dir/notes.txt"
complete_line xls dump "$dir/" -- "$dir/a.xls" "$dir/B.XLS" "$dir/sub"

# Completing never runs what is on the line.
complete_line units "\$(touch $dir/ran)" --
complete_line units "\`touch $dir/ran\`" --
if [[ -e $dir/ran ]]; then
  failed=$((failed + 1))
  echo "FAIL: completion ran a command from the line"
fi

echo "$passed passed, $failed failed"
((failed == 0))
