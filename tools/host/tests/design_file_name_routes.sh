#!/usr/bin/env bash
# A file name means one file on every route that stores one. The routes are read from the
# step table (`tarvic-host help design`: every step with a FILE or PATH word) and the folder
# macros from the file selector's table (printed by `library-folders`); a route or macro
# without a row here fails the test. Each netlisted route takes each form of a name (plain,
# with blanks, in a pair of quotes, through "..", absolute, led by each macro, a folder):
# its netlist, before the save and after reopening, names a path that is the file meant
# (each file holds its route and form), or the step is refused at once (a folder).
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir
here="$(pwd -P)"
mkdir -p data "my data" sub plib ulib slib

# The routes of the step table that take a file name, and what each is.
"$host" help design > help.txt
check "the step table is printed" test -s help.txt
sed -n 's/^  \([a-z][a-z0-9-]*\) \(.*\)$/\1 \2/p' help.txt | awk '$0 ~ /FILE|PATH/ {print $1}' | sort -u > routes.txt
check "some steps take a file name" test -s routes.txt
# route|netlisted, or why its name is not a stored one the netlist writes
cat > table.txt <<'T'
add-include|netlisted
add-library|netlisted
edit-library|netlisted
add-nport-data|netlisted
edit-nport-data|netlisted
nport-component|netlisted
port-noise-table|netlisted
save|the project's own file
import-spice|read at once into a new design
place-nport|the field solver's packed data, served by the host
substrate-add|a file holding the definition's block, read at once
substrate-edit|a file holding the definition's block, read at once
T
while read -r route; do
  check "the file-name route '$route' has a row" grep -q "^$route|" table.txt
done < routes.txt

# The folder macros, and the folder each names here.
printf "library-folders '%s' '%s' '%s'\n" "$here/plib" "$here/ulib" "$here/slib" > macros.txt
rm -f m.tvproj
"$host" design m.tvproj macros.txt > macros.out 2>&1
check "the library folders are set" test $? -eq 0
sed -n 's/^folder macro \([^:]*\): \(.*\)$/\1|\2/p' macros.out > macro-list.txt
check "the file selector has folder macros" test -s macro-list.txt
declare -A folder_of=(["project folder"]="$here" ["personal library folder"]="$here/plib"
                      ["user library folder"]="$here/ulib" ["system library folder"]="$here/slib")
declare -A macro_dir=()
while IFS='|' read -r macro what; do
  check "the macro '$macro' ($what) has a row" test -n "${folder_of[$what]+x}"
  macro_dir[$macro]="${folder_of[$what]:-}"
done < macro-list.txt

# The forms of a name for a route, one file each: "form|name as given|file made".
forms() { # route, extension
  local r="$1" e="$2"
  echo "plain|data/$r-plain.$e|data/$r-plain.$e"
  echo "blanks|my data/$r b.$e|my data/$r b.$e"
  echo "quoted|\"my data/$r q.$e\"|my data/$r q.$e"
  echo "dotdot|sub/../data/$r-dotdot.$e|data/$r-dotdot.$e"
  echo "absolute|$here/data/$r-absolute.$e|data/$r-absolute.$e"
  local m
  for m in "${!macro_dir[@]}"; do
    echo "macro${m#\$}|$m/$r-${m#\$}.$e|${macro_dir[$m]#$here/}/$r-${m#\$}.$e"
  done
}
# The steps of one name on one route; the name is NAME, the item's number N.
route_steps() { # route, N, given
  local r="$1" n="$2" g="$3"
  case "$r" in
    add-include) echo "add-include R1 I$n '$g'" ;;
    add-library) echo "add-library R2 L$n '$g' 0 sect" ;;
    edit-library) echo "add-library R3 E$n data/placeholder.lib 0 sect"
                  echo "edit-library R3 E$n E$n '$g' 0 sect" ;;
    add-nport-data) echo "add-nport-data R4 N$n '$g' 1" ;;
    edit-nport-data) echo "add-nport-data R5 M$n data/placeholder.s2p 1"
                     echo "edit-nport-data R5 M$n M$n '$g' 1" ;;
    nport-component) echo "nport-component R6 X$n Def$n '$g' 1=a$n 2=b$n" ;;
    port-noise-table) echo "place-port R7 P$n n$n"
                      echo "port-noise R7 P$n on"
                      echo "port-noise-table R7 P$n file '$g'" ;;
    source-set) echo "place-port R8 Q$n q$n"
                echo "port-add-source R8 Q$n vspwl W$n"
                echo "source-set R8 W$n file '$g'" ;;
    library-dialog) echo "add-library R9 D$n data/placeholder.lib 0 sect"
                    echo "block-item-edit R9 D$n 'text 2144=$g; click 1'" ;;
    template) echo "place-component R10 T$n 'R@ID %0 0 file=$g' 1=t$n" ;;
  esac
}
# The netlisted routes: those of the table, the file property of a source, the library
# dialog and a template's text. A route's extension is what its engine reads.
netlisted="$(grep '|netlisted$' table.txt | cut -d'|' -f1) source-set library-dialog template"
ext_of() { case "$1" in *nport*) echo s2p ;; port-noise-table) echo csv ;; source-set) echo pwl ;;
                        *library*) echo lib ;; template) echo txt ;; *) echo cir ;; esac; }
