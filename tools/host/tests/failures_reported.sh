#!/usr/bin/env bash
# Every failure the host meets is reported with its cause and a non-zero exit: paths that
# cannot be read, a full disk (here a file-size limit of zero), a script that is a folder;
# saves go through links, keep the file's mode and leave no temporary file behind.
set -eu
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../samples/sample.tvproj"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0

# Runs the host expecting failure: "$1" is the exit code wanted, the rest the command.
fails() {
  local want="$1"; shift
  local rc=0
  "$@" > "$work/out.txt" 2> "$work/err.txt" || rc=$?
  if [ "$rc" -ne "$want" ]; then echo "exit $rc, expected $want: $*"; cat "$work/err.txt"; exit 1; fi
}

# Runs a command on a "full disk": no file may grow (its output goes through a pipe).
full_disk() {
  bash -c 'set -o pipefail; trap "" XFSZ; { ulimit -f 0; exec "$@"; } 2>&1 | cat' bash "$@"
}

# Project paths whose status cannot be read: a link loop, an over-long name.
printf 'new-design D\nsave\n' > "$work/script.txt"
ln -s loop "$work/loop"
long="$work/$(printf 'n%.0s' $(seq 300))"
fails 1 "$host" design "$work/loop/p.tvproj" "$work/script.txt"
grep -q "loop/p.tvproj: Too many levels of symbolic links" "$work/err.txt"
fails 1 "$host" design "$long" "$work/script.txt"
grep -q "File name too long" "$work/err.txt"
fails 1 "$host" open "$work/loop"
grep -q "loop: Too many levels of symbolic links" "$work/err.txt"
fails 1 "$host" open "$work"
grep -q "$work: Is a directory" "$work/err.txt"
passed=$((passed + 1))

# A design script that is a folder is refused.
fails 1 "$host" design "$work/p.tvproj" "$work"
grep -q "cannot read script $work: Is a directory" "$work/err.txt"
test ! -e "$work/p.tvproj"
passed=$((passed + 1))

# A full disk: nothing is claimed as stored, the cause is given, no temporary is left.
opts="$work/opts/options.txt"
mkdir "$work/opts"
fails 1 full_disk "$host" options --options "$opts" --ui 'text 1179=FFT; click 1'
grep -q "the options were not stored: $opts: File too large" "$work/out.txt"
! grep -q '^default' "$work/out.txt"
[ -z "$(ls -A "$work/opts")" ]
reg="$work/reg/registry.txt"
mkdir "$work/reg"
"$host" register --registry "$reg" > /dev/null
cp "$reg" "$work/registered.txt"
fails 1 full_disk "$host" unregister --registry "$reg"
grep -q "registry file was not written: $reg: File too large" "$work/out.txt"
cmp "$reg" "$work/registered.txt"
[ "$(ls -A "$work/reg")" = "registry.txt" ]
mkdir "$work/proj"
fails 1 full_disk "$host" save "$sample" "$work/proj/p.tvproj"
grep -q "p.tvproj: File too large" "$work/out.txt"
[ -z "$(ls -A "$work/proj")" ]
passed=$((passed + 1))

# Saving through a link writes its file and keeps the link and the file's mode.
cp "$sample" "$work/proj/real.tvproj"
chmod 600 "$work/proj/real.tvproj"
ln -s real.tvproj "$work/proj/link.tvproj"
printf 'new-design Second\nsave\n' > "$work/add.txt"
"$host" design "$work/proj/link.tvproj" "$work/add.txt" > /dev/null
test -L "$work/proj/link.tvproj"
grep -q "Second" "$work/proj/real.tvproj"
[ "$(stat -c %a "$work/proj/real.tvproj")" = 600 ]
[ "$(ls -A "$work/proj" | grep -v '^link\.results$' | wc -l)" -eq 2 ]
test -f "$work/proj/link.results/Second.sol"
passed=$((passed + 1))

# An error line cuts a long block name as the readers do.
{ printf "{ '"; head -c 100000 /dev/zero | tr '\0' 'x'; printf "'\n} '"; head -c 100000 /dev/zero | tr '\0' 'x'; printf "'\n"; } > "$work/big.tvproj"
fails 1 "$host" open "$work/big.tvproj"
grep -q "not a project file" "$work/err.txt"
[ "$(wc -c < "$work/err.txt")" -lt 400 ]
passed=$((passed + 1))

# A project too large for its tree to fit a small multiple of its size is refused unread.
truncate -s 65M "$work/huge.tvproj"
fails 1 "$host" open "$work/huge.tvproj"
grep -q "huge.tvproj: file too large for a project (more than 64 MiB)" "$work/err.txt"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
