#!/usr/bin/env bash
# A saved design reopens as it was, whatever step changed it: every step of the host's
# design-step table that changes a design runs with typical arguments on each sample it
# applies to; the project is saved and reopened, and the netlist and the listings of the
# design are the same before and after, and a second save writes the file byte for byte.
# The steps are the host's own list: a step with no row below, and no mark that it changes
# no design, fails the test, as does a row of a step the host no longer has.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
enter_work_dir

# STEP  WHERE  STEPS: WHERE is '*' (every sample), 'ports' (the samples whose design has a
# port Port1) or '-' (the step changes no design: it lists, prints, or sets up the host;
# the rest of the line says which). STEPS are design steps joined by ' ;; ', the row's own
# step among them; @D is the sample's design. Rows run one after another in one session.
cat > rows.txt <<'T'
new-design            *      new-design RtNew
save                  -      the test's own step
rename-design         *      new-design RtOld ;; rename-design RtOld RtRenamed
sub-design            *      new-design RtSub ;; sub-design RtSub @D
copy-instance         *      copy-instance @D
undo                  *      add-temperature @D RtUndo 20cel ;; undo @D
redo                  *      add-temperature @D RtRedo 20cel ;; undo @D ;; redo @D
script                -      lists the recorded script
design-menu           -      lists the menu
design-command        *      design-command @D 55542 'text 2071=1e-8; text 2075=12; click 1'
apply-variation       *      design-variable @D rtv 1mm ;; apply-variation @D rtv=2mm
editor                *      editor @D layout
editor-view           -      lists the editor's view
library-folders       -      sets up the host
install-server        -      sets up the host
list                  -      a listing
add-temperature       *      add-temperature @D RtTemp 30cel
edit-temperature      *      add-temperature @D RtCold 10cel ;; edit-temperature @D RtCold RtHot 100cel
add-include           *      add-include @D RtModels 'models/a b.cir'
add-modulation        *      add-modulation @D RtMod GSM Butterworth br=2MHz
edit-modulation       *      add-modulation @D RtMod2 GSM Butterworth ;; edit-modulation @D RtMod2 RtMod3 GSM Butterworth 7
add-noise             *      add-noise @D RtNoise '1e9 0.5 0' '2e9 0.6 10'
edit-noise            *      add-noise @D RtNoise2 '1e9 0.5 0' ;; edit-noise @D RtNoise2 RtNoise3 '3e9 1 1'
add-nport-data        *      add-nport-data @D Load data/load.s2p 1
edit-nport-data       *      add-nport-data @D RtFilt data/f.s2p 2 ;; edit-nport-data @D RtFilt RtFilt2 data/g.s2p 2
rename                *      add-temperature @D RtRen 20cel ;; rename @D RtRen RtRen2
remove                *      add-temperature @D RtRem 20cel ;; remove @D RtRem
block-item-edit       *      add-modulation @D RtModE GSM Butterworth ;; block-item-edit @D RtModE 'select 1302=GMSK; text 1385=RtModF; click 1'
tree                  -      a listing
tree-rename           *      add-temperature @D RtT1 20cel ;; tree-rename @D RtT1 RtT2
tree-delete           *      add-temperature @D RtT3 20cel ;; tree-delete @D RtT3
tree-cut              *      add-include @D RtCut c.cir ;; tree-cut @D RtCut
tree-copy             -      copies to the clipboard (tree-paste's row pastes it)
tree-paste            *      add-temperature @D RtT4 20cel ;; tree-copy @D RtT4 ;; tree-paste @D
check-name            -      a question
folder-menus          -      a listing
analysis-folder       -      a listing
setup-wizard          *      setup-wizard @D 'select 3007=Harmonic Balance; select 3013=N-Tone; text 3009=RtWiz; click 12324; click 1236; text 1290=0.01; click 12325' 'dialog 518: text 1163=3; text 2136=1,1=1.1GHz; text 2136=1,2=5; text 2136=2,2=3; click 1'
setup-wizard-edit     *      add-transient @D RtTw 0.1ns 10ns ;; setup-wizard-edit @D RtTw 'text 1348=3GHz; click 12325; click 2'
add-hb1tone           *      add-hb1tone @D RtHB 5 1GHz
edit-hb1tone          *      add-hb1tone @D RtHB2 5 1GHz ;; edit-hb1tone @D RtHB2 RtHB3 3 2GHz
add-hbntone           *      add-hbntone @D RtHBN 1GHz,1.1GHz 5,3
edit-hbntone          *      add-hbntone @D RtHBN2 1GHz,1.1GHz 5,3 ;; edit-hbntone @D RtHBN2 RtHBN3 3GHz 4 HB
add-envelope          *      add-envelope @D RtEnv 1GHz 7
edit-envelope         *      add-envelope @D RtEnv2 1GHz 7 ;; design-variable @D f2 2GHz ;; edit-envelope @D RtEnv2 RtEnv3 1GHz,f2 5,3 200ns
add-tvnoise           *      add-tvnoise @D RtTV 1GHz,1.1GHz 5,7 HB Shooting 'F=LIN 1MHz 2MHz 1MHz'
edit-tvnoise          *      add-tvnoise @D RtTV2 1GHz 5 ;; edit-tvnoise @D RtTV2 RtTV3 3GHz,4GHz 2,3 'F=2MHz'
add-pxf               *      add-pxf @D RtPxf 1GHz 7 HB 2 1 'F=LIN 1MHz 10MHz 1MHz'
edit-pxf              *      add-pxf @D RtPxf2 1GHz 7 ;; edit-pxf @D RtPxf2 RtPxf3 1GHz,2GHz 3,3 HB 2 1 'F=2MHz'
add-dc                *      add-dc @D RtOP 'vdd=LIN 0 1 0.5'
edit-dc               *      add-dc @D RtOP2 ;; edit-dc @D RtOP2 RtOP3 'x=1 2'
add-transient         *      add-transient @D RtTran 0.1ns 10ns
edit-transient        *      add-transient @D RtTran2 0.1ns 10ns ;; edit-transient @D RtTran2 RtTran3 1ns 20ns
add-lna               *      add-lna @D RtLin LNA 'F=LIN 1GHz 3GHz 1GHz' 'w=1 2'
edit-lna              *      add-lna @D RtLin2 LNA ;; edit-lna @D RtLin2 RtLin3 LNAGN 'F=3GHz'
add-osc               *      add-osc @D RtOsc 7 1GHz
edit-osc              *      add-osc @D RtOsc2 7 1GHz ;; edit-osc @D RtOsc2 RtOsc3 9 2GHz
add-osc-ntone         *      add-osc-ntone @D RtOscN 1GHz 5
edit-osc-ntone        *      add-osc-ntone @D RtOscN2 1GHz 5 ;; edit-osc-ntone @D RtOscN2 RtOscN3 2GHz 3
add-osc-search        *      add-osc-search @D RtSearch 2GHz 4GHz 200
edit-osc-search       *      add-osc-search @D RtSearch2 2GHz 4GHz 200 ;; edit-osc-search @D RtSearch2 RtSearch3 2GHz 4GHz 300 report
resonant-search       *      resonant-search @D 'select 3007=Oscillator Resonant Frequency Search; text 3009=RtRes; click 12324; text 1265=1; select 1262=GHz; text 1260=2; select 1263=GHz; text 1261=11; click 12325'
resonant-search-edit  *      add-osc-search @D RtRes2 2GHz 4GHz 200 ;; resonant-search-edit @D RtRes2 'text 1261=12; click 12325'
setup-list            -      a listing
setup-rename          *      add-dc @D RtRn ;; setup-rename @D RtRn RtRn2
setup-remove          *      add-dc @D RtRm ;; setup-remove @D RtRm
setup-netlist         -      a listing
setup-sweeps          -      a listing
setup-outputs         -      a listing
catalog               -      a listing
quantities            -      a listing
add-options           *      add-options @D RtOpt hb_stop=5 hb_fttrannumcycles=30
edit-options          *      add-options @D RtOpt2 ;; edit-options @D RtOpt2 RtOpt3 dc_maxiter=50
add-alter             *      add-alter @D RtAlt 'a1=.param w=2mm'
edit-alter            *      add-alter @D RtAlt2 'a1=.param w=2mm' ;; edit-alter @D RtAlt2 RtAlt3 'typ=.temp 25'
options-text          -      a listing
alter-text            -      a listing
dialog-add-options    *      dialog-add-options @D RtDOpt 'text 1532=RtDOpt; click 1'
dialog-add-alter      *      dialog-add-alter @D RtDAlt 'click 1'
dialog-edit           *      add-alter @D RtDe 'a=.temp 20' ;; dialog-edit @D RtDe 'text 1293=RtDe2; click 1'
dialog-options        *      add-options @D RtDo ;; dialog-options @D RtDo 1 'page 1; text 2050=1e-11; click 1'
options               *      options @D 'check 1176=1; text 1179=Fourier Integration; check 1180=1; click 1'
cosim-options         *      cosim-options @D dc_maxiter=400 gen_resmin=0.0001
cosim-text            -      a listing
add-library           *      add-library @D RtLib u.lib 2 TT
edit-library          *      add-library @D RtLib2 u.lib 2 TT ;; edit-library @D RtLib2 RtLib3 models/m.lib 0 SS
ports                 -      a listing
place-port            *      place-port @D RtP rtp
remove-port           *      place-port @D RtPr rtpr ;; remove-port @D RtPr
port-impedance        ports  port-impedance @D Port1 75 0
port-refnode          ports  port-refnode @D Port1 ground
port-symbol           ports  port-symbol @D Port1 1
dialog-edit-port      ports  dialog-edit-port @D Port1 'text 1105=25ohm; click 1'
port-source           *      place-port @D RtPs rtps ;; port-add-source @D RtPs vsdc RtV ;; port-remove-source @D RtPs 1 ;; port-source @D RtPs RtV
port-remove-source    ports  port-add-source @D Port1 vsdc RtBias ;; port-remove-source @D Port1 1
port-noise            ports  port-noise @D Port1 on
port-noise-table      ports  port-noise-table @D Port1 file data/noise.txt
port-tuner            ports  port-tuner @D Port1 RtTun IDEALA 1 2 3 4 5 6
port-template         -      a listing
port-names            -      a listing
port-references       -      a listing
import-spice          *      import-spice @D RtSpice amp.sp
spice-definitions     -      a listing
port-item-rename      *      place-port @D RtPi rtpi ;; port-item-rename @D RtPi RtPi2
port-item-delete      *      place-port @D RtPd rtpd ;; port-item-delete @D RtPd yes
port-item-edit        ports  port-item-edit @D Port1 'text 1105=30ohm; click 1'
port-item-select      -      selects a tree item
sources               -      a listing
value-kinds           -      a listing
place-source          *      place-source @D RtVdc vdc rtvdd 0
port-add-source       ports  port-add-source @D Port1 vssin RtDrive
source-set            ports  port-add-source @D Port1 vsdc RtSet ;; source-set @D RtSet note 'a note'
source-delete         ports  port-add-source @D Port1 vsdc RtDel ;; source-set @D RtDel note x ;; source-delete @D RtDel note
source-rename         ports  port-add-source @D Port1 vsdc RtSr ;; source-rename @D RtSr RtSr2
source-remove         ports  port-add-source @D Port1 vsdc RtSx ;; source-remove @D RtSx
source-item-rename    ports  port-add-source @D Port1 vsdc RtSi ;; source-item-rename @D RtSi RtSi2
source-item-delete    ports  port-add-source @D Port1 vsdc RtSd ;; source-item-delete @D RtSd
source-item-edit      ports  port-add-source @D Port1 vsdc RtSe ;; source-item-edit @D RtSe 'text 1119=RtSe2; click 1'
source-item-select    -      selects a tree item
source-item-menu      -      a listing
replay                *      add-temperature @D RtReplay 20cel ;; replay @D 1
schematic-place       *      schematic-place @D RtTL tline
schematic-delete      *      schematic-place @D RtTLd tline ;; schematic-delete @D RtTLd
schematic-restore-port *     schematic-place @D RtRp defaultinterfaceport ;; schematic-delete @D RtRp ;; schematic-restore-port @D RtRp 7
schematic-edit        *      schematic-place @D RtTLe tline ;; schematic-edit @D RtTLe W 2mm
component-prop        *      schematic-place @D RtTLc tline ;; component-prop @D RtTLc file other.s2p
line-props            -      a listing
bind-prop             *      add-substrate @D RtSubB ;; schematic-place @D RtTLb tline ;; bind-prop @D RtTLb sub RtSubB
press-button          *      schematic-place @D RtTLp tline ;; press-button @D RtTLp noise 'dialog 3142: click 1'
paste                 *      new-design RtPasted ;; schematic-place @D RtTLq tline ;; paste @D RtPasted RtTLq
paste-keep            *      new-design RtKept ;; schematic-place @D RtTLk tline ;; paste-keep @D RtKept RtTLk
place-line            *      place-line @D RtML MSTRL
place-nport           *      place-nport @D RtNP RtNPort packed.txt A=rta B=rtb
nport-component       *      nport-component @D RtN1 RtNA a/x.txt 1=rtin 2=rtm 3=0 ;; nport-component @D RtN2 RtNB b/x.txt 1=rtm 2=rtout 3=0 ;; nport-component @D RtN3 load data/load.s2p 1=rtout 2=rtl
nport-component       *      nport-component @D RtC1 RtCa a/x.txt 1=rtc1 2=rtc2 3=0 ;; nport-component @D RtC2 RtCa b/x.txt 1=rtc2 2=rtc3 3=0 ;; nport-component @D RtC3 rtca data/f.s2p 1=rtc3 2=rtc4 3=0
refused               *      place-line @D RtML4 RtMLn ;; refused nport-component @D RtC5 RtMLn a/x.txt 1=rtc5 2=rtc6 3=0 ;; refused place-nport @D RtNP5 rtmln packed.txt 1=rtc7 2=rtc8
automation            *      automation @D ImportData [ @NPortData Name= RtNear [ @SolutionData ObjectType= Terminal [ @Ports Port= [ ] ] [ @Frequencies [ @DataPoint Frequency= 1e6 [ @SMatrix m= 1 n= 1 [ @r0 c= [ 0.5 0 ] ] ] ] [ @DataPoint Frequency= 1000001 [ @SMatrix m= 1 n= 1 [ @r0 c= [ 0.25 0 ] ] ] ] ] ] ] x 0
insert-nport          *      install-server BrevixKrelt.KreltScriptInterface ;; insert-nport @D 34232 'text 1001=RtLink; text 1002=Box3D; text 1003=2; click 1'
nport-template        -      a listing
nport-netlist         -      a listing
design-param          *      design-param @D rtz0 50
design-variable       *      design-variable @D rtw 1mm
place-component       *      place-component @D RtR1 'R@ID %0 %1 50' 1=rtn1 2=rtn2
place-instance        *      new-design RtChild ;; place-port RtChild P1 x ;; place-instance RtChild @D RtU P1=rtu
find-element          -      a question
instance-param        *      new-design RtKid ;; design-param RtKid kz 50 ;; place-port RtKid P1 x ;; place-instance RtKid @D RtK P1=rtk ;; instance-param @D RtK kz 75
add-substrate         *      add-substrate @D RtSubA
add-line-substrate    *      add-line-substrate @D RtMicro 0
layout-layers         *      add-line-substrate @D RtStrip 0 ;; layout-layers @D RtStrip RtL1
substrate-add         *      substrate-add @D cpw.txt
substrate-edit        *      substrate-add @D ms.txt ;; substrate-edit @D RtMs ms2.txt
substrates            -      a listing
substrate-dialog      *      substrate-add @D sd.txt ;; substrate-dialog @D RtSd 'text 3047=4.4; click 1'
substrate-metal       *      substrate-add @D sm.txt ;; substrate-metal @D RtSm 'select 1007=Specify by Material or Resistivity; select 3036=0; click 1048; text 3036=0,1=2.44; text 3036=0,2=17; text 3036=0,3=um; click 1'
materials             -      a listing
material-add          *      material-add RtMat permittivity=3
material-set          *      material-add RtMat2 ;; material-set RtMat2 permittivity 4
material-remove       *      material-add RtMat3 ;; material-remove RtMat3
report-analyze        -      runs the design: results, not the design (the run tests keep them)
report                ports  add-lna @D RtRun LNA 'F=LIN 1GHz 3GHz 1GHz' ;; report @D RtRun RtReport x=F y=S(Port1,Port1)
reports               -      a listing
report-update         ports  add-lna @D RtRun2 LNA 'F=LIN 1GHz 3GHz 1GHz' ;; report @D RtRun2 RtReport2 x=F y=S(Port1,Port1) ;; report-update @D
export-sweeps         -      a listing
imported              -      a listing
noise-viewer          -      shows a run's noise contributors
automation            *      automation @D SimSetup.AddDCAnalysis [ @SimSetup Name= RtAuto ]
refused               -      runs a step that must fail; what it wraps has its own row
T

# The steps the host lists; each has a row, and each row is of a step the host lists.
"$host" help design > help.txt 2> err.txt
check "the host lists its design steps" test $? -eq 0
awk '/^steps / { on = 1; next } on && /^  [a-z]/ { print $1 }' help.txt > steps.txt
check "the list is not empty" test -s steps.txt
awk '{print $1}' rows.txt > rowsteps.txt
rows_match steps.txt rowsteps.txt step
# A row runs its own step.
while read -r step where rest; do
  [ "$where" = - ] && continue
  case " ;; $rest" in *" ;; $step "*) ;; *) echo "the row of '$step' does not run it"; fail=$((fail + 1)) ;; esac
