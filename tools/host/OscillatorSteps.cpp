#include "tools/host/OscillatorSteps.h"

#include "platform/host/core/Block.h"
#include "tools/host/SetupSteps.h"

#include <optional>


namespace host {

namespace {

// The words of a step after the setup's name: the positional ones, then the named ones
// "noise=HARMONIC" (or "noise=off"), "options=BLOCK", "report" (or "report=off") and the
// sweeps "VAR=DATA". A named word not given leaves what the setup holds.
struct OscillatorWords {
    std::vector<std::string> positional;
    std::vector<std::string> sweeps;
    std::string noise;  // empty: not given
    std::string options;
    std::optional<bool> report;
    const io::CBlock* held = nullptr;  // what the setup holds (empty for an add)
    bool Named() const { return !noise.empty() || !options.empty() || report || !sweeps.empty(); }
};

bool SplitWords(const std::vector<std::string>& w, size_t first, OscillatorWords& words, std::string& error)
{
    for (size_t i = first; i < w.size(); ++i) {
        const std::string& word = w[i];
        if (word.starts_with("noise=")) {
            words.noise = word.substr(6);
            if (words.noise != "off" && !IsCount(words.noise)) {
                error = "bad harmonic number '" + words.noise + "'";
                return false;
            }
        } else if (word.starts_with("options=")) {
            words.options = word.substr(8);
            if (words.options.empty()) {
                error = "options= names no block";
                return false;
            }
        } else if (word == "report" || word == "report=off") {
            words.report = word == "report";
        } else if (word.find('=') != std::string::npos) {
            words.sweeps.push_back(word);
        } else if (!words.Named()) {
            words.positional.push_back(word);
        } else {
            error = "'" + word + "' after the named words";
            return false;
        }
    }
    return true;
}

// A tone set as two comma lists of one length: the tones and their highest harmonics,
// keyed prefix + 1, prefix + 2, ...
bool ToneSetItems(io::CBlock& b, const wchar_t* mapItem, const wchar_t* listItem, const std::string& tones,
                  const std::string& maxks, const wchar_t* prefix, std::string& error)
{
    std::vector<std::string> t, m;
    if (!SplitList(tones, t) || !SplitList(maxks, m) || t.size() != m.size()) {
        error = "tones '" + tones + "' and harmonics '" + maxks + "' are no two lists of one length";
        return false;
    }
    io::CBlock_func map{AString(mapItem)};
    io::CBlock_func list{AString(listItem)};
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsCount(m[i])) {
            error = "bad harmonic number '" + m[i] + "'";
            return false;
        }
        map << io::CBlock_value(AString::Format(L"%s%d", prefix, static_cast<int>(i) + 1))
            << io::CBlock_value(AString(m[i]));
        list << io::CBlock_value(AString(t[i]));
    }
    b << map << list;
    return true;
}

// The noise flag and harmonic number: as given ("off" keeps the harmonic held), else held.
void PutNoise(StepArguments& data, const OscillatorWords& words)
{
    if (words.noise.empty()) {
        data.Kept().Kept();
    } else if (words.noise == "off") {
        data.Given(io::CBlock_value(false)).Kept(io::CBlock_value(1));
    } else {
        data.Given(io::CBlock_value(true)).Given(io::CBlock_value(std::stoi(words.noise)));
    }
}

// MAXK TONE: one tone and its highest harmonic.
bool OneToneItems(io::CBlock& b, const OscillatorWords& words, std::string& error)
{
    if (words.positional.size() != 2) {
        error = "expected MAXK TONE";
        return false;
    }
    if (!IsCount(words.positional[0])) {
        error = "bad harmonic number '" + words.positional[0] + "'";
        return false;
    }
    StepArguments data(L"OscillatorData", *words.held);
    data.Given(io::CBlock_value(std::stoi(words.positional[0]))).Given(io::CBlock_value(AString(words.positional[1])));
    PutNoise(data, words);
    b << data.Item();
    return true;
}

