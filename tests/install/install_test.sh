#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and runs what was installed from there: the
# programs' --version, a headless novareel that opens its help page without UTILDIR, the
# manual pages through man, and another program built against the installed library with
# find_package and with pkg-config.
#   install_test.sh BUILD_DIR [CXXFLAGS]   (the flags the library was built with, if any)
set -euo pipefail
build=$1
cxxflags=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/usr
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >"$work/install.log"
root=$work/root$prefix

fail() { echo "install test: $*"; exit 1; }

for program in novareel pulsview tracepen sndsynth snddump sndexport pcl2png; do
  [ -x "$root/bin/$program" ] || fail "$program not installed"
done
# Every installed program has its version, manual page and completion.
for path in "$root"/bin/*; do
  program=$(basename "$path")
  "$root/bin/$program" --version >"$work/version" 2>&1 || fail "$program --version failed"
  grep -q "${SND_VERSION:-[0-9]}" "$work/version" || fail "$program --version: $(cat "$work/version")"
  [ -f "$root/share/man/man1/$program.1" ] || fail "no manual page for $program"
  MANWIDTH=80 man -l "$root/share/man/man1/$program.1" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man -l $program.1 failed"
  [ -s "$work/man.err" ] && fail "man -l $program.1: $(cat "$work/man.err")"
  grep -q "^NAME" "$work/man.txt" || fail "$program.1 has no NAME section"
  [ -f "$root/share/bash-completion/completions/$program" ] || fail "no completion for $program"
done

# Nothing the tests need is installed.
if find "$work/root" -name '*test*' -o -name 'bench_*' | grep -q .; then
  fail "test or benchmark files installed: $(find "$work/root" -name '*test*' -o -name 'bench_*')"
fi

samples=$work/samples
"$root/bin/sndsynth" "$samples" >/dev/null || fail "the installed sndsynth failed"

# The installed novareel finds its help file from its own location (F1 on the file list).
shot_text=$work/help.txt
(cd "$work" && env -u UTILDIR SNDVIDEO=headless SNDMOUSE=0 FONTS="${FONTS:-/usr/share/wine/fonts/}" \
  DATADIR="$samples" SNDKEYS="Enter Enter F1 text($shot_text) Esc Esc Esc y" \
  "$root/bin/novareel" >"$work/novareel.out" 2>&1) || true
[ -s "$shot_text" ] || fail "novareel wrote no screen text: $(cat "$work/novareel.out")"
grep -q "Unable to open helpfile" "$shot_text" && fail "the installed novareel found no help file"

# Another program builds against the installed library: CMake package and pkg-config.
sample=$(ls "$samples"/*.SND | head -1)
cmake -S "$(dirname "$0")/consumer" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$root" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$cxxflags" >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "find_package failed"; }
cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "consumer build failed"; }
"$work/consumer/count_echoes" "$sample" >"$work/count" || fail "consumer failed on $sample"
grep -qE '^[A-Za-z]* [0-9]+ [0-9]+$' "$work/count" || fail "consumer printed $(cat "$work/count")"
sed -i "s|^prefix=.*|prefix=$root|" "$root/lib/pkgconfig/sounding.pc"
flags=$(PKG_CONFIG_PATH=$root/lib/pkgconfig pkg-config --cflags --libs sounding)
# shellcheck disable=SC2086
c++ -std=c++20 $cxxflags "$(dirname "$0")/consumer/count_echoes.cpp" $flags -o "$work/count_pc" ||
  fail "pkg-config build failed"
cmp <("$work/count_pc" "$sample") "$work/count" || fail "pkg-config build reads differently"
echo "install test: all passed"
