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
finish() {
  echo "$pass passed, $fail failed"
  test "$fail" -eq 0
}
