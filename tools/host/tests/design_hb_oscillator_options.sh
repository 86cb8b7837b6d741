#!/usr/bin/env bash
# The harmonic-balance and oscillator pages of the "Solution Options" dialog played by UI
# scripts: older options migrated, the settings of the chosen initial guess and
# continuation written explicitly and those of the others dropped, frequency fields that
# take a number with a frequency unit only, and the edits saved with the project.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > edit.txt <<'S'
new-design Amp
add-options Amp Opt hb_stop=5 hb_fttrannumcycles=30
dialog-options Amp Opt 1 'page 1; text 2050=1e-11; click 1'
dialog-options Amp Opt 1 'page 1; click 2058; click 1' 'dialog 501: select 2080=transient; text 2088=1e-9; text 2083=2; click 1'
dialog-options Amp Opt 1 'page 1; click 2058; click 1' 'dialog 501: select 2080=fewer_tones_transient; select 2081=pseudo_transient; text 2085=100; click 1'
dialog-options Amp Opt 1 'page 1; click 2058; click 1' 'dialog 501: select 2080=dc; select 2081=source_stepping_last_tone; click 1'
dialog-options Amp Opt 4 'page 4; select 1183=freq_sweep; text 1189=2; select 1259=GHz; text 1190=20; click 1'
refused dialog-options Amp Opt 4 'page 4; text 1198=5mm; click 1'
save
S
"$host" design p.tvproj edit.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "older options become the transient and fewer-tones steps" \
  holds out.txt $'.OPTIONS hb.abstol=9.999999999999999e-12 hb.initial_guess.transient.tmax=5 hb.initial_guess.fewer_tones_transient.tmax=30\n'
check "a transient guess forces its pair" \
  holds out.txt $'hb.strongly_nonlinear=2 hb.initial_guess=transient hb.initial_guess.transient.tstop=1e-09\n'
check "fewer tones and pseudo transient force theirs, the transient pair is gone" \
  holds out.txt $'hb.initial_guess=fewer_tones_transient hb.initial_guess.fewer_tones_transient.tstop=0 hb.initial_guess.fewer_tones_transient.tmax=0 hb.continuation=pseudo_transient hb.continuation.pseudo_transient.max_h=100\n'
check "another continuation drops Max_h" \
  holds out.txt $'hb.initial_guess=dc hb.continuation=source_stepping_last_tone\n'
check "the sweep is written whole, the end at its default" \
  holds out.txt $'.OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=2000000000 osc.initial_guess.freq_sweep.stop=5000000000 osc.initial_guess.freq_sweep.num_steps=20\n'
check "a length in a frequency field keeps the dialog open and says why" \
  holds out.txt $'cancelled\n  dialog 675 Cancel\n    box: Invalid unit type.\n'
check "older options not saved" bash -c "! grep -q 'hb_stop=\|hb_fttrannumcycles' p.tvproj"
check "sweep saved with its unit" grep -q "osc_freq_swp_start='2GHz'" p.tvproj

# Reopened, the stored sweep shows again; the oscillator page drops it for another guess.
cat > more.txt <<'S'
dialog-options Amp Opt 4 'page 4; click 1'
dialog-options Amp Opt 4 'page 4; select 1183=dc; text 1191=levenberg; check 1264=1; click 1'
save
S
"$host" design p.tvproj more.txt > more.out 2>&1
check "reopened sweep unchanged" grep -q "^.OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=2000000000 .*num_steps=20$" more.out
check "dc keeps only the guess, the method as typed and the result flag" \
  holds more.out $'.OPTIONS osc.initial_guess=dc osc.nonlinear_method=levenberg osc.result_as_initial_guess=1\n'
check "sweep gone from the project" bash -c "! grep -q 'osc_freq_swp' p.tvproj"
finish
