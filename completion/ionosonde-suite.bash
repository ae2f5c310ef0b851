# bash completion for the ionosonde sounding suite: the options of every program and tool,
# sounding files (*.SND, any case) and folders for their FILE arguments. Installed once under
# each command's name, so bash-completion loads it for whichever is typed first.

# Completes $cur as a sounding file or a folder.
_snd_files() {
  local IFS=$'\n' f
  for f in $(compgen -f -- "$cur"); do
    if [ -d "$f" ] || [[ "${f,,}" == *.snd ]]; then COMPREPLY+=("$f"); fi
  done
  compopt -o filenames 2>/dev/null
}

# Completes $cur as any file or folder.
_snd_any_files() {
  local IFS=$'\n'
  COMPREPLY+=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
}

_snd_suite() {
  local cur prev cmd opts
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  cmd=${COMP_WORDS[0]##*/}
  case "$cmd" in
    novareel | pulsview | tracepen) opts="-h --help --version" ;;
    sndsynth) opts="--day --cadence --site --seed --tier -h --help --version" ;;
    snddump) opts="--echoes -h --help --version" ;;
    sndexport) opts="--map --both --mouse -j -o --files-from --watch --shard --force -h --help --version" ;;
    sndscale) opts="--format -o -j --files-from --station --profile --shard --force -h --help --version" ;;
    sndday) opts="--from --to -o --format --rti --csv --from-csv --watch --shard --force -h --help --version" ;;
    sndserve) opts="--listen --threads --cache --cache-mb --watch -h --help --version" ;;
    pcl2png) opts="-h --help --version" ;;
  esac

  case "$prev" in
    --tier) COMPREPLY=($(compgen -W "clean typical hard" -- "$cur")); return ;;
    --format)
      if [ "$cmd" = sndday ]; then
        COMPREPLY=($(compgen -W "png svg pdf" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "csv json saoxml" -- "$cur"))
      fi
      return ;;
    -o | --watch | --cache)
      local IFS=$'\n'
      COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
    --files-from | --from-csv) _snd_any_files; return ;;
    --day | --from | --to | --cadence | --site | --seed | -j | --station | --rti | --listen | \
      --threads | --cache-mb | --shard)
      return ;;
  esac

  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$opts" -- "$cur"))
    return
  fi
  case "$cmd" in
    sndsynth | sndserve)
      local IFS=$'\n'
      COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null ;;
    pcl2png) _snd_any_files ;;
    *) _snd_files ;;
  esac
}

complete -F _snd_suite novareel pulsview tracepen sndsynth snddump sndexport sndscale sndday \
  sndserve pcl2png