done < rows.txt

# What the rows use.
mkdir -p data a b models
printf '# GHz S MA R 50\n1 0.5 0\n2 0.4 10\n' > data/load.s2p
for f in data/f.s2p data/g.s2p a/x.txt b/x.txt; do
  printf '# GHz S MA R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n' > "$f"
done
printf '1e9 1e-20\n2e9 2e-20\n' > data/noise.txt
printf '* models\n' > 'models/a b.cir'
printf '* amplifier\n.SUBCKT amp in out\nR1 in out 50\n.ends\n' > amp.sp
"$host" network pack "$here/lib/two_port_nport.txt" > packed.txt 2>> err.txt
substrate() { # name, type, permittivity: a substrate definition's block
  printf "{ 'SubstrateData'\n\tName='%s'\n\tType=%s\n\tMetalSpecifyType=0\n\tDielectric('0.5mm', '%s', '0.002', '', '0.0', '0.0', '0.0')\n\tDielectricRef(0, '')\n\t{ 'Metalization'\n\t\tMetal('Gold', '', '3um')\n\t\tRoughness('')\n\t} 'Metalization'\n} 'SubstrateData'\n" "$1" "$2" "$3"
}
substrate RtCpw 3 6.15 > cpw.txt
substrate RtMs 0 3.66 > ms.txt
substrate RtMs 0 9.8 > ms2.txt
substrate RtSd 0 3.66 > sd.txt
substrate RtSm 0 3.66 > sm.txt

