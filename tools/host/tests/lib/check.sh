# Sourced by the host's shell tests: a named check that counts passes and failures, and the
# closing line and exit status of a test.
pass=0
fail=0
check() { # name, condition command...
  local name="$1"; shift
  if "$@"; then pass=$((pass + 1)); else echo "FAILED: $name"; fail=$((fail + 1)); fi
}
enter_work_dir() { # a fresh folder in $dir, removed when the test ends
  dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT; cd "$dir" || exit 1
}
holds() { # file, text: the file holds the text as it stands, line ends included
  local all; all="$(cat "$1"; printf x)"; [[ "${all%x}" == *"$2"* ]]
}
rows_match() { # listed file, rows file, what is listed: a failure for each name of the first
  # without a row in the second, and for each row of a name the host does not list
  local name
  while read -r name; do
    echo "$3 '$name' has no row"; fail=$((fail + 1))
  done < <(awk 'FNR == NR { row[$0] = 1; next } !($0 in row) { print }' "$2" "$1")
  while read -r name; do
    echo "a row of $3 '$name', which the host does not list"; fail=$((fail + 1))
  done < <(awk 'FNR == NR { listed[$0] = 1; next } !($0 in listed) { print }' "$1" "$2")
}
# A warning a design step shows: "tarvic-host: SCRIPT:LINE: warning: TEXT".
step_warning='^tarvic-host: [^ ]+:[0-9]+: warning: '
only_warnings() { # file...: nothing told in them but the warnings a step shows
  ! grep -vhE "$step_warning" "$@" | grep -q .
}
finish() {
  echo "$pass passed, $fail failed"
  test "$fail" -eq 0
}
