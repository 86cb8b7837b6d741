#!/usr/bin/env bash
# A command or a design step that fails never ends as a success: every command the host lists
# and every step of `tarvic-host help design` has a row below with a case that must fail (a
# missing or refused input, a taken name, an object that does not exist, a failed run), and a
# step with more ways to fail a row for each (a scripting member's refusal for `automation`, a
# taken name for each rename, the item keeping its own name). Each
# case exits non-zero with a message, a step's message naming its line, and leaves the project
# file as it was (a step case ends with `save`, which the failure must not reach). A command
# or a step the host lists without a row fails the test, as does a row of one it does not
# list. One good script exits 0; `help --help` is the help's usage. The runner stops at a
# script's first failure, so each case is its own short host run on a fresh copy.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir
sample="$here/../samples/sample.tvproj"

# STEP  STEPS: steps joined by ' ;; ', the last the row's own, which must fail; @D is the
# sample's design LowNoiseAmp (ports Port1 and Port2, setup LinearFrequency).
cat > steps.txt <<'T'
new-design            new-design @D
save                  save nofolder/p.tvproj
rename-design         new-design RtA ;; rename-design RtA @D
sub-design            sub-design @D NoSuch
copy-instance         copy-instance NoSuch
refused               refused list @D
undo                  undo @D
redo                  redo @D
script                script NoSuch
design-menu           design-menu @D extra
design-command        design-command @D 1
apply-variation       apply-variation @D novalue
editor                editor @D drawing
editor-view           editor-view @D
library-folders       library-folders a b
install-server        install-server 'a\b'
list                  list @D extra
add-temperature       add-temperature @D RtT hot
edit-temperature      edit-temperature @D NoSuch RtT 20cel
add-include           add-include @D RtI
add-modulation        add-modulation @D RtM NoSuchType Butterworth
edit-modulation       edit-modulation @D NoSuch RtM GSM Butterworth
add-noise             add-noise @D
edit-noise            edit-noise @D NoSuch RtN '1e9 0.5 0'
add-nport-data        add-nport-data @D RtL data.s2p -1
edit-nport-data       edit-nport-data @D NoSuch RtL data.s2p 2
rename                add-temperature @D RtT1 20cel ;; add-temperature @D RtT2 20cel ;; rename @D RtT1 RtT2
remove                remove @D NoSuch
block-item-edit       block-item-edit @D NoSuch 'click 1'
tree                  tree @D extra
tree-rename           tree-rename @D NoSuch RtX
tree-rename           tree-rename @D Alterations Ambient
tree-delete           tree-delete @D NoSuch
tree-cut              tree-cut @D NoSuch
tree-copy             tree-copy @D NoSuch
tree-paste            tree-paste @D
check-name            check-name @D
folder-menus          folder-menus @D x
analysis-folder       analysis-folder @D x
setup-wizard          setup-wizard @D 'bogus'
setup-wizard-edit     setup-wizard-edit @D NoSuch 'click 2'
add-hb1tone           add-hb1tone @D RtHB x 1GHz
edit-hb1tone          edit-hb1tone @D NoSuch RtHB 5 1GHz
add-hbntone           add-hbntone @D RtHB 1GHz,2GHz 5
edit-hbntone          edit-hbntone @D NoSuch RtHB 1GHz 5
add-envelope          add-envelope @D RtE 1GHz x
edit-envelope         edit-envelope @D NoSuch RtE 1GHz 7
add-tvnoise           add-tvnoise @D RtTV 1GHz x
edit-tvnoise          edit-tvnoise @D NoSuch RtTV 1GHz 5
add-pxf               add-pxf @D RtP 1GHz x
edit-pxf              edit-pxf @D NoSuch RtP 1GHz 7
add-dc                add-dc @D RtDC novalue
edit-dc               edit-dc @D NoSuch RtDC
add-transient         add-transient @D RtTr 1ns
edit-transient        edit-transient @D NoSuch RtTr 0.1ns 10ns
add-lna               add-lna @D RtLn XYZ
edit-lna              edit-lna @D NoSuch RtLn LNA
add-osc               add-osc @D RtO x 1GHz
edit-osc              edit-osc @D NoSuch RtO 7 1GHz
add-osc-ntone         add-osc-ntone @D RtO 1GHz x
edit-osc-ntone        edit-osc-ntone @D NoSuch RtO 1GHz 5
add-osc-search        add-osc-search @D RtS 2GHz 4GHz x
edit-osc-search       edit-osc-search @D NoSuch RtS 2GHz 4GHz 200
resonant-search       resonant-search @D 'bogus'
resonant-search-edit  resonant-search-edit @D NoSuch 'click 2'
setup-list            setup-list @D x
setup-rename          setup-rename @D NoSuch RtX
setup-rename          add-dc @D RtDC ;; setup-rename @D RtDC LinearFrequency
setup-remove          setup-remove @D NoSuch
setup-netlist         setup-netlist @D NoSuch
setup-sweeps          setup-sweeps @D NoSuch
setup-outputs         setup-outputs @D NoSuch
catalog               catalog @D NoSuch
quantities            quantities @D NoSuch
add-options           add-options @D RtOpt novalue
edit-options          edit-options @D NoSuch RtOpt
add-alter             add-alter @D RtAlt novalue
edit-alter            edit-alter @D NoSuch RtAlt
options-text          options-text @D NoSuch 1
alter-text            alter-text @D NoSuch
dialog-add-options    dialog-add-options @D RtDO 'bogus'
dialog-add-alter      dialog-add-alter @D RtDA 'bogus'
dialog-edit           dialog-edit @D NoSuch 'click 1'
dialog-options        dialog-options @D NoSuch 1 'click 1'
options               options @D 'bogus'
cosim-options         cosim-options @D novalue
cosim-text            cosim-text @D x
add-library           add-library @D RtLib u.lib 9
edit-library          edit-library @D NoSuch RtLib u.lib 2
ports                 ports @D x
place-port            place-port @D Port1 rtx
remove-port           remove-port @D NoSuch
port-impedance        port-impedance @D NoSuch 50 0
port-refnode          port-refnode @D NoSuch ground
port-symbol           port-symbol @D NoSuch 1
dialog-edit-port      dialog-edit-port @D NoSuch 'click 1'
port-source           port-source @D NoSuch RtV
port-remove-source    port-remove-source @D Port1 9
port-noise            port-noise @D Port1 maybe
port-noise-table      port-noise-table @D NoSuch none
port-tuner            port-tuner @D Port1 RtTun NOSUCH
port-template         port-template @D NoSuch
port-names            port-names @D x
port-references       port-references @D
import-spice          import-spice @D RtSp nosuch.sp
spice-definitions     spice-definitions @D x
port-item-rename      port-item-rename @D NoSuch RtX
port-item-rename      port-item-rename @D Port1 Port2
port-item-delete      port-item-delete @D NoSuch yes
port-item-edit        port-item-edit @D NoSuch 'click 1'
port-item-select      port-item-select @D NoSuch
sources               sources @D x
value-kinds           value-kinds NoSuch
place-source          place-source @D RtV nosuchmodel a 0
port-add-source       port-add-source @D NoSuch vsdc
source-set            source-set @D NoSuch note x
source-delete         source-delete @D NoSuch note
source-rename         source-rename @D NoSuch RtX
source-rename         place-source @D RtV1 vdc a 0 ;; place-source @D RtV2 vdc b 0 ;; source-rename @D vdc1 vdc2
source-remove         source-remove @D NoSuch
source-item-rename    source-item-rename @D NoSuch RtX
source-item-rename    place-source @D RtV1 vdc a 0 ;; place-source @D RtV2 vdc b 0 ;; source-item-rename @D vdc1 vdc2
source-item-delete    source-item-delete @D NoSuch
source-item-edit      source-item-edit @D NoSuch 'click 1'
source-item-select    source-item-select @D NoSuch
source-item-menu      source-item-menu @D NoSuch
replay                replay @D 99
schematic-place       schematic-place @D RtC nosuchdef
schematic-delete      schematic-delete @D NoSuch
schematic-restore-port schematic-restore-port @D RtX
schematic-edit        schematic-edit @D NoSuch W 2mm
component-prop        component-prop @D NoSuch W 2mm
line-props            line-props @D x
bind-prop             bind-prop @D NoSuch sub RtSub
press-button          press-button @D NoSuch noise
paste                 paste @D NoSuchDesign RtX
paste-keep            paste-keep @D NoSuchDesign RtX
place-line            place-line @D Port1 MSTRL
place-nport           place-nport @D RtNP RtNPort nosuch.txt A=a B=b
nport-component       nport-component @D RtN1 RtNA two.txt 1=in 2=m
insert-nport          insert-nport @D 34232 'click 1'
nport-template        nport-template @D NoSuch
nport-netlist         nport-netlist @D x
design-param          design-param @D 1bad 50
design-variable       design-variable @D 1bad 1mm
place-component       place-component @D RtR 'R@ID %0 %1' 1=a 2=b ;; place-component @D RtR 'R@ID %0 %1' 1=a 2=b
place-instance        place-instance @D NoSuch RtU
find-element          find-element @D NoSuch
instance-param        instance-param @D NoSuch kz 75
add-substrate         add-substrate @D
add-line-substrate    add-line-substrate @D RtMs x
layout-layers         layout-layers @D NoSuch RtL1
substrate-add         substrate-add @D nosuch.txt
substrate-edit        substrate-edit @D NoSuch nosuch.txt
substrates            substrates @D NoSuch
substrate-dialog      substrate-dialog @D NoSuch 'click 1'
substrate-metal       substrate-metal @D NoSuch 'click 1'
materials             materials x
material-add          material-add RtMat permittivity=abc
material-set          material-set NoSuch permittivity 4
material-remove       material-remove NoSuch
report-analyze        report-analyze @D
report                report @D NoSuch RtRep
reports               reports NoSuch
report-update         report-update NoSuch
export-sweeps         export-sweeps @D x
imported              imported NoSuch
noise-viewer          noise-viewer @D NoSuch
automation            automation @D NoSuchMember
automation            automation @D SimSetup.Delete NoSuch
automation            automation @D DataBlock.AddTemperatureDataBlock [ @temperatureblock Name= RtT ]
automation            automation @D GetOutputVariableValue gain LinearFrequency Sweep F=3GHz
automation            automation @D ChangeProperty [ @Other ]
automation            place-source @D RtV1 vdc a 0 ;; automation @D EditSource vdc1 [ @Edit [ @Properties [ @ChangedProps [ @v Value= '5ns' ] ] ] ]
automation            automation @D RenameDesign NoSuch RtX
automation            automation @D RenamePort Port1 Port2
automation            automation @D DataBlock.Rename Alterations Ambient
automation            add-dc @D RtDC ;; automation @D SimSetup.Rename RtDC LinearFrequency
T

