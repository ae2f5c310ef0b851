#!/usr/bin/env bash
# Checks the bash completion: options of a tool, a choice's values, sounding files and folders
# for FILE arguments.
set -euo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir days
touch 95123000.SND notes.txt days/x.snd

# complete WORDS...: the candidates for the last word, sorted, one line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _snd_suite
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
  local want=$1; shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "completing '$*': got '$got', want '$want'"
    exit 1
  fi
}

expect "--echoes " snddump --e
expect "--both " sndexport --bo
expect "clean " sndsynth --tier c
expect "csv " sndscale --format c
expect "pdf png svg " sndday --format ""
expect "95123000.SND days " novareel ""
expect "days/x.snd " snddump days/
expect "days " sndsynth ""
expect "days " sndexport -o ""
echo "completion: all cases pass"