printf '! placeholder\n' > data/placeholder.s2p
printf '* placeholder\n' > data/placeholder.lib
{
  printf "library-folders '%s' '%s' '%s'\n" "$here/plib" "$here/ulib" "$here/slib"
  for d in R1 R2 R3 R4 R5 R6 R7 R8 R9 R10; do echo "new-design $d"; done
} > build.txt
: > expected.txt
n=0
k=0
for r in $netlisted; do
  e=$(ext_of "$r")
  while IFS='|' read -r form given file; do
    n=$((n + 1))
    # A template's text is written as it stands: only folder macros and whole paths name a file.
    if [ "$r" = template ] && [ "$form" != absolute ] && [ "${form#macro}" = "$form" ]; then continue; fi
    if [ "$r" = port-noise-table ]; then
      # A noise table is read into the netlist: its density names the file.
      k=$((k + 1)); printf '1e9 %de-21\n' "$k" > "$file"; echo "$r|$form|${k}e-21" >> expected.txt
    else
      printf '%s %s\n' "$r" "$form" > "$file"; echo "$r|$form|$r $form" >> expected.txt
    fi
    route_steps "$r" "$n" "$given" >> build.txt
  done < <(forms "$r" "$e")
  # A folder is refused at once where a file is needed (a template's text is no file name).
  if [ "$r" != template ] && [ "$r" != library-dialog ]; then
    for folder in data '$projectdir/data/'; do
      n=$((n + 1))
      route_steps "$r" "$n" "$folder" | sed '$s/^/refused /' >> build.txt
      # The item an edit was refused on keeps its placeholder: it goes.
      case "$r" in edit-library) echo "remove R3 E$n" >> build.txt ;; edit-nport-data) echo "remove R5 M$n" >> build.txt ;; esac
    done
  fi
done
netlists() { for d in R1 R2 R3 R4 R5 R6 R7 R8 R9 R10; do echo "nport-netlist $d"; done; }
netlists >> build.txt
echo save >> build.txt
rm -f routes.tvproj
"$host" design routes.tvproj build.txt > before.out 2> build.err
check "every route's script runs" test $? -eq 0
head -5 build.err
# The library folders are the session's: set again, as the environment keeps them.
{ head -1 build.txt; netlists; } > reopen.txt
"$host" design routes.tvproj reopen.txt > after.out 2>&1
check "reopened, every design is netlisted" test $? -eq 0

# The paths the netlist names, read back: the file each names, or a missing file.
python3 - expected.txt before.out after.out > found.txt <<'P'
import os, re, sys
expected = [l.rstrip('\n').split('|') for l in open(sys.argv[1], encoding='utf-8')]
for run in sys.argv[2:]:
    text = open(run, encoding='utf-8', errors='replace').read()
    paths = re.findall(r'^\.(?:inc|lib) "([^"]*)"', text, re.M)
    paths += re.findall(r'(?:^\.nport \S+ \d+ file|PWL_FILE)="([^"]*)"', text, re.M)
    paths += re.findall(r'^RT\d+ \S+ 0 file=(\S+)', text, re.M)
    seen = set()
    for p in paths:
        if not os.path.isfile(p):
            print('%s: MISSING %s' % (run, p))
            continue
        seen.add(open(p, encoding='utf-8').read().strip())
    for route, form, token in expected:
        found = token in seen if route != 'port-noise-table' else \
            re.search(r'(?<![0-9.])' + re.escape(token) + r'(?![0-9])', text) is not None
        if not found:
            print('%s: NOT NAMED %s %s' % (run, route, form))
    if '! placeholder' in seen or '* placeholder' in seen:
        print('%s: AN EDIT DID NOT TAKE' % run)
    print('%s: %d paths, %d names' % (run, len(paths), len(expected)))