# COMMAND  ARGUMENTS: p.tvproj is a copy of the sample (its setup not analysed yet).
cat > commands.txt <<'T'
analyze     analyze p.tvproj LowNoiseAmp LinearFrequency
report      report p.tvproj LowNoiseAmp LinearFrequency S(Port2,Port1)
design      design p.tvproj failing.txt
netlist     netlist broken.tvproj LowNoiseAmp
open        open nosuch.tvproj
save        save p.tvproj nofolder/out.tvproj
result      result nosuch.sdf
engine      engine --job nosuch.cir
network     network nosuch.txt
enmf        enmf nosuch.enmf
nmf         nmf nosuch.nmf
load        --module nofolder/lib.so load
factory     --module nofolder/lib.so factory
options     options --ui bogus
register    register --registry nofolder/reg.txt
unregister  unregister --registry nofolder/reg.txt
exports     --module nofolder/lib.so exports
reload      --module nofolder/lib.so reload
help        help nosuchcommand
T

# Every listed step and command has a row, and every row is of one the host lists.
"$host" help design > help.txt 2>> err.txt
awk '/^steps / { on = 1; next } on && /^  [a-z]/ { print $1 }' help.txt > listed_steps.txt
"$host" > /dev/null 2> usage.txt
awk '/^commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' usage.txt > listed_commands.txt
check "the host lists its steps" test -s listed_steps.txt
check "the host lists its commands" test -s listed_commands.txt
for kind in steps commands; do
  awk '{print $1}' "$kind.txt" > "rows_$kind.txt"
  rows_match "listed_$kind.txt" "rows_$kind.txt" "$kind:"
