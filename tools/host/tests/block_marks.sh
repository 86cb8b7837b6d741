#!/usr/bin/env bash
# The marks of the block text: a block begins with "{ 'Name'" and ends with "} 'Name'", each
# on a line of its own. Every sample project saves to a text in those marks, and saving the
# saved file again, by the host and by the module's designs, gives the same text. A text
# whose end mark names another block, one without its end mark, an empty one and one in the
# marks of another format are refused with messages naming the marks. Script argument arrays
# name their blocks with "@NAME" and their values with "KEY=": a setup added that way and a
# property change that goes to two components play back, are saved and read again.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
samples="$(cd "$(dirname "$0")/../samples" && pwd)"
enter_work_dir

for sample in "$samples"/*.tvproj; do
  name=$(basename "$sample" .tvproj)
  "$host" save "$sample" "$name.1.tvproj" > /dev/null 2> err.txt
  check "$name saved" test $? -eq 0
  "$host" save "$name.1.tvproj" "$name.2.tvproj" > /dev/null 2>> err.txt
  check "$name saved again to the same text" cmp -s "$name.1.tvproj" "$name.2.tvproj"
  check "$name begins with its begin mark" test "$(head -n 1 "$name.1.tvproj")" = "{ 'TarvicProject'"
  check "$name ends with its end mark" test "$(tail -n 1 "$name.1.tvproj")" = "} 'TarvicProject'"
  check "$name has one begin mark per end mark" \
    test "$(grep -c "^[[:space:]]*{ '" "$name.1.tvproj")" -eq "$(grep -c "^[[:space:]]*} '" "$name.1.tvproj")"
  # Through the module: the designs read and written by their own classes.
  cp "$sample" "$name.m.tvproj"
  printf 'save\n' > save.txt
  "$host" design "$name.m.tvproj" save.txt > /dev/null 2>> err.txt
  check "$name saved by the module" test $? -eq 0
  cp "$name.m.tvproj" "$name.m1.tvproj"
  "$host" design "$name.m.tvproj" save.txt > /dev/null 2>> err.txt
  check "$name saved by the module again to the same text" cmp -s "$name.m.tvproj" "$name.m1.tvproj"
done

refused() { # name, file, expected part of the error
  if "$host" open "$2" > /dev/null 2> err.txt; then
    echo "FAILED: $1 (opened)"; fail=$((fail + 1)); return
  fi
  check "$1" grep -qF -- "$3" err.txt
}
printf "{ 'TarvicProject'\n\t{ 'Design'\n\t\tName='A'\n\t} 'Other'\n} 'TarvicProject'\n" > other-end.tvproj
refused "an end mark naming another block" other-end.tvproj "line 4: block 'Design' is closed by } 'Other'"
printf "{ 'TarvicProject'\n\t{ 'Design'\n\t\tName='A'\n\t} 'Design'\n" > no-end.tvproj
refused "a missing end mark" no-end.tvproj "unexpected end of input inside block 'TarvicProject', expected } 'TarvicProject'"
: > empty.tvproj
refused "an empty file" empty.tvproj "empty input, expected { 'Name'"
printf "%sbegin 'TarvicProject'\n%send 'TarvicProject'\n" '$' '$' > old.tvproj
refused "marks of another format" old.tvproj "line 1: unexpected '\$'"
printf "{ 'TarvicProject'\n\t{ Design\n\t} 'Design'\n} 'TarvicProject'\n" > unnamed.tvproj
refused "a begin mark without a quoted name" unnamed.tvproj "line 2: { without a quoted block name"

cp "$samples/sample.tvproj" p.tvproj
cat > edit.txt <<'S'
automation LowNoiseAmp SimSetup.AddDCAnalysis [ @SimSetup Name= Bias ]
refused automation LowNoiseAmp SimSetup.AddDCAnalysis [ SimSetup Name= Other ]
refused automation LowNoiseAmp SimSetup.AddDCAnalysis [ @SimSetup Name= ]
automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PassedParameterTab Components= [ Port1 Port2 ] [ @ChangedProps [ @rz Value= 60 ] ] ] ]
automation LowNoiseAmp ChangeProperty [ @PropertyEdit [ @PassedParameterTab Components= [ Port1 ] [ @ChangedProps [ @rz Value= 70 ] ] ] [ @Tab2 Components= [ Port2 ] [ @ChangedProps [ @rz Value= 80 ] ] ] ]
refused automation LowNoiseAmp ChangeProperty [ @Tabs [ @PassedParameterTab Components= [ Port1 ] [ @ChangedProps [ @rz Value= 1 ] ] ] ]
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port1 rz
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port2 rz
script LowNoiseAmp
save
S
"$host" design p.tvproj edit.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "the setup added" grep -qx "AddDCAnalysis: code 0" out.txt
check "an array without its block mark is refused" grep -q "^AddDCAnalysis: code 9" out.txt
check "a key without its value is refused" grep -q "^AddDCAnalysis: code 9, .*has no value" out.txt
check "another outer block is refused" grep -q "^ChangeProperty: code 9, A property change is a block named \"PropertyEdit\"" out.txt
check "the two tabs changed both ports" holds out.txt $'GetPropertyValue: code 0\n  \'70\'\nGetPropertyValue: code 0\n  \'80\'\n'
check "the change blocks recorded" test "$(grep -c '^script .*ChangeProperty' out.txt)" -eq 2

cat > reopen.txt <<'S'
automation LowNoiseAmp SimSetup.GetSetups
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port1 rz
automation LowNoiseAmp GetPropertyValue PassedParameterTab Port2 rz
S
"$host" design p.tvproj reopen.txt > again.txt 2> again-err.txt
check "reopened" test $? -eq 0
check "the setup saved" grep -qx "    'Bias'" again.txt
check "the changed values saved" holds again.txt $'GetPropertyValue: code 0\n  \'70\'\nGetPropertyValue: code 0\n  \'80\'\n'
finish
