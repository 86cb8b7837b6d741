#!/usr/bin/env bash
# What a user reads when a command cannot open its project, and when a command name is mistyped.
# Every command that opens a project says "cannot open project P: REASON" alike (a missing
# project, one in a missing folder, a folder, a file that is no project) and ends with status 1;
# `design` still makes a missing project in a folder that is there. A slip of a command name or a
# design step gets the nearest name only when it is close (a letter or two, or a part of the
# name); a word far from every name gets no suggestion. Both end with status 2.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

printf 'garbage [\n' > bad.tvproj
mkdir folder.tvproj
: > empty.txt
# project, the reason expected after "cannot open project P: "
while IFS='|' read -r project reason; do
  for cmd in netlist open analyze report design; do
    case $cmd in
      netlist) args=("$project" Amp) ;;
      open) args=("$project") ;;
      analyze) args=("$project" Amp) ;;
      report) args=("$project" Amp Sweep 'S(1,1)') ;;
      design) args=("$project" empty.txt) ;;
    esac
    "$host" "$cmd" "${args[@]}" > out.txt 2> err.txt
    rc=$?
    # design makes a missing project in a folder that is there; the others refuse it.
    if [ "$cmd" = design ] && [ "$project" = missing.tvproj ]; then
      check "design on $project: taken as a new project" test $rc -eq 0
      continue
    fi
    check "$cmd on $project: status 1" test $rc -eq 1
    check "$cmd on $project: one line with the reason" \
      test "$(cat err.txt)" = "tarvic-host: cannot open project $project: $reason"
  done
done <<LIST
missing.tvproj|No such file or directory
$PWD/no-such-folder/p.tvproj|No such file or directory
folder.tvproj|Is a directory
bad.tvproj|line 1: expected { 'Name', found garbage
LIST
check "nothing made in a missing folder" test ! -e no-such-folder

# Slips of a command name: a near one is named, a far one is not.
while IFS='|' read -r word suggestion; do
  for form in "$word" "help $word" "$word --help"; do
    "$host" $form > out.txt 2> err.txt
    check "'$form': status 2" test $? -eq 2
    if [ -n "$suggestion" ]; then
      want="tarvic-host: unknown command '$word' (did you mean '$suggestion'?)"
    else
      want="tarvic-host: unknown command '$word'"
    fi
    check "'$form': '$(cat err.txt)'" test "$(cat err.txt)" = "$want"
  done
done <<'LIST'
analyse|analyze
reprot|report
ope|open
unregistr|unregister
frobnicate|
nosuch|
x|
LIST

# Design steps alike.
printf 'new-design Amp\nadd-tempreature Amp T 25\n' > near.txt
"$host" design steps.tvproj near.txt > out.txt 2>&1
check "a near step: refused" test $? -ne 0
check "a near step: the nearest named" grep -q "unknown step 'add-tempreature' (did you mean 'add-temperature'?)" out.txt
printf 'new-design Amp\nfrobnicate Amp\n' > far.txt
"$host" design steps.tvproj far.txt > out.txt 2>&1
check "a far step: refused" test $? -ne 0
check "a far step: told" grep -q "unknown step 'frobnicate'" out.txt
check "a far step: no suggestion" bash -c '! grep -q "did you mean" out.txt'
finish
