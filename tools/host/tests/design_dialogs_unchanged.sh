#!/usr/bin/env bash
# OK or Finish on a dialog left as it opened changes nothing, and an edit changes what it
# edits: every design step that plays a dialog (the steps with UISCRIPT in their words in
# the host's own list; a step without a row fails the test) runs on what it edits, of each
# kind it takes. One script makes everything (the baseline); a second makes the same and
# plays each dialog untouched: the listings, the netlist and the saved file are the same.
# A third plays one edit per dialog: the text the edit brings is there, every line of the
# listings that changed holds the text of some edit, and the edits are kept when reopened.
# A dialog step whose dialog does not open, or
# whose action no control took, fails with the reason.
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/check.sh"
dir=${KEEP_DIR:-}; if [ -n "$dir" ]; then mkdir -p "$dir"; cd "$dir"; else enter_work_dir; fi

# STEP | SETUP | KEEP | EDIT | BRINGS. SETUP: steps joined by ' ;; ' that make what the
# step edits (also in the baseline); KEEP: the step on the untouched dialog (OK or Finish
# where it edits, Cancel where it makes something new), '-' none; EDIT: the step with one
# edit, '-' none; BRINGS: texts joined by ',,' that the edit brings and the baseline lacks.
# @D is the design. The steps run in one session, row after row. (The metal page stores its
# grid's three rows, empty ones as empty entries that the metals treat as absent.)
cat > rows.txt <<'T'
block-item-edit | add-temperature @D Tmp 30cel | block-item-edit @D Tmp 'click 1' | block-item-edit @D Tmp 'text 1320=45; click 1' | .temp 45
block-item-edit | add-include @D Inc models/a.cir | block-item-edit @D Inc 'click 1' | block-item-edit @D Inc 'text 2160=IncB; click 1' | IncB
block-item-edit | add-modulation @D MX GSM Butterworth br=2MHz | block-item-edit @D MX 'click 1' | block-item-edit @D MX 'text 1385=MY; click 1' | MY
block-item-edit | add-noise @D NX '1e9 0.5 0' '2e9 0.6 10' | block-item-edit @D NX 'click 1' | block-item-edit @D NX 'text 1143=NY; click 1' | NY
block-item-edit | add-noise @D N0 'FDEV=1kHz ' 'PN=-80 ' 'AN=-120 ' | block-item-edit @D N0 'click 1' | block-item-edit @D N0 'text 1247=0,2=-85; click 1' | -85
block-item-edit | add-noise @D N1 'FDEV=2MHz ' 'RFUP=-90 ' 'AN=-95 ' | block-item-edit @D N1 'click 1' | - | -
block-item-edit | add-noise @D N2 'FDEV=1MHz ' 'RFUP=-90 ' 'RFLO=-92 ' 'NCOR=0.5 30 ' | block-item-edit @D N2 'click 1' | - | -
block-item-edit | add-nport-data @D Load data/load.s2p 1 | block-item-edit @D Load 'click 1' | - | -
block-item-edit | add-substrate @D SubB | block-item-edit @D SubB 'click 1' | block-item-edit @D SubB 'text 3023=SubB2; click 1' | SubB2
block-item-edit | add-library @D Lib models/l.lib 0 fast | block-item-edit @D Lib 'click 1' | - | -
block-item-edit | port-tuner @D Port1 TunerA IDEAL 0.5 30 | refused block-item-edit @D TunerA 'text 1385=TunerB; click 1' | - | -
block-item-edit | port-tuner @D Port2 TunerC IDEALA 0.5 30 | refused block-item-edit @D TunerC 'click 1' | - | -
substrate-dialog | add-line-substrate @D SubL 0 | substrate-dialog @D SubL 'click 1' | substrate-dialog @D SubL 'text 3047=4.4; click 1' | 4.4
substrate-dialog | add-line-substrate @D SubS 1 | substrate-dialog @D SubS 'click 1' | substrate-dialog @D SubS 'text 3023=SubS2; click 1' | SubS2
substrate-dialog | add-line-substrate @D SubC 3 | substrate-dialog @D SubC 'click 1' | - | -
substrate-dialog | substrate-add @D sd.txt | substrate-dialog @D RtSd 'click 1' | - | -
substrate-metal | substrate-add @D sm.txt ;; substrates @D RtSm | substrate-metal @D RtSm 'click 1' | substrate-metal @D RtSm 'text 3059=3; select 3126=um; click 1' | RGH=3,,roughness 3um,,MET1=2.44 T1=3e-06,,MET='' T=''
setup-wizard | - | setup-wizard @D 'click 2' | setup-wizard @D 'select 3007=DC Analysis; text 3009=WizDC; click 12324; click 12325' | WizDC
setup-wizard-edit | add-dc @D SDc 'vdd=LIN 0 1 0.5' | setup-wizard-edit @D SDc 'click 12325' | setup-wizard-edit @D SDc 'text 1336=0,1=LIN 0 2 0.5; click 12325' | vdd 0 2 0.5
setup-wizard-edit | add-transient @D STr 0.1ns 10ns | setup-wizard-edit @D STr 'click 12325' | setup-wizard-edit @D STr 'text 1350=20; click 12325' | 20ns
setup-wizard-edit | add-transient @D STe | setup-wizard-edit @D STe 'click 1525; click 12325' 'click 1' | setup-wizard-edit @D STe 'click 1525; click 12325' 'text 30101=gmin=1e-12; click 1' | .TRAN 0.1ns 10ns
setup-wizard-edit | add-lna @D SLnaGN LNAGN | setup-wizard-edit @D SLnaGN 'click 12325' | - | -
setup-wizard-edit | add-lna @D SLna LNA 'F=LIN 1GHz 3GHz 1GHz' | setup-wizard-edit @D SLna 'click 12325' | setup-wizard-edit @D SLna 'check 1372=1; click 12325' | LNAG,,GROUP_DELAY
setup-wizard-edit | add-hb1tone @D SHb1 5 1GHz | setup-wizard-edit @D SHb1 'click 12325' | setup-wizard-edit @D SHb1 'text 1168=2GHz; click 12325' | 2000000000
setup-wizard-edit | add-hbntone @D SHbN 1GHz,1.1GHz 5,3 | setup-wizard-edit @D SHbN 'click 12325' | setup-wizard-edit @D SHbN 'click 1236; click 12325' 'dialog 518: text 2136=1,2=4; click 1' | MAXK=[5,4]
setup-wizard-edit | add-envelope @D SEnv 1GHz 7 | setup-wizard-edit @D SEnv 'click 12325' | setup-wizard-edit @D SEnv 'text 1280=20ns; click 12325' | STOP=2e-08
setup-wizard-edit | add-tvnoise @D STv 1GHz 5 HB Shooting 'F=LIN 1MHz 2MHz 1MHz' | setup-wizard-edit @D STv 'click 12325' | setup-wizard-edit @D STv 'click 1236; click 12325' 'dialog 518: text 2136=0,2=4; click 1' | SS_MAXK=[4]
setup-wizard-edit | add-pxf @D SPxf 1GHz 7 HB 2 1 'F=LIN 1MHz 10MHz 1MHz' | setup-wizard-edit @D SPxf 'click 12325' | setup-wizard-edit @D SPxf 'click 1236; click 12325' 'dialog 518: text 2136=0,2=3; click 1' | SS_MAXK=[3]
setup-wizard-edit | add-osc @D SOsc 7 1GHz | setup-wizard-edit @D SOsc 'click 12325' | setup-wizard-edit @D SOsc 'text 1168=2.5GHz; click 12325' | 2500000000
setup-wizard-edit | add-osc-ntone @D SOscN 1GHz 5 | setup-wizard-edit @D SOscN 'click 12325' | setup-wizard-edit @D SOscN 'click 1254; click 12325' 'dialog 518: text 2136=0,2=4; click 1' | MAXK=[4]
setup-wizard-edit | add-osc-ntone @D SOscT 1GHz,2GHz 5,3 | setup-wizard-edit @D SOscT 'click 1254; click 1237; click 12325' 'dialog 518: click 1' 'dialog 518: click 1' | - | -
setup-wizard-edit | add-osc-search @D OSY 1GHz 2GHz 11 3GHz 5 report | setup-wizard-edit @D OSY 'click 12325' | setup-wizard-edit @D OSY 'text 1261=5; click 12325' | num_steps=5
setup-wizard-edit | add-osc-search @D OSN 1GHz 2GHz 11 | setup-wizard-edit @D OSN 'click 12325' | setup-wizard-edit @D OSN 'text 1261=9; click 12325' | num_steps=9
resonant-search | - | resonant-search @D 'click 2' | - | -
resonant-search-edit | add-osc-search @D OSR 1GHz 2GHz 11 3GHz 5 report | resonant-search-edit @D OSR 'click 12325' | resonant-search-edit @D OSR 'text 1261=7; click 12325' | num_steps=7
dialog-add-options | - | dialog-add-options @D DOpt 'click 2' | dialog-add-options @D DOpt 'text 1532=DOpt1; click 1' | DOpt1
dialog-add-alter | - | dialog-add-alter @D DAlt 'click 2' | dialog-add-alter @D DAlt 'click 1' | DAlt
dialog-edit | add-alter @D Alt1 'a=.temp 20' | dialog-edit @D Alt1 'click 1' | dialog-edit @D Alt1 'text 1293=Alt2; click 1' | Alt2
dialog-edit | add-options @D Opt1 hb_stop=5 | dialog-edit @D Opt1 'click 1' | dialog-edit @D Opt1 'page 1; text 2050=2e-11; click 1' | 2e-11
dialog-options | add-options @D Opt2 hb_stop=5 | dialog-options @D Opt2 1 'click 1' | dialog-options @D Opt2 1 'page 1; text 2050=1e-11; click 1' | 1e-11
options | - | options @D 'click 1' | - | -
dialog-edit-port | - | dialog-edit-port @D Port1 'click 1' | dialog-edit-port @D Port1 'text 1105=25; click 1' | 25Ohm,,RZ=25
port-item-edit | - | port-item-edit @D Port2 'click 1' | port-item-edit @D Port2 'text 1105=30; click 1' | RZ=30,,impedance 30
source-item-edit | place-source @D VP vpwl x 0 ;; source-set @D vpwl1 List '0 0 1n 1' | source-item-edit @D vpwl1 'click 1' | source-item-edit @D vpwl1 'select 1121=button 0,3; click 1' 'dialog 220: click 1333; text 1372=0,0=0; text 1372=0,1=0; text 1372=1,0=2n; text 1372=1,1=7; click 1' | t2=2n,,2e-09 7
source-item-edit | port-add-source @D Port1 vspwl SP1 ;; source-set @D SP1 List '0 0 1n 1' | source-item-edit @D SP1 'click 1' | source-item-edit @D SP1 'select 1121=button 0,3; click 1' 'dialog 220: click 1333; text 1372=0,0=0; text 1372=0,1=0; text 1372=1,0=3n; text 1372=1,1=8; click 1' | t2=3n,,3e-09 8
design-command | - | design-command @D 55542 'click 1' | design-command @D 55542 'text 2075=12; click 1' | 12
design-command | - | design-command @D 34408 'click 1' | - | -
design-command | - | design-command @D 55507 'click 2' | - | -
design-command | - | design-command @D 38460 'click 2' | - | -
design-command | - | design-command @D 55547 'click 2' | - | -
design-command | - | design-command @D 34407 'click 2' | - | -
design-command | - | design-command @D 34422 'click 2' | - | -
design-command | - | design-command @D 34401 'click 2' | - | -
press-button | schematic-place @D TLp tline | press-button @D TLp noise 'dialog 3142: click 1' | - | -
press-button | schematic-place @D TLs tline | press-button @D TLs sub 'dialog 3141: click 1' | press-button @D TLs sub 'dialog 3141: select 1006=SubL; click 1' | SubL
insert-nport | install-server BrevixKrelt.KreltScriptInterface | insert-nport @D 34232 'click 2' | insert-nport @D 34232 'text 1001=Link; text 1002=Box3D; text 1003=2; click 1' | Link
noise-viewer | - | noise-viewer @D LinearFrequency 'click 1' | - | -
T
# Of every kind: the modulation types, the dielectric kinds of a line substrate, the
# sources placed (each polarity of each waveform) and those of a port.
for t in IS95 WCDMA CDMA2000 GSM GSMEDGE GMSK GFSK PSKM DQPSK QAM IS54 AMSIN AMWAVE FMSIN FMWAVE PMSIN \
         PMWAVE SIN TRI EXP SAW SQUARE UMOD; do
  echo "block-item-edit | add-modulation @D M$t $t Butterworth | block-item-edit @D M$t 'click 1' | - | -"
