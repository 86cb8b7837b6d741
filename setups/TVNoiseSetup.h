// The time-varying noise analysis: the noise of a circuit held in a periodic steady state
// by one or more tones (a harmonic-balance or oscillator steady state), swept over the
// frequency "F". It writes one ".TV_NOISE" statement into the netlist.
#pragma once

#include <map>
#include <vector>

#include "setups/MultiToneText.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

// The function item `name` of `block`. `present` (when given) tells whether an item of
// that name is there at all; null when absent or of another kind.
const io::CBlock_func* FindFunctionItem(const io::CBlock& block, const AString& name, bool* present = nullptr);

// The two noise filter texts a noise analysis keeps, numbers 1 and 2; any other number
// reads as empty and is ignored when set.
class NoiseFilterTexts {
public:
    AString Get(int number) const { return number == 1 || number == 2 ? m_texts[number - 1] : AString(); }
    void Set(const AString& text, int number)
    {
        if (number == 1 || number == 2)
            m_texts[number - 1] = text;
    }
    bool Empty() const { return m_texts[0].IsEmpty() && m_texts[1].IsEmpty(); }

private:
    AString m_texts[2];
};

// Reads the tone items of a setup block: the map item's string arguments in key/value
// pairs into `maxk` (a key already there keeps its value) and the list item's string
// arguments into `tones`, then fills in the defaults (one "1GHz" per map entry without
// tones; without a map the entry F1 -> "7" and one tone). 1 when an item is there but not
// a function item, else 0.
int ReadToneValues(const io::CBlock& block, const AString& mapItem, const AString& listItem, MaxkMap& maxk,
                   std::vector<AString>& tones);
// Appends the string arguments of the function item `item`; 1 (nothing changed) when the
// item is absent or not a function item, else 0.
int ReadStringList(const io::CBlock& block, const AString& item, std::vector<AString>& list);

class CTVNoiseSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 20;
    static constexpr int kIconId = 1193;

    explicit CTVNoiseSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another time-varying noise setup: the setup part, the name and every field
    // but the reserved text.
    void Assign(MUndoableObject* source) override;
    // The ".TV_NOISE" statement, then the setup's option lines and ".alter" sections.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "TVNoiseData" or when one
    // of its arguments does not read.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddTVNoise"); }
    AString GetEditScriptCommand() override { return AString(L"EditTVNoise"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".TV_NOISE"); }
    AString GetTypeName() override { return AString(L"TVNoise"); }
    int GetAnalysisKind() override { return kAnalysisTVNoise; }
    int GetOptionGroup() override { return 5; }
    bool IsNoiseEnabled() override { return true; }
    bool HasInputNoiseProbe() override { return !m_inputReferredProbe.IsEmpty(); }
    // Each map value read as a decimal integer (0 when it is none), in tone order.
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_maxk, harmonics); }
    void GetToneTexts(std::vector<AString>& tones) override { tones.insert(tones.end(), m_tones.begin(), m_tones.end()); }
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    AString GetNoiseFilterText(int number) override { return m_noiseFilterTexts.Get(number); }
    void SetNoiseFilterText(const AString& text, int number) override { m_noiseFilterTexts.Set(text, number); }
    void GetInputProbeNames(AString& name, AString& netlistName, bool& isPort) override;
    void GetOutputProbeNames(AString& name, AString& netlistName) override;
    // Appends "F", then the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // Appends the frequency line (without a frequency sweep: a one-point line of the
    // first other sweep's variable, or a fixed one, with a warning), then "+ SWEEP" and
    // the other sweeps' lines.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;

    int GetNumberOfTones() const { return m_toneCount; }
    void SetNumberOfTones(int count) { m_toneCount = count; }
    MaxkMap GetMaxkMap() const { return m_maxk; }
    void SetMaxkMap(const MaxkMap& maxk) { m_maxk = maxk; }
    std::vector<AString> GetTones() const { return m_tones; }
    void SetTones(const std::vector<AString>& tones) { m_tones = tones; }
    std::vector<AString> GetRelHarmNums() const { return m_relHarmNums; }
    void SetRelHarmNums(const std::vector<AString>& numbers) { m_relHarmNums = numbers; }
    std::vector<AString> GetRefSidebands() const { return m_refSidebands; }
    void SetRefSidebands(const std::vector<AString>& sidebands) { m_refSidebands = sidebands; }
    bool GetSaveAllSidebands() const { return m_saveAllSidebands; }
    void SetSaveAllSidebands(bool on) { m_saveAllSidebands = on; }
    AString GetSmallSignalAnalysis() const { return m_steadyState; }
    void SetSmallSignalAnalysis(const AString& analysis) { m_steadyState = analysis; }
    AString GetMethod() const { return m_method; }
    void SetMethod(const AString& method) { m_method = method; }
    AString GetAutoRefineSolution() const { return m_autoRefine; }
    void SetAutoRefineSolution(const AString& text) { m_autoRefine = text; }
    double GetTrimTolerance() const { return m_trimTolerance; }
    void SetTrimTolerance(double tolerance) { m_trimTolerance = tolerance; }
    AString GetOutputProbe() const { return m_outputProbe; }
    void SetOutputProbe(const AString& probe) { m_outputProbe = probe; }
    AString GetInputProbe() const { return m_inputProbe; }
    void SetInputProbe(const AString& probe) { m_inputProbe = probe; }
    AString GetInputReferredNoiseProbe() const { return m_inputReferredProbe; }
    void SetInputReferredNoiseProbe(const AString& probe) { m_inputReferredProbe = probe; }

private:
    int m_toneCount = 0;
    MaxkMap m_maxk;
    std::vector<AString> m_tones;
    std::vector<AString> m_relHarmNums;
    std::vector<AString> m_refSidebands;
    bool m_saveAllSidebands = false;
    AString m_steadyState;
    AString m_method;
    AString m_autoRefine;
    double m_trimTolerance = 0;
    AString m_outputProbe;
    AString m_inputProbe;
    AString m_reserved;
    AString m_harmonicsText;
    NoiseFilterTexts m_noiseFilterTexts;
    AString m_inputReferredProbe;
};
