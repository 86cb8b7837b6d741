// The quantity kinds the factory creates for every analysis but the envelope analysis: the
// network and noise parameters of small-signal analyses (an element of a matrix addressed by
// category code and index), the named elements of matrix 0 (node voltages, branch currents,
// port powers, device outputs, input powers), oscillator noise outputs, the oscillation
// frequency and the oscillator probe current.
#pragma once

#include "soldata/OrvelSolutionQuantity.h"

#include <memory>

class OrvelSolutionSmallSignalQuantity : public OrvelSolutionQuantity {
public:
    OrvelSolutionSmallSignalQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                     orvel::sdf_reader_interface* reader, const AString& baseName, unsigned row,
                                     unsigned column, int categoryCode, int index);
    // The doubles (complex: re, im pairs) of the row and column at the sample indices.
    unsigned GetValuesAtIndices(uint32_t point, std::vector<double>& re, std::vector<double>& im,
                                const std::vector<unsigned>& indices) override;
    unsigned GetComplexValuesAtIndices(uint32_t point, std::vector<std::complex<double>>& values,
                                       const std::vector<unsigned>& indices) override;
    unsigned GetRealValuesAtIndices(uint32_t point, std::vector<double>& values,
                                    const std::vector<int>& indices) override;
    unsigned ReadComplexData(uint32_t, std::vector<double>&, std::vector<double>&) override { return 0; }
    unsigned ReadRealData(uint32_t, std::vector<double>&) override { return 0; }
    // The quantity's whole matrix of the point with its dimensions; null when the point has none
    // (or it is empty). Raises the reader's code-4 error for a category or index it lacks.
    virtual double* ReadMatrixData(uint32_t point, std::vector<uint32_t>& dimensions);
    virtual void FreeMatrixData(double* buffer);

    const AString& GetBaseName() const { return m_base_name; }
    unsigned GetRow() const { return m_row; }
    unsigned GetColumn() const { return m_column; }

private:
    // Reads the samples of the row and column at the indices, `width` doubles per sample (1
    // real, 2 complex), handing `append` the first double of each sample in range, in order.
    template <class Index, class Append>
    void ReadElementSamples(uint32_t point, const std::vector<Index>& samples, unsigned width, Append append);

    AString m_base_name;
    unsigned m_row;
    unsigned m_column;
    int m_category_code;
    int m_index;
};

// A named element of matrix 0: element type 0 voltages, 1 currents, 2 powers, 3 device outputs,
// 4 input powers (complex only).
class OrvelSolutionElementQuantity : public OrvelSolutionQuantity {
public:
    OrvelSolutionElementQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                 orvel::sdf_reader_interface* reader, const AString& element, int elementType);
    unsigned ReadComplexData(uint32_t point, std::vector<double>& re, std::vector<double>& im) override;
    unsigned ReadRealData(uint32_t point, std::vector<double>& values) override;
    const AString& GetElement() const { return m_element; }
    int GetElementType() const { return m_element_type; }

private:
    AString m_element;
    std::string m_element_utf8;
    int m_element_type;
};

class OrvelSolutionVoltageQuantity : public OrvelSolutionElementQuantity {
public:
    OrvelSolutionVoltageQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                 orvel::sdf_reader_interface* reader, const AString& element)
        : OrvelSolutionElementQuantity(name, category, domain, kind, reader, element, 0)
    {
    }
};

class OrvelSolutionCurrentQuantity : public OrvelSolutionElementQuantity {
public:
    OrvelSolutionCurrentQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                 orvel::sdf_reader_interface* reader, const AString& element)
        : OrvelSolutionElementQuantity(name, category, domain, kind, reader, element, 1)
    {
    }
};

class OrvelSolutionDeviceQuantity : public OrvelSolutionElementQuantity {
public:
    OrvelSolutionDeviceQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                orvel::sdf_reader_interface* reader, const AString& element)
        : OrvelSolutionElementQuantity(name, category, domain, kind, reader, element, 3)
    {
    }
};

class OrvelSolutionInputPowerQuantity : public OrvelSolutionElementQuantity {
public:
    OrvelSolutionInputPowerQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                    orvel::sdf_reader_interface* reader, const AString& element)
        : OrvelSolutionElementQuantity(name, category, domain, kind, reader, element, 4)
    {
    }
};

// A port power: its own data are the "POWR" element; its spectrum is -conj(V) I / 2 and its
// time waveform v i, from the voltage and current quantities of the same name.
class OrvelSolutionPowerQuantity : public OrvelSolutionElementQuantity {
public:
    OrvelSolutionPowerQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                               orvel::sdf_reader_interface* reader, const AString& element)
        : OrvelSolutionElementQuantity(name, category, domain, kind, reader, element, 2)
    {
    }
    unsigned ComputeSpectrum(uint32_t point, std::vector<double>& frequencies, std::vector<double>& re,
                             std::vector<double>& im, double start, double stop, unsigned harmonics,
                             int method) override;
    unsigned GetTimeWaveform(uint32_t point, std::vector<double>& times, std::vector<double>& values,
                             unsigned periods) override;

private:
    std::unique_ptr<OrvelSolutionQuantity> Part(const wchar_t* category) const;
};

// Column `output` of matrix 4 (noise-frequency samples x outputs) divided by entry `output` of
// matrix 5 (1 x outputs).
class OrvelSolutionNoiseOutputQuantity : public OrvelSolutionQuantity {
public:
    OrvelSolutionNoiseOutputQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                     orvel::sdf_reader_interface* reader, int output);
    unsigned ReadComplexData(uint32_t, std::vector<double>&, std::vector<double>&) override { return 0; }
    unsigned ReadRealData(uint32_t point, std::vector<double>& values) override;

private:
    int m_output;
};

// The oscillation frequencies: the dimension-0 axis of matrix 2; no x values.
class OrvelSolutionProbeFrequencyQuantity : public OrvelSolutionQuantity {
public:
    using OrvelSolutionQuantity::OrvelSolutionQuantity;
    unsigned GetXValues(uint32_t, std::vector<double>& x) override;
    unsigned ReadComplexData(uint32_t, std::vector<double>&, std::vector<double>&) override { return 0; }
    unsigned ReadRealData(uint32_t point, std::vector<double>& values) override;
};

// The probe current: the complete (re, im) pairs of matrix 3.
class OrvelSolutionProbeCurrentQuantity : public OrvelSolutionQuantity {
public:
    OrvelSolutionProbeCurrentQuantity(const AString& name, const AString& category, const AString& domain, int kind,
                                      orvel::sdf_reader_interface* reader);
    unsigned ReadComplexData(uint32_t point, std::vector<double>& re, std::vector<double>& im) override;
    unsigned ReadRealData(uint32_t, std::vector<double>&) override { return 0; }
};