done

printf '# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n' > two.txt
mkdir -p nofolder && rmdir nofolder
cp "$sample" original.tvproj

# The step cases: each row's script on a fresh copy, then `save`.
while read -r step rest; do
  : > run.txt
  while [ -n "$rest" ]; do
    one="${rest%% ;; *}"
    [ "$one" = "$rest" ] && rest="" || rest="${rest#* ;; }"
    printf '%s\n' "${one//@D/LowNoiseAmp}" >> run.txt
  done
  last=$(wc -l < run.txt)
  case "$(tail -1 run.txt)" in "$step "* | "$step") ;; *) echo "the row of '$step' does not end with it"; fail=$((fail + 1)) ;; esac
  echo save >> run.txt
  cp original.tvproj p.tvproj
  "$host" design p.tvproj run.txt < /dev/null > out.txt 2> err.txt
  rc=$?
  problems=""
  [ "$rc" -ne 0 ] || problems+=" exits 0;"
  grep -q "^tarvic-host: run.txt:$last: ." err.txt || problems+=" no message naming line $last;"
  cmp -s p.tvproj original.tvproj || problems+=" the project file changed;"
  if [ -n "$problems" ]; then
    echo "step '$step':$problems $(head -2 err.txt)"
    fail=$((fail + 1))
  else
    pass=$((pass + 1))
  fi