listings() { # design: the listing steps, then the netlist
  for s in list setup-list ports sources imported substrates reports nport-netlist; do echo "$s $1"; done
}

# The script of the rows that apply to a design, a step a line; lines.txt names each
# line's row.
script_for() { # design, with ports (yes or no), rows...
  local design="$1" ported="$2" step where rest one; shift 2
  : > script.txt; : > lines.txt
  while read -r step where rest; do
    [ "$where" = - ] && continue
    [ "$where" = ports ] && [ "$ported" = no ] && continue
    [ $# -gt 0 ] && [[ " $* " != *" $step "* ]] && continue
    while [ -n "$rest" ]; do
      one="${rest%% ;; *}"
      [ "$one" = "$rest" ] && rest="" || rest="${rest#* ;; }"
      # @D alone is the design (an automation row's @DataPoint is not)
      sed -E "s/@D( |\$)/$design\1/g" <<< "$one" >> script.txt
      echo "$step" >> lines.txt
    done
  done < rows.txt
}

# Runs the script on a copy of the sample, saves, lists and saves again (listing may fill in
# what a design makes when asked, such as a substrate's materials); reopens, lists, saves.
# Answers what differs, empty when nothing does. The data blocks come back grouped by kind,
# so the lines are compared in sorted order.
round_trip() { # sample, design
  local sample="$1" design="$2" line
  cp "$here/../samples/$sample" p.tvproj
  { cat script.txt; echo save; listings "$design"; echo save; } > run.txt
  "$host" design p.tvproj run.txt < /dev/null > out1.txt 2> err1.txt
  if [ $? -ne 0 ]; then
    line=$(sed -n 's/^tarvic-host: run.txt:\([0-9]*\): .*/\1/p' err1.txt | head -1)
    echo "the script fails${line:+ in the row of '$(sed -n "${line}p" lines.txt)'}: $(head -3 err1.txt)"
    return
  fi
  cp p.tvproj first.tvproj
  { listings "$design"; echo save; } > reopen.txt
  "$host" design p.tvproj reopen.txt < /dev/null > out2.txt 2> err2.txt
  if [ $? -ne 0 ]; then echo "the reopened project fails: $(head -3 err2.txt)"; return; fi
  awk '/^project saved: p.tvproj$/ { from = to; to = NR } { line[NR] = $0 }
       END { for (i = from + 1; i < to; ++i) print line[i] }' out1.txt | sort > before.txt
  sed '$d' out2.txt | sort > after.txt
  cmp -s before.txt after.txt || echo "reopened, the design lists otherwise: $(diff before.txt after.txt | head -8)"
  cmp -s first.tvproj p.tvproj || echo "saved again, the file differs: $(diff first.tvproj p.tvproj | head -8)"
  only_warnings err1.txt err2.txt || echo "told on the way: $(cat err1.txt err2.txt | head -3)"
}

for entry in sample.tvproj:LowNoiseAmp:yes mixer.tvproj:Mixer:yes noise-amp.tvproj:NoiseAmp:yes \
             noise-mixer.tvproj:NoiseMixer:yes hierarchy.tvproj:Top:no substrates.tvproj:Board:no; do
  IFS=: read -r sample design ported <<< "$entry"
  script_for "$design" "$ported"
  found="$(round_trip "$sample" "$design")"
  if [ -n "$found" ]; then
    echo "$sample: $found"
    # Which rows: each alone.
    while read -r step; do
      script_for "$design" "$ported" "$step"
      [ -s script.txt ] || continue
      one="$(round_trip "$sample" "$design")"
      [ -n "$one" ] && echo "  row '$step': $one"
    done < <(awk '$2 != "-" {print $1}' rows.txt)
  fi
  check "$sample round trip" test -z "$found"
done
# A project saved before the lines kept their definitions is still refused, and kept as it is.
cp "$here/../samples/sample.tvproj" old.tvproj
printf 'schematic-place LowNoiseAmp T tline\nplace-line LowNoiseAmp L MSTRL\nsave\n' > lines.txt
"$host" design old.tvproj lines.txt < /dev/null > /dev/null 2>> err.txt
check "line definitions saved" test "$(grep -c "^\s*{ 'Definition'" old.tvproj)" -eq 2
sed -i "/{ 'NportDefinitions'/,/} 'NportDefinitions'/d" old.tvproj
cp old.tvproj kept.tvproj
"$host" netlist old.tvproj LowNoiseAmp < /dev/null > /dev/null 2> old_err.txt
check "an earlier project is not netlisted" test $? -ne 0
check "the unknown definition is told" grep -qF "unknown definition 'tline'" old_err.txt
printf 'save\n' > save.txt
"$host" design old.tvproj save.txt < /dev/null > /dev/null 2>> old_err.txt
check "nor saved over" cmp -s old.tvproj kept.tvproj
check "no assertion" test ! -s err.txt
finish