P
cat found.txt | head -30
check "the netlists name paths" grep -q "before.out: [1-9][0-9]* paths" found.txt
check "every path names a file that is there" bash -c '! grep -q MISSING found.txt'
check "every route and form names its file, before and after reopening" bash -c '! grep -q "NOT NAMED" found.txt'
check "the edits took" bash -c '! grep -q "AN EDIT" found.txt'

# A name that cannot be written is refused at once, the project as it was: a control
# character or a double quote, on every route that stores a file name.
ls=$'\u2028'
first() { awk -v s="$1" '$1 == s {print $3; exit}' build.txt; }  # the item the first such step made
cp routes.tvproj kept.tvproj
while read -r step; do
  printf '%s\nsave\n' "$step" > bad.txt
  if "$host" design routes.tvproj bad.txt > bad.out 2>&1; then
    echo "FAILED: '$step' must be refused"; fail=$((fail + 1))
  else
    check "'$step' tells why" grep -q "cannot be written into the netlist" bad.out
    check "'$step' leaves the project as it was" cmp -s kept.tvproj routes.tvproj
    check "'$step': no line starts with the text after the break" bash -c "! grep -q '^\.include' bad.out"
  fi
done <<S
add-nport-data R4 NQ 'data/a${ls}.include e.s2p' 1
add-nport-data R4 NQ 'data/a".s2p' 1
edit-nport-data R5 $(first edit-nport-data) $(first edit-nport-data) 'data/a${ls}.include e.s2p' 1
source-set R8 $(first source-set) file 'data/s${ls}.include e.pwl'
port-noise-table R7 $(first port-noise-table) file 'data/n".csv'
nport-component R6 XQ DefQ 'data/a${ls}.include e.s2p' 1=a 2=b
add-include R1 IQ 'data/a${ls}.include e.cir'
add-library R2 LQ 'data/a".lib' 0 sect
S
# The locations of a library reference (1 personal, 2 user, 3 system library folder, 4 the
# project folder) x the library folders known or not x a relative or an absolute name, on
# the add and the edit route: the netlist, before the save and after reopening, names the
# file meant, or (a relative name whose folder is not known) the name as it stands, told
# that the folder is not known; never a path rooted at an empty folder.
declare -A location_dir=([1]=plib [2]=ulib [3]=slib [4]=.)
printf "library-folders '%s' '%s' '%s'\n" "$here/plib" "$here/ulib" "$here/slib" > loc-known.txt
: > loc-bare.txt
for s in loc-known.txt loc-bare.txt; do echo "new-design K" >> "$s"; done
: > loc-expected.txt
for loc in 1 2 3 4; do
  for known in known bare; do
    for route in add edit; do
      rel="loc$loc-$known-$route.lib"
      abs="$here/data/loc$loc-$known-$route-abs.lib"
      printf 'rel %s %s %s\n' "$loc" "$known" "$route" > "${location_dir[$loc]}/$rel"
      printf 'abs %s %s %s\n' "$loc" "$known" "$route" > "$abs"
      for form in rel abs; do
        name=$rel; [ "$form" = abs ] && name=$abs
        item="L$loc$form$route"
        if [ "$route" = add ]; then
          echo "add-library K $item '$name' $loc sect" >> "loc-$known.txt"
        else
          echo "add-library K $item data/placeholder.lib 0 sect" >> "loc-$known.txt"
          echo "edit-library K $item $item '$name' $loc sect" >> "loc-$known.txt"
        fi
        # What the line names: the file meant, or (its folder not known) the name as it stands.
        if [ "$form" = rel ] && [ "$known" = bare ] && [ "$loc" != 4 ]; then
          echo "$known|$name|asis" >> loc-expected.txt
        else
          echo "$known|$name|$form $loc $known $route" >> loc-expected.txt
        fi
      done
    done
  done