done >> rows.txt
for k in 0 1 2 3 4 5 6 7 8 9 10; do
  echo "substrate-dialog | add-line-substrate @D Sub$k $k | substrate-dialog @D Sub$k 'click 1' | - | -"
done >> rows.txt
placeable="vdc vsin vexp vsffm vpulse vsq vtri vsaw vpwl vprbs idc isin iexp isffm ipulse isq itri isaw ipwl iprbs psin"
for m in $placeable; do
  echo "source-item-edit | place-source @D S$m $m s$m 0 | source-item-edit @D ${m}1 'click 1' | - | -"
done >> rows.txt
for m in vsdc vssin vspulse vspwl isdc issin ispulse ispwl pssin; do
  echo "source-item-edit | port-add-source @D Port2 $m P$m | source-item-edit @D P$m 'click 1' | - | -"
  echo "port-item-edit | - | port-item-edit @D Port2 'click 1' | - | -"
done >> rows.txt

# The steps that play dialogs, as the host lists them; each has a row, each row's step is one.
"$host" help design > help.txt 2> err.txt
check "the host lists its design steps" test $? -eq 0
awk '/^steps / { on = 1; next } on && /^  [a-z]/ && /UISCRIPT/ { print $1 }' help.txt > steps.txt
check "some steps play dialogs" test -s steps.txt
awk -F' [|] ' '{print $1}' rows.txt | sort -u > rowsteps.txt
rows_match steps.txt rowsteps.txt step

