// What the setups driven by several tones share: the order of their tone keys, and the
// pieces of netlist text they write from their tone sets, solver settings and sweeps.
#pragma once

#include <map>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

#include "setups/OrvelSimSetup.h"

// Orders tone keys by the tone they name: "F<n>" keys by the number n, so that tone 2
// comes before tone 10 and the highest harmonics line up with the tones; equal numbers
// ("F1", "F01") by their text; then keys of other letters with a number (the driven tones'
// "RF<n>") by their letters and number alike; any other key after all tone keys, by its
// text.
struct ToneKeyLess {
    bool operator()(const AString& a, const AString& b) const;
};

// The most tones a multi-tone setup is edited or read with: far beyond what an analysis can
// mix, and a bound on what a damaged count or a typing slip can make the editors build.
constexpr int kMaxToneCount = 1000;

// Tone key ("F1", ...) to that tone's highest harmonic, in tone order.
using MaxkMap = std::map<AString, AString, ToneKeyLess>;

// The key of tone `number` (from 1): "F<number>".
AString ToneKey(int number);

// The statement texts of a tone set's highest harmonics and of the solver settings
// (COrvelSimSetup::GetStatementTexts).
void AddMaxkStatementTexts(std::vector<COrvelSimSetup::StatementText>& texts, const MaxkMap& maxk);
void AddSolverStatementTexts(std::vector<COrvelSimSetup::StatementText>& texts, const AString& method,
                             const AString& autoRefine);
// The statement texts of tone frequencies: written as a number or between quotes, so a blank
// may stand in them; a control character may not.
void AddToneStatementTexts(std::vector<COrvelSimSetup::StatementText>& texts, const std::vector<AString>& tones);

// The texts joined by `separator`.
AString JoinTexts(const std::vector<AString>& items, const wchar_t* separator);
// A tone as the netlist takes it: a plain number when it reads as a frequency, else the
// expression between single quotes (without quotes or line breaks of its own).
AString ToneNetlistText(const AString& tone);
// The tones as netlist texts, separated by one blank.
AString TonesNetlistText(const std::vector<AString>& tones);
// The highest harmonics of the map in its order, separated by ",".
AString MaxkValuesText(const MaxkMap& maxk);
// Appends each highest harmonic read as a decimal integer (0 for a text that is none).
void AppendMaxHarmonics(const MaxkMap& maxk, std::vector<int>& harmonics);
// A real number as the netlist takes it, with all its significant digits.
AString NetlistNumber(double value);
// The harmonic-balance solver lines: "+ METHOD=" with exactly one tone and a method,
// "+ AUTO_REFINE_SOLUTION=" when asked for, "+ TRIM_TOL=" with three tones or more.
AString SolverLines(size_t tones, const AString& method, const AString& autoRefine, double trimTolerance);
// The steady state's tone lines: "+ SS_MAXK=[...]" for a map with entries, "+ SS_TONES=[...]"
// for a tone list with entries.
AString SteadyStateToneLines(const MaxkMap& maxk, const std::vector<AString>& tones);
// "+ RELHARMNUM=[...]" for one relative harmonic number, "+ RELHARMVEC=[...]" for more;
// nothing for none.
AString RelativeHarmonicsLine(const std::vector<AString>& numbers);
// "+ SS_ANALYSIS=" for a stated steady state, then the solver lines when the steady state
// is harmonic balance (stated as "HB" in any case, or not stated).
AString SteadyStateLines(const AString& steadyState, size_t tones, const AString& method, const AString& autoRefine,
                         double trimTolerance);
// Puts the parameter lines in front of the first "+ SWEEP" of the statement, or at its
// end when it has none.
void InsertBeforeSweepLine(AString& statement, const AString& parameters);
// The sweep lines of an analysis over the frequency "F": the frequency sweep's line
// first (without one: a one-point line of the first other sweep's variable, or a fixed
// frequency, each with a warning naming the setup), then "+ SWEEP" and the other sweeps.
AString FrequencySweepLines(COrvelSimSetup& setup);

// Appends the function item `name` holding the map's entries in its order, each as two
// strings, key then harmonic.
void AppendMaxkItem(io::CBlock& block, const wchar_t* name, const MaxkMap& maxk);
// Appends the function item `name` holding the texts as strings.
void AppendListItem(io::CBlock& block, const wchar_t* name, const std::vector<AString>& texts);
