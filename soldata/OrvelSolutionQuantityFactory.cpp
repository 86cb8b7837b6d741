/*
 * Maps a request (name, category, domain, analysis kind) to a newly allocated quantity object, or
 * to null when nothing matches. CreateSolutionQuantity picks a helper by kind, and the helpers
 * form fallback chains: Oscillator tries its own categories, then Harmonic, then NamedElement,
 * while NoiseTemperature falls back to Noise, then Network. The named chain extracts an element
 * name from the request, whereas the small-signal chain resolves a row and column and ends in
 * SmallSignal. Labels read from the result file turn output names into positions, so the reader
 * must already have the analysis selected when a quantity is created.
 */
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionEnvelopeQuantity.h"
#include "soldata/OrvelSolutionQuantity.h"
#include "soldata/OrvelSolutionQuantityKinds.h"
#include "soldata/OrvelSolutionUtility.h"

#include <string>
#include <vector>

namespace {

// Source tag passed to the assertion in NoiseTemperature.
const char kSource[] = "OrvelSolutionQuantityFactory";

// Returns the extracted argument by value so that calls can be nested, as Envelope does for names
// with two levels. The result of the extraction call is not looked at, so a name without an
// argument is not reported here.
AString Argument(const AString& name)
{
    AString out;
    ExtractQuantityArgument(name, out);
    return out;
}

// The name without its first character; empty for a name of one character or none.
AString WithoutFirst(const AString& name) { return name.size() > 1 ? AString(name.substr(1)) : AString(); }

// The position of the first entry equal to `text` without regard to case, or -1.
int Position(const std::vector<std::string>& list, const AString& text)
{
    // With duplicate labels the lowest position wins, so a later duplicate cannot be reached by
    // name.
    for (size_t i = 0; i < list.size(); ++i)
        if (AString(list[i]).EqualsNoCase(text)) return static_cast<int>(i);
    return -1;
}

// Labels come from point 0 and the positions found in them are then used for every point. A
// missing axis gives an empty list, which makes Position return -1.
std::vector<std::string> AxisLabels(orvel::sdf_reader_interface* reader, uint32_t matrix, uint32_t dimension)
{
    std::vector<std::string> labels;
    if (reader->has_axis(0, matrix, dimension)) reader->axis_strings(0, matrix, dimension, labels);
    return labels;
}

OrvelSolutionQuantity* SmallSignal(const AString& name, const AString& category, const AString& domain, int kind,
                                   orvel::sdf_reader_interface* reader, const AString& base, int row, int column)
{
    int code = 0, index = 0;
    bool complex = false;
    // Row and column are zero-based and are tested while still signed, because -1 converted to
    // unsigned would become a huge index. The complex flag is not passed on: the getter called
    // later decides whether a sample is read as one double or two.
    if (row < 0 || column < 0 || !LookupQuantityType(base, code, index, complex)) return nullptr;
    return new OrvelSolutionSmallSignalQuantity(name, category, domain, kind, reader, base, unsigned(row),
                                                unsigned(column), code, index);
}

// TRAN, DC, and HB and OSC after their own categories.
OrvelSolutionQuantity* NamedElement(const AString& name, const AString& category, const AString& domain, int kind,
                                    orvel::sdf_reader_interface* reader)
{
    if (category == L"Voltage")
        return new OrvelSolutionVoltageQuantity(name, category, domain, kind, reader, Argument(name));
    // Currents drop one leading character instead of taking an argument: Iout gives out, but
    // I(out) would give (out). OrvelSolutionPowerQuantity::Part builds its current name to suit
    // this.
    if (category == L"Current")
        return new OrvelSolutionCurrentQuantity(name, category, domain, kind, reader, WithoutFirst(name));
    if (category == L"Power") return new OrvelSolutionPowerQuantity(name, category, domain, kind, reader, Argument(name));
    if (category == L"Device Properties")
        return new OrvelSolutionDeviceQuantity(name, category, domain, kind, reader, Argument(name));
    return nullptr;
}

// HB, and OSC after its own categories.
OrvelSolutionQuantity* Harmonic(const AString& name, const AString& category, const AString& domain, int kind,
                                orvel::sdf_reader_interface* reader)
{
    // Tested before the shared categories because NamedElement does not know input powers and
    // would return null.
    if (category == L"Input Power")
        return new OrvelSolutionInputPowerQuantity(name, category, domain, kind, reader, Argument(name));
    return NamedElement(name, category, domain, kind, reader);
}

// Envelope analyses: the element of a voltage, a current or their I/Q channels.
OrvelSolutionQuantity* Envelope(const AString& name, const AString& category, const AString& domain, int kind,
                                orvel::sdf_reader_interface* reader)
{
    // Envelope is the one helper that restricts the domain; the others hand it to the quantity
    // unchecked.
    if (domain != L"Time-Frequency" && domain != L"Time" && domain != L"Transient Time" && domain != L"Spectral")
        return nullptr;
    // I/Q names wrap the voltage or current name once more, so one extra Argument call removes the
    // outer level before the usual rule applies. If the outer argument is Iout, the element
    // becomes out.
    AString element;
    if (category == L"Voltage")
        element = Argument(name);
    else if (category == L"Current")
        element = WithoutFirst(name);
    else if (category == L"IQ Voltage" || category == L"Conste IQ Voltage")
        element = Argument(Argument(name));
    else if (category == L"IQ Current" || category == L"Conste IQ Current")
        element = WithoutFirst(Argument(name));
    else
        return nullptr;
    return new OrvelSolutionEnvelopeQuantity(name, category, domain, kind, reader, element);
}

OrvelSolutionQuantity* Oscillator(const AString& name, const AString& category, const AString& domain, int kind,
                                  orvel::sdf_reader_interface* reader)
{
    // This category does not fall through to Harmonic: a name other than these two gives null.
    if (category == L"Oscillator Design") {
        if (name == L"I(Probe)") return new OrvelSolutionProbeCurrentQuantity(name, category, domain, kind, reader);
        if (name == L"F(Oscillation)")
            return new OrvelSolutionProbeFrequencyQuantity(name, category, domain, kind, reader);
        return nullptr;
    }
    if (category == L"Noise Output") {
        // The label position in dimension 1 of matrix 4 becomes the column that
        // OrvelSolutionNoiseOutputQuantity reads from matrices 4 and 5.
        const int output = Position(AxisLabels(reader, 4, 1), Argument(name));
        if (output < 0) return nullptr;
        return new OrvelSolutionNoiseOutputQuantity(name, category, domain, kind, reader, output);
    }
    return Harmonic(name, category, domain, kind, reader);
}

// AC, and LNA, PXF and TV_NOISE after their own categories.
OrvelSolutionQuantity* Network(const AString& name, const AString& category, const AString& domain, int kind,
                               orvel::sdf_reader_interface* reader)
{
    // Transfer-function outputs are the labels of dimension 1 of matrix 0.
    const std::vector<std::string> outputs = AxisLabels(reader, 0, 1);
    // The whole name is compared with the output labels before it is parsed, so a label that also
    // reads as a parameter name is taken as a transfer function. Its position is the row, and the
    // column is 0.
    const int tf = Position(outputs, name);
    if (tf >= 0) return SmallSignal(name, category, domain, kind, reader, AString(L"TF"), tf, 0);
    AString base;
    int index1 = 1, index2 = 1;
    // Parsed indices count from 1 and default to 1, so indices 2 and 1 give row 1, column 0. An
    // index of 0 becomes -1, which SmallSignal rejects.
    ParseQuantityName(name, base, index1, index2);
    return SmallSignal(name, category, domain, kind, reader, base, index1 - 1, index2 - 1);
}

OrvelSolutionQuantity* Noise(const AString& name, const AString& category, const AString& domain, int kind,
                             orvel::sdf_reader_interface* reader)
{
    // For these two categories the category text itself is the base name looked up, and the
    // output's position in the reader's noise output list is the row.
    if (category == L"Noise Output" || category == L"Input Referred Noise") {
        std::vector<std::string> outputs;
        reader->get_noise_output_names(outputs);
        const int row = Position(outputs, Argument(name));
        if (row < 0) return nullptr;
        return SmallSignal(name, category, domain, kind, reader, category, row, 0);
    }
    return Network(name, category, domain, kind, reader);
}

OrvelSolutionQuantity* NoiseTemperature(const AString& name, const AString& category, const AString& domain,
                                        int kind, orvel::sdf_reader_interface* reader)
{
    if (category == L"Power Conversion Gain" || category == L"Noise") {
        // Rows are numbered over a joined list: the label of matrix 0, if there is one, then the
        // noise outputs. With label out and noise outputs a and b, out is row 0 and b is row 2.
        std::vector<std::string> list = AxisLabels(reader, 0, 1);
        BRV_ASSERT_TEXT(kSource, list.size() <= 1, "output_names.size() <= 1");
        // Keeps at most one label ahead of the noise outputs even if execution continues past the
        // assertion; more labels would shift every noise row.
        if (list.size() > 1) list.resize(1);
        std::vector<std::string> noise;
        reader->get_noise_output_names(noise);
        list.insert(list.end(), noise.begin(), noise.end());
        const int row = Position(list, Argument(name));
        if (row < 0) return nullptr;
        AString base;
        int index1 = 1, index2 = 1;
        // Only the base name is used from the parse, since the row already comes from the joined
        // list.
        ParseQuantityName(name, base, index1, index2);
        return SmallSignal(name, category, domain, kind, reader, base, row, 0);
    }
    return Noise(name, category, domain, kind, reader);
}

} // namespace

// Also called by OrvelSolutionPowerQuantity::Part with the power's own kind, so a kind that offers
// powers must offer Voltage and Current too, or the power's spectrum and waveform come out empty.
OrvelSolutionQuantity* CreateSolutionQuantity(const AString& name, const AString& category, const AString& domain,
                                              const int& kind, orvel::sdf_reader_interface* reader)
{
    if (!reader) return nullptr;
    switch (kind) {
    case kAnalysisEnvelope: return Envelope(name, category, domain, kind, reader);
    case kAnalysisOSC: return Oscillator(name, category, domain, kind, reader);
    case kAnalysisHB: return Harmonic(name, category, domain, kind, reader);
    case kAnalysisTRAN:
    case kAnalysisDC: return NamedElement(name, category, domain, kind, reader);
    case kAnalysisTVNoise: return NoiseTemperature(name, category, domain, kind, reader);
    case kAnalysisLNA:
    case kAnalysisPXF: return Noise(name, category, domain, kind, reader);
    case kAnalysisAC: return Network(name, category, domain, kind, reader);
    default: return nullptr;
    }
}
