# Sourced by the host's shell tests, after check.sh: steps that must each be refused, run in one
# design script on a copy of a project, each on its line marked 'refused', the copy saved after.
# refused_steps PROJECT REASON STEP...: the script succeeds (each step refused as it would be
# alone), the saved copy is the project byte for byte, and each step's refusal matches REASON
# (an extended regular expression). The output stays in refused.out and refused.err.
matches() { [[ $1 =~ $2 ]]; }
refused_steps() {
  local project="$1" reason="$2" i told
  shift 2
  { printf 'refused %s\n' "$@"; echo save; } > refused.txt
  cp "$project" refused.tvproj
  "$host" design refused.tvproj refused.txt > refused.out 2> refused.err
  check "each step is refused" test $? -eq 0
  check "the steps leave the project as it was" cmp -s "$project" refused.tvproj
  mapfile -t told < <(grep '^refused: ' refused.out)
  for ((i = 1; i <= $#; ++i)); do
    check "'${!i}' tells why" matches "${told[i - 1]-}" "$reason"
  done
}