mkdir -p data models
printf '# GHz S MA R 50\n1 0.5 0\n2 0.4 10\n' > data/load.s2p
printf '* library\n' > models/l.lib
substrate() { # name, type, permittivity, metal: a substrate definition's block
  printf "{ 'SubstrateData'\n\tName='%s'\n\tType=%s\n\tMetalSpecifyType=0\n\tDielectric('0.5mm', '%s', '0.002', '', '')\n\tDielectricRef(0, '')\n\t{ 'Metalization'\n\t\t%s\n\t\tRoughness('')\n\t} 'Metalization'\n} 'SubstrateData'\n" "$1" "$2" "$3" "$4"
}
substrate RtSd 0 3.66 "Metal('Gold', '', '3um')" > sd.txt
substrate RtSm 0 3.66 "Metal('', '2.44', '3um')" > sm.txt

design=LowNoiseAmp
# The script of a column (0 the baseline, 3 the untouched dialogs, 4 the edits): each row's
# set-up, then its step of that column.
column() {
  local col="$1" step setup keep edit brings one
  while IFS='|' read -r step setup keep edit brings; do
    setup="$(echo $setup)"
    local play
    case "$col" in 3) play="$keep" ;; 4) play="$edit" ;; *) play="-" ;; esac
    play="${play# }"; play="${play% }"
    while [ -n "$setup" ] && [ "$setup" != - ]; do
      one="${setup%% ;; *}"
      [ "$one" = "$setup" ] && setup="" || setup="${setup#* ;; }"
      printf '%s\n' "${one//@D/$design}"
    done
    [ "$play" != - ] && printf '%s\n' "${play//@D/$design}"
  done < rows.txt
  echo save
  for s in list setup-list ports sources substrates nport-netlist; do echo "$s $design"; done
  # The setups' statements.
  awk -F' [|] ' '{ n = split($2, w, " "); for (i = 1; i < n; ++i) if (w[i] ~ /^add-(dc|transient|lna|hb1tone|hbntone|envelope|tvnoise|pxf|osc|osc-ntone|osc-search)$/) print "setup-netlist @D " w[i + 2] }' rows.txt |
    sed "s/@D/$design/"
}