// OSCTONES OSCMAXKS [DRIVENTONES DRIVENMAXKS]: the oscillator tones keyed "F1", "F2" ... and
// the driven tones "RF1", "RF2" ..., as the setup page names them, so that an edit of one
// set never gives a key of the other. An edit replaces the sets it gives and keeps the
// driven set when it gives none.
bool NtoneItems(io::CBlock& b, const OscillatorWords& words, std::string& error)
{
    const std::vector<std::string>& p = words.positional;
    if (p.size() != 2 && p.size() != 4) {
        error = "expected OSCTONES OSCMAXKS [DRIVENTONES DRIVENMAXKS]";
        return false;
    }
    std::vector<std::string> oscTones, drivenTones;
    SplitList(p[0], oscTones);
    if (p.size() == 4) SplitList(p[2], drivenTones);
    StepArguments data(L"OscillatorNtoneData", *words.held);
    data.Given(io::CBlock_value(static_cast<int>(oscTones.size())));
    if (p.size() == 4)
        data.Given(io::CBlock_value(static_cast<int>(drivenTones.size())));
    else
        data.Kept(io::CBlock_value(0));
    PutNoise(data, words);
    b << data.Item();
    if (!ToneSetItems(b, L"OscMaxkValues", L"OscTonesValues", p[0], p[1], L"F", error)) return false;
    if (p.size() == 4) return ToneSetItems(b, L"DrivenMaxkValues", L"DrivenTonesValues", p[2], p[3], L"RF", error);
    return true;
}

// START STOP STEPS [TONES MAXKS]
bool SearchItems(io::CBlock& b, const OscillatorWords& words, std::string& error)
{
    const std::vector<std::string>& p = words.positional;
    if (p.size() != 3 && p.size() != 5) {
        error = "expected START STOP STEPS [TONES MAXKS]";
        return false;
    }
    if (!IsCount(p[2])) {
        error = "bad number of steps '" + p[2] + "'";
        return false;
    }
    if (!words.noise.empty()) {
        error = "a resonant-frequency search has no noise";
        return false;
    }
    StepArguments data(L"OscResonantFrequencyData", *words.held);
    data.Given(io::CBlock_value(std::stoi(p[2]))).Given(io::CBlock_value(AString(p[0]))).Given(io::CBlock_value(AString(p[1])));
    if (words.report)
        data.Given(io::CBlock_value(*words.report));
    else
        data.Kept();
    b << data.Item();
    return p.size() == 3 || ToneSetItems(b, L"OscMaxkValues", L"OscTonesValues", p[3], p[4], L"F", error);
}

struct OscillatorStep {
    const char* step;
    const wchar_t* add;
    const wchar_t* edit;
    const char* words;
    bool (*items)(io::CBlock& block, const OscillatorWords& words, std::string& error);
};
const OscillatorStep kSteps[] = {
    {"osc", L"AddOscillatorAnalysis", L"EditOscillatorAnalysis", "MAXK TONE [noise=HARMONIC|off] [VAR=DATA...]",
     OneToneItems},
    {"osc-ntone", L"AddOscillatorNtoneAnalysis", L"EditOscillatorNtoneAnalysis",
     "OSCTONES OSCMAXKS [DRIVENTONES DRIVENMAXKS] [noise=HARMONIC|off] [VAR=DATA...]", NtoneItems},
    {"osc-search", L"AddOscResonantFrequencySearch", L"EditOscResonantFrequencySearch",
     "START STOP STEPS [TONES MAXKS] [report|report=off] [VAR=DATA...]", SearchItems},
};

}  // namespace

bool RunOscillatorStep(DesignBase* d, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    for (const OscillatorStep& kind : kSteps) {
        const bool edit = w[0] == std::string("edit-") + kind.step;
        if (!edit && w[0] != std::string("add-") + kind.step) continue;
        handled = true;
        const size_t nameAt = edit ? 3 : 2;
        OscillatorWords words;
        if (w.size() <= nameAt || !SplitWords(w, nameAt + 1, words, error)) {
            if (error.empty()) error = w[0] + ": expected " + (edit ? "NAME NEWNAME " : "NAME ") + kind.words;
            return false;
        }
        // An edit starts from what the setup holds: every field its words do not give keeps its value.
        io::CBlock held;
        if (edit && !LoadHeldBlock(d, L"SimSetup", w[2], held, error)) return false;
        words.held = &held;
        io::CBlock b(L"SimSetup");
        b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(w[nameAt])));
        if (!words.options.empty()) b << io::CBlock_named_value(L"OptionName", io::CBlock_value(AString(words.options)));
        io::CBlock sweeps(L"Sweeps");
        std::vector<std::string> none;
        if (!kind.items(b, words, error) || !SplitSweeps(words.sweeps, 0, sweeps, none, error)) {
            error = w[0] + ": " + error;
            return false;
        }
        AppendItems(b, sweeps);
        std::vector<ScriptArgInfo> args;
        if (edit) args.emplace_back(AString(), AString(w[2]));
        args.emplace_back(OverlayItems(held, b));
        return RunScriptStep(d, edit ? kind.edit : kind.add, args, error, L"SimSetup");
    }
    return false;
}


}  // namespace host
