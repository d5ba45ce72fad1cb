# bash completion for numora-cli. The commands and their options come from the synopses
# `numora-cli help` lists, unit types and units from `numora-cli units`, so both stay in step
# with the program. Needs no bash-completion helpers.

# Offers the lines of $1 that begin with the word being completed, quoted for the shell
# (unit names hold spaces and brackets).
_numora_cli_offer_lines() {
  local cur=$1 lines=$2 line
  local IFS=$'\n'
  for line in $lines; do
    [[ $line == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$line")")
  done
}

# The word as the program will see it: quotes and backslashes removed, nothing expanded
# (completing must never run what is on the line).
_numora_cli_dequote() {
  local in=$1 out= quote= c i
  for ((i = 0; i < ${#in}; i++)); do
    c=${in:i:1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=; else out+=$c; fi
    elif [[ $c == '\' ]]; then
      ((i++))
      out+=${in:i:1}
    elif [[ $quote == '"' ]]; then
      if [[ $c == '"' ]]; then quote=; else out+=$c; fi
    elif [[ $c == "'" || $c == '"' ]]; then
      quote=$c
    else
      out+=$c
    fi
  done
  printf '%s' "$out"
}

_numora_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prog
  prog=$(_numora_cli_dequote "${COMP_WORDS[0]}")
  [[ $prog == "~/"* ]] && prog=$HOME/${prog#"~/"}
  COMPREPLY=()
  local plain
  plain=$(_numora_cli_dequote "$cur")

  # The synopses: the lines under "commands:" indented by two spaces (their summaries are
  # indented further).
  local usage
  usage=$("$prog" help 2>/dev/null | sed -n '/^commands:/,$ s/^  \([a-z]\)/\1/p')
  if ((COMP_CWORD == 1)); then
    local commands
    commands=$(printf '%s\n' "$usage" | cut -d' ' -f1)
    COMPREPLY=($(compgen -W "help --help --version $commands" -- "$cur"))
    return
  fi

  local command=${COMP_WORDS[1]}
  case $command in
    units)
      ((COMP_CWORD == 2)) && _numora_cli_offer_lines "$plain" "$("$prog" units 2>/dev/null)"
      return
      ;;
    convert)
      # convert VALUE TYPE FROM TO
      case $COMP_CWORD in
        3) _numora_cli_offer_lines "$plain" "$("$prog" units 2>/dev/null)" ;;
        4 | 5) _numora_cli_offer_lines "$plain" \
                 "$("$prog" units "$(_numora_cli_dequote "${COMP_WORDS[3]}")" 2>/dev/null)" ;;
      esac
      return
      ;;
    xls)
      if ((COMP_CWORD == 2)); then
        COMPREPLY=($(compgen -W "dump build csv copy pdf check plot" -- "$cur"))
        return
      fi
      if [[ ${COMP_WORDS[COMP_CWORD - 1]} == --sheet || ${COMP_WORDS[COMP_CWORD - 1]} == --password ]]; then return; fi
      if [[ ${COMP_WORDS[2]} == csv && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--sheet" -- "$cur"))
        return
      fi
      if [[ ${COMP_WORDS[2]} == check && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--sheet --json" -- "$cur"))
        return
      fi
      if [[ ${COMP_WORDS[2]} == copy && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--password" -- "$cur"))
        return
      fi
      if ((COMP_CWORD == 3)) || [[ ${COMP_WORDS[2]} == copy && $COMP_CWORD == 4 ]]; then
        # Workbooks and the folders that may hold them.
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -X '!*.[xX][lL][sS]' -- "$plain") $(compgen -d -- "$plain"))
        compopt -o filenames 2>/dev/null
      fi
      return
      ;;
  esac

  # Any other command: the options its usage line names.
  if [[ $cur == -* ]]; then
    local options
    options=$(printf '%s\n' "$usage" | grep "^$command " | grep -o -- '--[a-z][a-z-]*' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  fi
}

complete -F _numora_cli numora-cli
