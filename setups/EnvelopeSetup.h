// The envelope analysis: a harmonic-balance solution over several tones followed through
// time, with a stop time, an optional time step and modulation bandwidth, and the
// envelope's integration method. It writes one statement with the keyword ".HB".
#pragma once

#include <vector>

#include "setups/MultiToneText.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimDesign;

class CEnvelopeSetup : public COrvelSimSetup {
public:
    static constexpr int kType = 26;
    static constexpr int kIconId = 1284;

    explicit CEnvelopeSetup(COrvelSimDesign* design, bool mostDerived = true);

    MUndoableObject* Clone() override;
    // From another envelope setup: the setup part, the name and the analysis' fields.
    void Assign(MUndoableObject* source) override;
    // The ".HB" statement with the envelope's lines, then the setup's option lines and
    // ".alter" sections around it.
    void GetNetlistText(AString& text) override;
    using COrvelSimSetup::GetNetlistText;
    // The texts written unquoted into the statement.
    void GetStatementTexts(std::vector<StatementText>& texts) const override;
    // The value texts of its fields (GetValueError).
    void GetValueTexts(std::vector<ValueText>& texts) const override;
    // 0 when the block read; 1 (the block is unusable) without "EnvelopeData" or with an
    // argument of it that does not read. Times stored as numbers (older projects) read
    // back as their "%g" texts; missing tone items get the defaults of ReadToneValues.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddEnvelopeSetup"); }
    AString GetEditScriptCommand() override { return AString(L"EditEnvelopeSetup"); }

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    AString GetNetlistKeyword() override { return AString(L".HB"); }
    AString GetTypeName() override { return AString(L"Envelope"); }
    int GetAnalysisKind() override { return kAnalysisEnvelope; }
    int GetOptionGroup() override { return 7; }
    // Each highest harmonic read as a decimal integer (0 when it is none), in tone order.
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_maxk, harmonics); }
    void GetToneTexts(std::vector<AString>& tones) override { tones.insert(tones.end(), m_tones.begin(), m_tones.end()); }
    AString GetHarmonicsText() override { return m_harmonicsText; }
    void SetHarmonicsText(const AString& text) override { m_harmonicsText = text; }
    // Appends the temperature variable; returns the vector's size.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;

    // Appends "+ SWEEP" and the sweeps' lines, when sweeps give lines.
    void GetSweepLines(AString& text);
    using COrvelSimSetup::GetSweepLines;

    int GetNumberOfTones() const { return m_toneCount; }
    void SetNumberOfTones(int count) { m_toneCount = count; }
    MaxkMap GetMaxkMap() const { return m_maxk; }
    void SetMaxkMap(const MaxkMap& maxk) { m_maxk = maxk; }
    std::vector<AString> GetTones() const { return m_tones; }
    void SetTones(const std::vector<AString>& tones) { m_tones = tones; }
    AString GetTimeStart() const { return m_timeStart; }
    void SetTimeStart(const AString& time) { m_timeStart = time; }
    AString GetTimeStop() const { return m_timeStop; }
    void SetTimeStop(const AString& time) { m_timeStop = time; }
    AString GetTimeStep() const { return m_timeStep; }
    void SetTimeStep(const AString& time) { m_timeStep = time; }
    AString GetModulationBandwidth() const { return m_modulationBandwidth; }
    void SetModulationBandwidth(const AString& bandwidth) { m_modulationBandwidth = bandwidth; }
    AString GetEnvelopeMethod() const { return m_envelopeMethod; }
    void SetEnvelopeMethod(const AString& method) { m_envelopeMethod = method; }
    AString GetMethod() const { return m_method; }
    void SetMethod(const AString& method) { m_method = method; }
    AString GetAutoRefineSolution() const { return m_autoRefine; }
    void SetAutoRefineSolution(const AString& text) { m_autoRefine = text; }
    double GetTrimTolerance() const { return m_trimTolerance; }
    void SetTrimTolerance(double tolerance) { m_trimTolerance = tolerance; }

private:
    int m_toneCount = 0;
    MaxkMap m_maxk;
    std::vector<AString> m_tones;
    AString m_harmonicsText;
    AString m_timeStart = AString(L"0");
    AString m_timeStop = AString(L"1e-8");
    AString m_timeStep;
    AString m_modulationBandwidth;
    AString m_envelopeMethod = AString(L"trap");
    AString m_method;
    AString m_autoRefine;
    double m_trimTolerance = 0;
};