done < steps.txt

# The command cases. A failing design script; a project whose component's template names a
# pin the component does not have (its netlist is refused, naming the component and the pin).
printf 'rename LowNoiseAmp NoSuch RtX\nsave\n' > failing.txt
cp original.tvproj broken.tvproj
printf "place-component LowNoiseAmp RtR 'R@ID %%0 %%1 %%2 50' 1=a 2=b\nsave\n" > broken.txt
"$host" design broken.tvproj broken.txt > out.txt 2> err.txt
check "the good script: exit 0" test $? -eq 0
check "the good script: saved" grep -qx "project saved: broken.tvproj" out.txt
check "the good script: no message" test ! -s err.txt
cp broken.tvproj broken.before
while read -r command args; do
  cp original.tvproj p.tvproj
  # shellcheck disable=SC2086
  "$host" $args < /dev/null > out.txt 2> err.txt
  rc=$?
  problems=""
  [ "$rc" -ne 0 ] || problems+=" exits 0;"
  # (the engine tells its own messages on the standard output)
  grep -q "tarvic-host: .\|^error\|^message severity 1" err.txt out.txt || problems+=" no message;"
  cmp -s p.tvproj original.tvproj || problems+=" the project file changed;"
  cmp -s broken.tvproj broken.before || problems+=" the broken project changed;"
  if [ -n "$problems" ]; then
    echo "command '$command':$problems $(head -2 err.txt)"
    fail=$((fail + 1))
  else
    pass=$((pass + 1))
  fi
  if [ "$command" = netlist ]; then
    check "netlist: the component and its pin named" grep -q "component 'RtR': its template field '%2' names pin 2" out.txt
    check "netlist: no statement with an unexpanded field" bash -c '! grep -q "^RRtR" out.txt'
  fi
done < commands.txt

"$host" help --help > out.txt 2> err.txt
check "help --help: exit 0" test $? -eq 0
check "help --help: the help's usage" grep -q "^  help \[COMMAND\]" out.txt
finish
