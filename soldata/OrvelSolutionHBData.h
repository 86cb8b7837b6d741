// The result data of a harmonic-balance analysis (type "HB"): every point holds one complex
// value per mixing product of the analysis's tones. Adds the tone model (tone names, the
// mixing products and their names from the metadata's "PARAMETERS" "max_k"), offers every
// quantity per mixing product in the sweep domains ("Sweep", "Loadpull Contour") together with
// the transducer gains TG(a,b)<p,t>, and turns the products into time waveforms and spectra.
#pragma once

#include "soldata/OrvelSolutionBaseData.h"

#include <memory>
#include <vector>

class OrvelSolutionHBData : public OrvelSolutionBaseData {
public:
    // Reads the tones, then builds the catalogue and the sweep model.
    OrvelSolutionHBData(int analysisIndex, orvel::sdf_reader_interface* reader);
    ~OrvelSolutionHBData() override;
    static OrvelSolutionBaseData* Create(int analysisIndex, orvel::sdf_reader_interface* reader);

    int GetQuantityNames(const AString& domain, const AString& category, std::vector<AString>& names) override;
    bool GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex, AString& category) override;
    int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation, const AString& sweep,
                     const std::vector<double>& xValues, std::vector<double>& xOut,
                     std::vector<double>& yOut) override;
    int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                        const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                        std::vector<double>& reOut, std::vector<double>& imOut) override;
    void SetHarmonicCycles(int cycles) override { m_harmonic_cycles = cycles; }

    const std::vector<AString>& GetToneNames() const;
    // The highest harmonic of every tone and the tones' frequencies (in hertz) as the
    // analysis's parameters give them ("max_k", "tones"); empty when it gives none.
    const std::vector<int>& GetMaxOrders() const { return m_max_orders; }
    const std::vector<double>& GetToneFrequencies() const { return m_tone_frequencies; }
    const std::vector<AString>& GetMixingProductNames() const;
    int GetHarmonicCycles() const { return m_harmonic_cycles; }
    // The position of a mixing-product name (exact comparison), or -1.
    int FindMixingProduct(const AString& name) const;

protected:
    // For subclasses that read their tones themselves: the members stay empty.
    OrvelSolutionHBData(int analysisIndex, orvel::sdf_reader_interface* reader, int analysisKind);
    // The tone model from the analysis metadata.
    void ReadTones();
    void BuildQuantityLists() override;

private:
    // Tone names, mixing-product names and the product index of one set of maximum orders.
    // Analyses with equal orders share one model: a time-varying noise analysis keeps one
    // harmonic-balance operating point per point, all of the same tones.
    struct ToneModel;
    static std::shared_ptr<const ToneModel> SharedToneModel(const std::vector<int>& maxOrders);

    std::shared_ptr<const ToneModel> m_tones;
    std::vector<int> m_max_orders;
    std::vector<double> m_tone_frequencies;
    int m_harmonic_cycles = 0;
};