done
for s in loc-known.txt loc-bare.txt; do printf 'nport-netlist K\nsave\n' >> "$s"; done
rm -f loc-known.tvproj loc-bare.tvproj
"$host" design loc-known.tvproj loc-known.txt > loc-known.before 2>&1
check "the locations with the folders known: the script runs" test $? -eq 0
"$host" design loc-bare.tvproj loc-bare.txt > loc-bare.before 2>&1
check "the locations with the folders not known: the script runs" test $? -eq 0
printf "library-folders '%s' '%s' '%s'\nnport-netlist K\n" "$here/plib" "$here/ulib" "$here/slib" > loc-reopen.txt
"$host" design loc-known.tvproj loc-reopen.txt > loc-known.after 2>&1
check "the locations with the folders known: reopened, netlisted" test $? -eq 0
"$host" netlist loc-bare.tvproj K > loc-bare.after 2>&1
check "the locations with the folders not known: reopened, netlisted" test $? -eq 0
python3 - loc-expected.txt loc-known.before loc-known.after loc-bare.before loc-bare.after > loc-found.txt <<'P'
import os, re, sys
rows = [l.rstrip('\n').split('|') for l in open(sys.argv[1], encoding='utf-8')]
for run in sys.argv[2:]:
    known = 'known' if '-known.' in run else 'bare'
    text = open(run, encoding='utf-8', errors='replace').read()
    paths = re.findall(r'^\.lib "([^"]*)" sect$', text, re.M)
    named = {}
    for p in paths:
        if os.path.isfile(p):
            named[open(p, encoding='utf-8').read().strip()] = p
        elif os.path.isabs(p):
            print('%s: ROOTED BUT MISSING %s' % (run, p))
    for k, name, token in rows:
        if k != known:
            continue
        if token == 'asis':
            if name not in paths:
                print('%s: NOT AS IT STANDS %s' % (run, name))
            # The netlist command tells the messages of the netlist it writes.
            told = r"warning 0: Library reference 'L\w+': the \w+ library folder is not known, so '"
            if run.endswith('.after') and not re.search(told + re.escape(name) + "'", text):
                print('%s: NOT TOLD %s' % (run, name))
        elif token not in named:
            print('%s: NOT NAMED %s' % (run, name))
    print('%s: %d lines' % (run, len(paths)))
P
head -20 loc-found.txt
for run in loc-known.before loc-known.after loc-bare.before loc-bare.after; do
  check "$run: every location's line is there" grep -q "^$run: 16 lines" loc-found.txt
done
check "no location roots a name at an empty folder" bash -c '! grep -q "ROOTED" loc-found.txt'
check "every location names its file, or the name as it stands and why" \
  bash -c '! grep -q "NOT NAMED\|NOT AS IT STANDS\|NOT TOLD" loc-found.txt'
# An include or a library reference led by the macro of a folder not known is told, as an
# N-port data file is, and written as it stands.
printf "new-design M\nadd-include M I1 '\$syslib/m.cir'\nadd-library M L1 '\$userlib/m.lib' 0 sect\nsave\n" > macro-bare.txt
rm -f macro-bare.tvproj
"$host" design macro-bare.tvproj macro-bare.txt > /dev/null 2>&1
check "a macro of a folder not known: the design is built" test $? -eq 0
"$host" netlist macro-bare.tvproj M > macro-bare.out 2>&1
check "a macro of a folder not known: netlisted" test $? -eq 0
check "an include led by it is told" \
  grep -q "warning 0: Include reference 'I1': the system library folder is not known, so '\$syslib/m.cir'" macro-bare.out
check "a library reference led by it is told" \
  grep -q "warning 0: Library reference 'L1': the user library folder is not known, so '\$userlib/m.lib'" macro-bare.out
check "both are written as they stand" grep -q '^\.lib "\$userlib/m.lib" sect$' macro-bare.out
# A macro alone names its folder, known or not: refused at once.
printf "refused add-include M I2 '\$syslib'\nrefused add-library M L2 '\$personallib/' 0 sect\n" > macro-folder.txt
"$host" design macro-bare.tvproj macro-folder.txt > macro-folder.out 2>&1
check "a macro alone is refused as a folder" test "$(grep -c "names a folder, not a file" macro-folder.out)" -eq 2
finish
