#!/usr/bin/env bash
# The host opens and saves project files: the sample opens, a save reads back to the
# same text, and a bad file is refused with the line of the fault.
set -eu
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sample="$here/../samples/sample.tvproj"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0

out=$("$host" open "$sample")
echo "$out" | grep -q "project opened: $sample"
echo "$out" | grep -q "block 'Design'"
passed=$((passed + 1))

# Save, then save the saved file again: both writes give the same text.
"$host" save "$sample" "$work/one.tvproj" | grep -q "project saved"
"$host" save "$work/one.tvproj" "$work/two.tvproj" >/dev/null
cmp "$work/one.tvproj" "$work/two.tvproj"
"$host" open "$work/two.tvproj" | grep -q "block 'Design' (.* items)"
passed=$((passed + 1))

# A malformed file: a clear error with the line, and no output file.
printf "{ 'TarvicProject'\n\tName='ok'\n\tBroken=\n} 'TarvicProject'\n" > "$work/bad.tvproj"
if "$host" save "$work/bad.tvproj" "$work/out.tvproj" 2>"$work/err.txt"; then
  echo "a malformed project must not open"; exit 1
fi
grep -q "cannot open project $work/bad.tvproj: line 4: expected a value after 'Broken'=" "$work/err.txt"
test ! -e "$work/out.tvproj"
passed=$((passed + 1))

# A truncated file and a file that is not a project.
head -c 120 "$sample" > "$work/cut.tvproj"
if "$host" open "$work/cut.tvproj" 2>"$work/err.txt"; then echo "a truncated project must not open"; exit 1; fi
grep -q "line [0-9]*: " "$work/err.txt"
printf "{ 'Other'\n} 'Other'\n" > "$work/other.tvproj"
if "$host" open "$work/other.tvproj" 2>"$work/err.txt"; then echo "a foreign block must not open"; exit 1; fi
grep -q "not a project file" "$work/err.txt"
if "$host" open "$work/missing.tvproj" 2>"$work/err.txt"; then echo "a missing file must not open"; exit 1; fi
grep -q "missing.tvproj: No such file or directory" "$work/err.txt"
passed=$((passed + 1))

# Saving over the source keeps it whole.
cp "$sample" "$work/self.tvproj"
"$host" save "$work/self.tvproj" "$work/self.tvproj" >/dev/null
cmp "$work/self.tvproj" "$work/one.tvproj"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
