// The load-pull configuration of one analysis setup: which port a tuner terminates, at
// which frequencies, how gamma is swept, and how the port is terminated elsewhere.
#pragma once

#include <complex>
#include <map>
#include <set>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

class COrvelSimSetup;

class OrvelSimLoadPullSettings {
public:
    using Complex = std::complex<double>;
    using FrequencyImpedanceMap = std::map<double, Complex>;

    OrvelSimLoadPullSettings() = default;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    const AString& GetPortName() const { return m_portName; }
    void SetPortName(const AString& name) { m_portName = name; }
    bool IsGammaRealImag() const { return m_gammaRI; }
    void SetGammaRealImag(bool realImag) { m_gammaRI = realImag; }

    // Ascending, without duplicates, in Hz.
    const std::set<double>& GetTunerFrequencies() const { return m_tunerFreqs; }
    void SetTunerFrequencies(const std::set<double>& frequencies) { m_tunerFreqs = frequencies; }
    // The frequencies joined by ","; each with the frequency unit that suits its size,
    // or as a plain number in Hz when `plain` is set.
    AString GetTunerFrequenciesText(bool plain) const;

    Complex GetDefaultTunerImpedance() const { return m_defTunerImp; }
    void SetDefaultTunerImpedance(Complex z) { m_defTunerImp = z; }
    const FrequencyImpedanceMap& GetFrequencyImpedanceMap() const { return m_freqImpMap; }
    void SetFrequencyImpedanceMap(const FrequencyImpedanceMap& map) { m_freqImpMap = map; }
    Complex GetReferenceImpedance() const { return m_refImp; }
    void SetReferenceImpedance(Complex z) { m_refImp = z; }
    double GetDCResistance() const { return m_dcRes; }
    void SetDCResistance(double r) { m_dcRes = r; }

    // Disabled settings are valid; enabled ones need a port name and a tuner frequency,
    // and with a setup the port must be one of its design's ports (exact spelling).
    bool IsValid(const COrvelSimSetup* setup) const;
    // The same with the design's port names given (null: no setup).
    bool IsValidForPorts(const std::vector<AString>* designPorts) const;

    // Appends the block "LoadpullSettings".
    bool Write(io::CBlock& block) const;
    // Resets, then reads the block "LoadpullSettings" of `block` when there is one
    // (enabled). 0 when every item read, 1 when some could not be: entries that do not
    // read are left out (the others are kept) and the user is told which.
    int Read(const io::CBlock& block);

    // A list of frequencies with optional units, split at ","; the entries that do not
    // parse are appended to `bad` (when given). An empty text is an empty list.
    static std::set<double> ParseFrequencies(const AString& text, std::vector<AString>* bad);
    // A frequency with the unit that suits its size ("2GHz"), or plain Hz.
    static AString FrequencyText(double hz, bool plain);

    static const wchar_t* const kBlockName;

    bool operator==(const OrvelSimLoadPullSettings&) const = default;

private:
    bool m_enabled = false;
    AString m_portName;
    bool m_gammaRI = false;
    std::set<double> m_tunerFreqs;
    Complex m_defTunerImp{50, 0};
    FrequencyImpedanceMap m_freqImpMap;
    Complex m_refImp{50, 0};
    double m_dcRes = 50;
};