# The sample analysed on the stand-in engine: the columns start from its project and
# solution (the noise viewer shows the run's contributors).
cp "$here/../samples/sample.tvproj" a.tvproj
"$host" analyze a.tvproj "$design" LinearFrequency --engine-script "$here/../samples/low-noise-amp.job" \
  < /dev/null > analyze.txt 2>&1
check "the sample is analysed" test $? -eq 0

run() { # column: runs it on a copy of the analysed sample; out$1.txt, p$1.tvproj
  cp a.tvproj "p$1.tvproj"
  rm -rf "p$1.results"; cp -r a.results "p$1.results"
  column "$1" > "script$1.txt"
  "$host" design "p$1.tvproj" "script$1.txt" < /dev/null > "out$1.txt" 2> "err$1.txt"
}
after_save() { # file: the listings after the script's save
  awk '/^project saved: / { on = 1; next } on' "$1"
}

run 0
check "the baseline runs" test $? -eq 0
run 3
check "the untouched dialogs run" test $? -eq 0 || cat err3.txt
run 4
check "the edits run" test $? -eq 0 || cat err4.txt

after_save out0.txt > list0.txt
after_save out3.txt > list3.txt
after_save out4.txt > list4.txt
check "a listing after the save" test -s list0.txt
cmp -s list0.txt list3.txt || diff list0.txt list3.txt | head -20
check "untouched dialogs: the listings and the netlist are the same" cmp -s list0.txt list3.txt
cmp -s p0.tvproj p3.tvproj || diff p0.tvproj p3.tvproj | head -20
check "untouched dialogs: the saved file is the same" cmp -s p0.tvproj p3.tvproj

# Reopened, the project of the untouched dialogs lists as the baseline did.
{ for s in list setup-list ports sources substrates nport-netlist; do echo "$s $design"; done
  grep '^setup-netlist ' script0.txt; } > reopen.txt
"$host" design p3.tvproj reopen.txt < /dev/null > reopened.txt 2>> err3.txt
check "reopened, the listings are the same" cmp -s <(sort list0.txt) <(sort reopened.txt)

# Every untouched dialog ended with OK, Finish or Cancel as its script says, with no problem;
# no edit was refused (a refused value shows a box and leaves the dialog to Cancel).
check "no problem in a dialog" test "$(grep -c 'problem:' out3.txt out4.txt | awk -F: '{s += $2} END {print s}')" -eq 0
grep 'box:' out4.txt
check "no edit refused" test "$(grep -c 'box:' out4.txt)" -eq 0

# The edits: each brings its text; every changed line holds one of them.
: > brings.txt
while IFS='|' read -r step setup keep edit brings; do
  brings="$(echo $brings)"
  [ "$brings" = - ] && continue
  echo "$brings" | sed 's/,,/\n/g' >> brings.txt
done < rows.txt
while read -r text; do
  if ! grep -qF -- "$text" list4.txt p4.tvproj; then echo "the edit bringing '$text' did not"; fail=$((fail + 1)); fi
done < brings.txt
diff list0.txt list4.txt | grep '^> .*[^[:space:]]' | grep -vF -f brings.txt > unexplained.txt
[ -s unexplained.txt ] && head -20 unexplained.txt
check "the edits change only what they edit" test ! -s unexplained.txt
"$host" design p4.tvproj reopen.txt < /dev/null > reopened4.txt 2>> err4.txt
check "reopened, the edits are kept" cmp -s <(sort list4.txt) <(sort reopened4.txt)

# On the sample as it was read (its ports stored without a symbol, an impedance part as a
# text), the untouched dialogs of what it holds leave every listing and the file as they were.
listings() { for s in list setup-list ports sources substrates nport-netlist; do echo "$s $design"; done; }
cp "$here/../samples/sample.tvproj" p6.tvproj
cp "$here/../samples/sample.tvproj" p7.tvproj
{ echo save; listings; } > read.txt
{ printf '%s\n' "dialog-edit-port $design Port2 'click 1'" "port-item-edit $design Port1 'click 1'" \
    "dialog-edit-port $design Port1 'click 1'" "port-item-edit $design Port2 'click 1'" \
    "block-item-edit $design Ambient 'click 1'" \
    "setup-wizard-edit $design LinearFrequency 'click 12325'"; echo save; listings; } > asread.txt
"$host" design p6.tvproj read.txt < /dev/null > out6.txt 2>&1
"$host" design p7.tvproj asread.txt < /dev/null > out7.txt 2>&1
check "the sample's untouched dialogs run" test $? -eq 0 || cat out7.txt
diff <(after_save out6.txt) <(after_save out7.txt) | head -10
check "the sample's untouched dialogs: the listings are the same" cmp -s <(after_save out6.txt) <(after_save out7.txt)
check "the sample's untouched dialogs: the saved file is the same" cmp -s p6.tvproj p7.tvproj

# A source of a kind without a model in the catalogue would open a dialog that cannot show
# it: placing one is refused.
for p in v i p; do
  for k in dc sin exp sffm pulse sq tri saw pwl prbs sinmt; do
    [[ " $placeable " == *" $p$k "* ]] || echo "refused place-source $design X$p$k $p$k x$p$k 0"
  done
done > unplaceable.txt
# A load-pull tuner's item opens no dialog, of its third kind too: the step fails.
printf '%s\n' "port-tuner $design Port1 TunerD DBSLUG" "refused block-item-edit $design TunerD 'click 1'" >> unplaceable.txt
cp "$here/../samples/sample.tvproj" p5.tvproj
"$host" design p5.tvproj unplaceable.txt < /dev/null > out5.txt 2>&1
check "a source kind the dialog cannot show is not placed" test $? -eq 0 -a "$(grep -c '^refused: ' out5.txt)" -eq 13

check "nothing told on the way" only_warnings err0.txt err3.txt err4.txt
finish
