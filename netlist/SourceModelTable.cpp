// The table of source models: every model's parameter records, the ten groups of models
// and the module's catalogue assembled from them at load, in this order.
//
// Record columns: name, kind, unit kind (0 frequency, 1 resistance, 2 conductance,
// 5 length, 6 time, 7 angle, 8 power, 9 voltage, 10 current, 15 no unit), required,
// default text, aux flag, range text, reserved, description.
// Model columns: keyword, class, two attributes, description, netlist element, netlist
// options, parameter records.
#include "netlist/SourceModelCatalog.h"

namespace {

using enum SourceParamKind;

// The zeroed record that closes every parameter array. The descriptor's constructor stops at its
// null name; its kind is also zero, which is the code of Real, so the name alone can tell it from
// a real record. An array without it would be read past its end.
constexpr SourceParamEntry kEnd{};
// Models without parameters point to a lone ending record.
const SourceParamEntry kNoParams[] = {kEnd};

// The netlist options of the power sources.
const wchar_t* const kPortVOptions = L"Parasit= \"PORTV\" outhfile dotsource";

// The voltage record sets the descriptor's voltage flag, and the resistance record sets neither
// flag. Both ranges have a closed lower bound of 0, so IsAllowed takes 0 and refuses -1; a bias
// source therefore differs from vdc, whose range has room for negative voltages.
const SourceParamEntry kParams_biasv[] = {
    {L"r", Real, 1, 0, L"0.", 1, L"[0,INF)", 0, L"Internal resistance of the source"},
    {L"v", Real, 9, 1, L"0.", 1, L"[0,INF)", 0, L"Voltage of the source"},
    kEnd,
};

// The counterpart of the biasv records for a current: the internal element is given as a
// conductance, unit kind 2, instead of a resistance, and the "i" record sets the current flag. A
// default of 0 means Equals accepts no value but 0 for either parameter.
const SourceParamEntry kParams_biasi[] = {
    {L"g", Real, 2, 0, L"0.", 1, L"[0,INF)", 0, L"Internal conductance of the source"},
    {L"i", Real, 10, 1, L"0.", 1, L"[0,INF)", 0, L"Current of the source"},
    kEnd,
};

// The keyword vdc stands in the table twice, and only the model of class "MH" points to this
// array; the one of class "SOURCE" has no parameters. The open range becomes the bounds -DBL_MAX
// and DBL_MAX, so a voltage of -5 is allowed.
const SourceParamEntry kParams_vdc[] = {
    {L"v", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Voltage value of the source"},
    kEnd,
};

// Asking GetSourceParamValueKind for "i" of idc gives the current unit type and its default unit.
// Asking for "v" gives false, since FindParam meets no such record here, and so does asking with
// the class "SOURCE", whose idc has no records.
const SourceParamEntry kParams_idc[] = {
    {L"i", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Current value of the source"},
    kEnd,
};

// The AC magnitude has the unit of the source itself, here a voltage. The AC phase is a plain
// number of degrees with unit kind 15, so it is reported as unitless; it must not be confused with
// the "phs" parameters of other models, which are angles of kind 7.
const SourceParamEntry kParams_vsdc[] = {
    {L"v", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Voltage value of the source"},
    {L"ACMAG", Real, 9, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// Same layout as the vsdc records, with the DC value and the AC magnitude as currents. The noise
// record holds a name: IsAllowed accepts any text for it before looking at a range, Equals takes
// only the empty text for its default, and GetSourceParamValueKind returns false for it.
const SourceParamEntry kParams_isdc[] = {
    {L"i", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Current value of the source"},
    {L"ACMAG", Real, 10, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// The harmonic number has no range text, so its bounds are open on both sides, and IsAllowed reads
// "f2" as 2. The doubled comma in the range of vdc gives the parts "(-INF", an empty one and
// "INF)"; ParseRange skips the empty part, so the range means the same as "(-INF,INF)".
const SourceParamEntry kParams_VSIN[] = {
    {L"hnum", HarmonicNumber, 15, 0, L"1", 0, L"", 0, L"Harmonic number of the source"},
    {L"vdc", Real, 9, 0, L"0.", 0, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"v", Real, 9, 1, L"0.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise model name"},
    {L"td", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Time delay"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency for transient analysis"},
    {L"df", Real, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Damping factor"},
    {L"mod", ModulationName, 15, 0, L"", 0, L"", 0, L"Modulation name"},
    kEnd,
};

// Follows the VSIN records with currents for voltages, but has no modulation record: the list ends
// after the damping factor with 8 records against 9, and FindParam returns null for "mod". Code
// that handles both models must be ready for that.
const SourceParamEntry kParams_ISIN[] = {
    {L"hnum", HarmonicNumber, 15, 0, L"1", 0, L"", 0, L"Harmonic number of the source"},
    {L"idc", Real, 10, 0, L"0.", 0, L"(-INF,INF)", 0, L"DC offset of the source"},
    {L"i", Real, 10, 1, L"0.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise model name"},
    {L"td", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Time delay"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency for transient analysis"},
    {L"df", Real, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Damping factor"},
    kEnd,
};

// The amplitude is a power, unit kind 8, and may be negative, while the magnitudes of VSIN and
// ISIN start at 0. The descriptor's voltage flag is still set, because of the DC offset in vdc;
// the flag thus does not say that the amplitude is a voltage.
const SourceParamEntry kParams_PSIN[] = {
    {L"hnum", HarmonicNumber, 15, 0, L"1", 0, L"", 0, L"Harmonic number of the source"},
    {L"vdc", Real, 9, 0, L"0.", 0, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"p", Real, 8, 1, L"0.", 1, L"(-INF,INF)", 0, L"Available power of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise model name"},
    {L"td", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Time delay"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency for transient analysis"},
    {L"df", Real, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Damping factor"},
    {L"mod", ModulationName, 15, 0, L"", 0, L"", 0, L"Modulation name"},
    kEnd,
};

// Frequency has two records: "f" is required and starts at 1e9, while "tone" serves HB analysis
// and is optional with a default of 0. For "f" the relative tolerance of Equals is 1000 Hz, so a
// text worth 1000000500 Hz counts as the default and one worth 1000002000 Hz does not.
const SourceParamEntry kParams_VSSIN[] = {
    {L"vdc", Real, 9, 1, L"0.", 1, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"v", Real, 9, 1, L"1.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"f", Real, 0, 1, L"1e9", 1, L"[0,INF)", 0, L"Frequency"},
    {L"td", Real, 6, 1, L"0.", 1, L"[0,INF)", 0, L"Time delay"},
    {L"df", Real, 15, 1, L"0.", 1, L"[0,INF)", 0, L"Damping factor"},
    {L"phs", Real, 7, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency for HB analysis"},
    {L"ACMAG", Real, 9, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// The same ten places as in the VSSIN records, with the offset, the magnitude and the AC magnitude
// as currents. The magnitude defaults to 1, so a typed 0 is allowed by the closed lower bound but
// is not taken for the default: the difference of 1 exceeds the tolerance of 1e-6.
const SourceParamEntry kParams_ISSIN[] = {
    {L"idc", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"DC offset of the source"},
    {L"i", Real, 10, 1, L"1.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"f", Real, 0, 1, L"1e9", 1, L"[0,INF)", 0, L"Frequency"},
    {L"td", Real, 6, 1, L"0.", 1, L"[0,INF)", 0, L"Time delay"},
    {L"df", Real, 15, 1, L"0.", 1, L"[0,INF)", 0, L"Damping factor"},
    {L"phs", Real, 7, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency  for HB analysis"},
    {L"ACMAG", Real, 10, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// Has no noise record, so it is one shorter than the VSSIN list. The default power of 1e-3 is 1
// mW, and Equals allows it a difference of 1e-9. The required column and the aux column are
// independent: vdc, f, td, df and phs are required here and yet have aux flag 0.
const SourceParamEntry kParams_PSSIN[] = {
    {L"vdc", Real, 9, 1, L"0.", 0, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"p", Real, 8, 1, L"1e-3", 1, L"(-INF,INF)", 0, L"Available power of the source"},
    {L"f", Real, 0, 1, L"1e9", 0, L"[0,INF)", 0, L"Frequency"},
    {L"td", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Time delay"},
    {L"df", Real, 15, 1, L"0.", 0, L"[0,INF)", 0, L"Damping factor"},
    {L"phs", Real, 7, 1, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency  for HB analysis"},
    {L"ACMAG", Real, 9, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    kEnd,
};

// The delay is a fraction and not a time, so it has no unit and a range closed on both sides: 0
// and 1 are allowed. The duty range is open on both sides, so 0 and 1 are refused there and a
// value such as 0.5 passes.
const SourceParamEntry kParams_vsq[] = {
    {L"vdc", Real, 9, 0, L"0.", 0, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"v", Real, 9, 1, L"0.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"delay", Real, 15, 0, L"0.", 0, L"[0,1]", 0, L"Fraction delay of pulse"},
    {L"Tone", Integer, 15, 0, L"1", 0, L"[1,3]", 0, L"Harmonic tone to use for expansion"},
    {L"duty", Real, 15, 0, L"0.5", 0, L"(0,1)", 0, L"Duty expressed as a fraction of the fundamemtal period"},
    {L"f", Real, 0, 0, L"1.e-20", 0, L"[0,INF)", 0, L"Frequency used by transient analysis corresponding to tone frequency in HB"},
    kEnd,
};

// The default frequency of 1.e-20 is not the same as 0 for Equals: the tolerance is 1e-26 and the
// difference 1e-20, so a typed 0 counts as changed. IsAllowed accepts that 0 all the same, since
// the range is closed at its lower end.
const SourceParamEntry kParams_isq[] = {
    {L"idc", Real, 10, 0, L"0.", 0, L"(-INF,INF)", 0, L"DC offset of the source"},
    {L"i", Real, 10, 1, L"0.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"delay", Real, 15, 0, L"0.", 0, L"[0,1]", 0, L"Fraction delay of pulse"},
    {L"Tone", Integer, 15, 0, L"1", 0, L"[1,3]", 0, L"Harmonic tone to use for expansion"},
    {L"duty", Real, 15, 0, L"0.5", 0, L"(0,1)", 0, L"Duty expressed as a fraction of the fundamemtal period"},
    {L"f", Real, 0, 0, L"1.e-20", 0, L"[0,INF)", 0, L"Frequency used by transient analysis corresponding to tone frequency in HB"},
    kEnd,
};

// These are the vsq records without the duty, so "f" is at index 4 here and at index 5 there. Find
// a parameter by name with FindParam; an index taken from one wave model does not hold for
// another.
const SourceParamEntry kParams_vtri[] = {
    {L"vdc", Real, 9, 0, L"0.", 0, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"v", Real, 9, 1, L"0.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"delay", Real, 15, 0, L"0.", 0, L"[0,1]", 0, L"Fraction delay of pulse"},
    {L"Tone", Integer, 15, 0, L"1", 0, L"[1,3]", 0, L"Harmonic tone to use for expansion"},
    {L"f", Real, 0, 0, L"1.e-20", 0, L"[0,INF)", 0, L"Frequency used by transient analysis corresponding to tone frequency in HB"},
    kEnd,
};

// The record is spelled "Tone" here and "tone" in models such as ISSIN. FindParam folds case, so
// either spelling finds it, but the two differ in meaning: this one is a whole number that picks a
// harmonic tone, the other is a frequency.
const SourceParamEntry kParams_itri[] = {
    {L"idc", Real, 10, 0, L"0.", 0, L"(-INF,INF)", 0, L"DC offset of the source"},
    {L"i", Real, 10, 1, L"0.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"delay", Real, 15, 0, L"0.", 0, L"[0,1]", 0, L"Fraction delay of pulse"},
    {L"Tone", Integer, 15, 0, L"1", 0, L"[1,3]", 0, L"Harmonic tone to use for expansion"},
    {L"f", Real, 0, 0, L"1.e-20", 0, L"[0,INF)", 0, L"Frequency used by transient analysis corresponding to tone frequency in HB"},
    kEnd,
};

// Holds the same records as the vtri array; the wave shape is told by the keyword of the model and
// not by a parameter. The range "[1,3]" of Tone becomes two closed bounds, so 1 and 3 are allowed
// and 0 and 4 are refused.
const SourceParamEntry kParams_vsaw[] = {
    {L"vdc", Real, 9, 0, L"0.", 0, L"(-INF,,INF)", 0, L"DC offset of the source"},
    {L"v", Real, 9, 1, L"0.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"delay", Real, 15, 0, L"0.", 0, L"[0,1]", 0, L"Fraction delay of pulse"},
    {L"Tone", Integer, 15, 0, L"1", 0, L"[1,3]", 0, L"Harmonic tone to use for expansion"},
    {L"f", Real, 0, 0, L"1.e-20", 0, L"[0,INF)", 0, L"Frequency used by transient analysis corresponding to tone frequency in HB"},
    kEnd,
};

// Holds the same records as the itri array. The two are separate, so a default or range changed in
// one leaves the other as it was. Being a fraction, a delay of 0.25 keeps its meaning when the
// frequency changes, which a delay in seconds would not.
const SourceParamEntry kParams_isaw[] = {
    {L"idc", Real, 10, 0, L"0.", 0, L"(-INF,INF)", 0, L"DC offset of the source"},
    {L"i", Real, 10, 1, L"0.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"delay", Real, 15, 0, L"0.", 0, L"[0,1]", 0, L"Fraction delay of pulse"},
    {L"Tone", Integer, 15, 0, L"1", 0, L"[1,3]", 0, L"Harmonic tone to use for expansion"},
    {L"f", Real, 0, 0, L"1.e-20", 0, L"[0,INF)", 0, L"Frequency used by transient analysis corresponding to tone frequency in HB"},
    kEnd,
};

// The two levels are required and may have either sign, so a pulse can fall as well as rise. The
// four times are optional with a default of 0, and their range is closed at 0, so the default
// itself passes IsAllowed.
const SourceParamEntry kParams_vexp[] = {
    {L"v1", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Initial voltage"},
    {L"v2", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Pulsed voltage"},
    {L"td1", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Rise delay time"},
    {L"td2", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Fall delay time"},
    {L"t1", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Rise time constant"},
    {L"t2", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Fall time constant"},
    kEnd,
};

// The vexp records with current levels. The defaults are 0, so the tolerance of Equals shrinks to
// 0 as well: a time constant typed as 1e-15 s is a changed value and is not rounded to the
// default.
const SourceParamEntry kParams_iexp[] = {
    {L"i1", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Initial current"},
    {L"i2", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Pulsed current"},
    {L"td1", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Rise delay time"},
    {L"td2", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Fall delay time"},
    {L"t1", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Rise time constant"},
    {L"t2", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Fall time constant"},
    kEnd,
};

// The offset may have either sign and is optional, while the peak amplitude is required and starts
// at 0, since it is a magnitude. The modulation index between the two frequencies is a plain
// number, so no frequency unit applies to it.
const SourceParamEntry kParams_vsffm[] = {
    {L"vo", Real, 9, 0, L"0.", 1, L"(-INF,INF)", 0, L"Offset voltage"},
    {L"va", Real, 9, 1, L"0.", 1, L"[0,INF)", 0, L"Peak amplitude of AC voltage"},
    {L"fc", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Carrier frequency"},
    {L"mi", Real, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Modulation index"},
    {L"fs", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Signal frequency"},
    kEnd,
};

// Both "io" and "ia" are currents, so the current flag is set and the voltage flag is not. The
// names differ from those of vsffm in these two places only; "fc", "mi" and "fs" can be looked up
// in either model.
const SourceParamEntry kParams_isffm[] = {
    {L"io", Real, 10, 0, L"0.", 1, L"(-INF,INF)", 0, L"Offset current"},
    {L"ia", Real, 10, 1, L"0.", 1, L"[0,INF)", 0, L"Peak amplitude of AC current"},
    {L"fc", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Carrier frequency"},
    {L"mi", Real, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Modulation index"},
    {L"fs", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Signal frequency"},
    kEnd,
};

// Several names here start alike, so the match must cover the whole name. Looking up "t" passes
// over "td", "tr" and "tf", because the record's name goes on after the text has ended, and
// arrives at the last record, the period.
const SourceParamEntry kParams_vpulse[] = {
    {L"v1", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Initial voltage"},
    {L"v2", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Pulsed voltage"},
    {L"td", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Delay time"},
    {L"tr", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Rise time"},
    {L"tf", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Fall time"},
    {L"w", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"pulse width"},
    {L"t", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Period"},
    kEnd,
};

// The vpulse records with current levels. Each record is checked alone, so the ranges keep every
// time at 0 or above but say nothing about how rise time, width and fall time fit into the period.
const SourceParamEntry kParams_ipulse[] = {
    {L"i1", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Initial current"},
    {L"i2", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Pulsed current"},
    {L"td", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Delay time"},
    {L"tr", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Rise time"},
    {L"tf", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Fall time"},
    {L"w", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"pulse width"},
    {L"t", Real, 6, 0, L"0.", 0, L"[0,INF)", 0, L"Period"},
    kEnd,
};

// A point list is not a single voltage, so its unit kind is 15 and the descriptor gets neither the
// voltage nor the current flag, although the model is a voltage source. GetSourceParamValueKind
// returns false for it, as for a name.
const SourceParamEntry kParams_vpwl[] = {
    {L"List", WaveformPointList, 15, 0, L"", 0, L"(-INF,INF)", 0, L"List of waveform points"},
    kEnd,
};

// The record is the same as that of vpwl. What makes the source a current source is the netlist
// element "ISRC" in its model record, so code that needs to know must ask the model and not the
// parameter flags.
const SourceParamEntry kParams_ipwl[] = {
    {L"List", WaveformPointList, 15, 0, L"", 0, L"(-INF,INF)", 0, L"List of waveform points"},
    kEnd,
};

// Starts with the seven records of vpulse, but the five times are required here and optional
// there. The records for HB analysis, AC analysis and noise follow, which makes 11 in all; the
// first seven keep the indexes they have in vpulse.
const SourceParamEntry kParams_vspulse[] = {
    {L"v1", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Initial voltage"},
    {L"v2", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Pulsed voltage"},
    {L"td", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Delay time"},
    {L"tr", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Rise time"},
    {L"tf", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Fall time"},
    {L"w", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"pulse width"},
    {L"t", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Period"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency  for HB analysis"},
    {L"ACMAG", Real, 9, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// The vspulse layout with currents for the two levels and the AC magnitude. That magnitude
// defaults to 1, so Equals takes a text worth 1.0000005 for the default, as the difference of 5e-7
// is within 1e-6, and rejects 1.00001.
const SourceParamEntry kParams_ispulse[] = {
    {L"i1", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Initial current"},
    {L"i2", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Pulsed current"},
    {L"td", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Delay time"},
    {L"tr", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Rise time"},
    {L"tf", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Fall time"},
    {L"w", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"pulse width"},
    {L"t", Real, 6, 1, L"0.", 0, L"[0,INF)", 0, L"Period"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency  for HB analysis"},
    {L"ACMAG", Real, 10, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// Unlike vpwl, this list does set the voltage flag, through the AC magnitude of unit kind 9. The
// flag is set by any one record of the kind, wherever it lies in the list, so dropping that record
// would change how the model is classed.
const SourceParamEntry kParams_vspwl[] = {
    {L"List", WaveformPointList, 15, 0, L"", 0, L"(-INF,INF)", 0, L"List of waveform points"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency  for HB analysis"},
    {L"ACMAG", Real, 9, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// The AC magnitude is the one record of unit kind 10 and so the one that sets the current flag.
// The point list keeps index 0, as in ipwl, and the records for the HB, AC and noise data come
// after it.
const SourceParamEntry kParams_ispwl[] = {
    {L"List", WaveformPointList, 15, 0, L"", 0, L"(-INF,INF)", 0, L"List of waveform points"},
    {L"tone", Real, 0, 0, L"0.", 1, L"[0,INF)", 0, L"Frequency  for HB analysis"},
    {L"ACMAG", Real, 10, 1, L"1.", 1, L"[0,INF)", 0, L"Magnitude of the AC source"},
    {L"ACPHASE", Real, 15, 1, L"0.", 1, L"(-INF,INF)", 0, L"Phase of the AC source (degrees)"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// The bit rate is kept as a frequency, unit kind 0, so it takes frequency units. Its default of
// 3686400 gives Equals a tolerance of about 3.69: a text worth 3686402 counts as the default and
// one worth 3686410 does not. No record is a voltage or a current, so both flags stay false.
const SourceParamEntry kParams_CDMA2000[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"dly", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Fractional bit delay"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The CDMA2000 list without the fractional bit delay, so 13 records instead of 14. The records
// after the bit rate move up by one: "iasc" is at index 1 here and at index 2 there, and FindParam
// returns null for "dly".
const SourceParamEntry kParams_DQPSK[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The bandwidth-time product must be above 0, as its range is open there, while the filter length
// is a whole number whose range is closed at 1, so a length of 1 passes and 0 is refused. The peak
// deviation is a frequency and defaults to 160 kHz.
const SourceParamEntry kParams_GFSK[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"bt", Real, 15, 0, L"0.5", 1, L"(0,INF)", 0, L"Bandwidth-time product of the Gaussian filter"},
    {L"fdev", Real, 0, 0, L"160000.0", 1, L"[0,INF)", 0, L"Peak frequency deviation"},
    {L"len", Integer, 15, 0, L"3", 1, L"[1,INF)", 0, L"Length of the Gaussian filter in bit periods"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// Differs from the GFSK list in one place: index 2 holds the modulation index, a plain number,
// where GFSK has a peak deviation in frequency units. Code that treats the two models alike must
// look the name up and not rely on the position, since the units differ.
const SourceParamEntry kParams_GMSK[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"bt", Real, 15, 0, L"0.5", 1, L"(0,INF)", 0, L"Bandwidth-time product of the Gaussian filter"},
    {L"modi", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Modulation index"},
    {L"len", Integer, 15, 0, L"3", 1, L"[1,INF)", 0, L"Length of the Gaussian filter in bit periods"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The same 16 records as GMSK, with the same defaults and ranges, in an array of its own. A change
// meant for both models has to be made in both arrays. The default modulation index of 0.5 has a
// tolerance of 5e-7 in Equals.
const SourceParamEntry kParams_GSM[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"bt", Real, 15, 0, L"0.5", 1, L"(0,INF)", 0, L"Bandwidth-time product of the Gaussian filter"},
    {L"modi", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Modulation index"},
    {L"len", Integer, 15, 0, L"3", 1, L"[1,INF)", 0, L"Length of the Gaussian filter in bit periods"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The same records as CDMA2000. By their descriptions the filter records depend on "lpf": with its
// default of 3 the roll-off of 0.35 applies and the number of resonators does not. The ranges do
// not express this link, so each value is checked whatever "lpf" holds.
const SourceParamEntry kParams_GSMEDGE[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"dly", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Fractional bit delay"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The same 13 records as DQPSK. The name "bw1/bw" is one name with a slash in it: FindParam
// compares whole names, so "bw1" fails when the record's name goes on with the slash, and the
// caller has to pass "bw1/bw". The same holds for "fs1/fs".
const SourceParamEntry kParams_IS54[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The default channel starts lie 1250000 apart: 740000, 1990000 and 3240000. The main channel
// reaches 590000 on one side, which leaves 150000 up to the first adjacent channel. These figures
// are separate defaults, so a change to the bandwidth does not move the starts.
const SourceParamEntry kParams_IS95[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"dly", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Fractional bit delay"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The number of symbol states is at index 1, ahead of the records shared with CDMA2000, which
// moves those down by one. Its range is closed at 2, so 2 passes and 1 is refused. The default of
// 4 states carries two bits in a symbol.
const SourceParamEntry kParams_PSKM[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"m", Integer, 15, 0, L"4", 1, L"[2,INF)", 0, L"Number of symbol states"},
    {L"dly", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Fractional bit delay"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The PSKM list with another default for "m": 16 states, which is four bits in a symbol. The
// default is the one difference between the two arrays, so a reader of the parameters has to know
// the model before it can fill in a missing "m".
const SourceParamEntry kParams_QAM[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"m", Integer, 15, 0, L"16", 1, L"[2,INF)", 0, L"Number of symbol states"},
    {L"dly", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Fractional bit delay"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

const SourceParamEntry kParams_WCDMA[] = {
    {L"br", Real, 0, 0, L"3686400.0", 1, L"[0,INF)", 0, L"Bit rate of the binary system"},
    {L"dly", Real, 15, 0, L"0.5", 1, L"[0,INF)", 0, L"Fractional bit delay"},
    {L"iasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"I channel amplitude scale"},
    {L"qasc", Real, 15, 0, L"1.0", 1, L"[0,INF)", 0, L"Q channel amplitude scale"},
    {L"lpf", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Baseband low pass filter"},
    {L"lpfc", Real, 0, 0, L"2500000.0", 1, L"[0,INF)", 0, L"-3dB cutoff freq. of lpf"},
    {L"lpfn", Integer, 15, 0, L"3", 1, L"[0,INF)", 0, L"Number of resonators if lpf=1"},
    {L"lpfr", Real, 15, 0, L"0.35", 1, L"[0,INF)", 0, L"Roll-off factor if lpf=3 or 4"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The "type" record is a choice: SetEntry does not read its default as a number, and ParseRange
// keeps the range text as a word list because it contains blanks. IsAllowed ignores case, so "dsb"
// passes, while "LSB" is refused because it is not one of the four words.
const SourceParamEntry kParams_EXP[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"td1", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Rise time delay"},
    {L"td2", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Fall time delay"},
    {L"tau1", Real, 6, 1, L"1.0e-9", 1, L"[0,INF)", 0, L"Rise time constant"},
    {L"tau2", Real, 6, 1, L"1.0e-9", 1, L"[0,INF)", 0, L"Fall time constant"},
    {L"off", Real, 9, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Offset of modulation signal"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The defaults agree with each other: a modulation frequency of 1.0e+6 has a period of 1.0e-6, and
// a duty of 0.5 gives a width of 0.5e-6, the default of "pw". They are not tied together: at
// 2.0e+6 the same duty means 0.25e-6 while "pw" still defaults to 0.5e-6.
const SourceParamEntry kParams_PULSE[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"td", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"tr", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Rise time"},
    {L"tf", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Fall time"},
    {L"pw", Real, 6, 0, L"0.5e-6", 1, L"[0,INF)", 0, L"Pulse width"},
    {L"duty", Real, 15, 0, L"0.5", 1, L"(0,1)", 0, L"Duty cycle as a fraction of the modulation period"},
    {L"off", Real, 9, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Offset of modulation signal"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The shortest of the waveform modulations that take a delay: there are no rise, fall or width
// records, so FindParam returns null for "tr", "tf" and "pw". The amplitude starts at 0, while the
// reference level and the offset may have either sign.
const SourceParamEntry kParams_SAW[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"td", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"off", Real, 9, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Offset of modulation signal"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The phase is named "ph" here and "phs" in the sinusoidal sources, and since whole names are
// compared, neither name finds the other. It is an angle of unit kind 7 and may be negative; the
// damping factor before it has no unit and starts at 0.
const SourceParamEntry kParams_SIN[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"td", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"df", Real, 15, 0, L"0.0", 1, L"[0,INF)", 0, L"Damping factor"},
    {L"ph", Real, 7, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Phase of modulation"},
    {L"off", Real, 9, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Offset of modulation signal"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The PULSE records without width and duty, so the offset follows the fall time directly, at index
// 6 instead of 8. Both edge times default to 0 and 0 lies within their range, so an ideal square
// wave needs no entry for them.
const SourceParamEntry kParams_SQUARE[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"td", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"tr", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Rise time"},
    {L"tf", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Fall time"},
    {L"off", Real, 9, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Offset of modulation signal"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The place that holds the fall time "tf" in SQUARE holds the ramp-down time "trr" here. The names
// "tr" and "trr" are kept apart because EqualsNoCase demands that text and name end together, so
// neither finds the other's record.
const SourceParamEntry kParams_TRI[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"td", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"tr", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Rise time"},
    {L"trr", Real, 6, 0, L"0.0", 1, L"[0,INF)", 0, L"Ramp-down time"},
    {L"off", Real, 9, 0, L"0.0", 1, L"(-INF,INF)", 0, L"Offset of modulation signal"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The default amplitude of 1.0 equals the default reference level, which is the level for 100
// percent AM; at an amplitude of 0.5 the ratio to that level is one half. There is no delay, phase
// or offset record, unlike in SIN.
const SourceParamEntry kParams_AMSIN[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// The file name is required but defaults to an empty text, and IsAllowed accepts any text for it,
// an empty one included, since that check does not look at the required column. The sample rate is
// kept as a frequency: 1.0e+6 stands for one sample in each microsecond.
const SourceParamEntry kParams_AMWAVE[] = {
    {L"file", FileName, 15, 1, L"", 1, L"", 0, L"External file name"},
    {L"sr", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Sample rate"},
    {L"ref", Real, 9, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Voltage level for 100 percent AM"},
    {L"type", Choice, 15, 0, L"DSB", 1, L"AM DSB LSSB USSB", 0, L"Type of amplitude modulation"},
    kEnd,
};

// In place of the reference level and the type of the AM models there is a sensitivity, a plain
// number that may be negative and so can reverse the direction of the modulation. The amplitude is
// a voltage and sets the voltage flag.
const SourceParamEntry kParams_FMSIN[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"sens", Real, 15, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Modulation sensitivity"},
    kEnd,
};

// Of the waveform-file models, AMWAVE has the voltage flag through its reference level, but this
// one has no voltage record, so the flag stays false. The waveform itself comes from the file and
// has no amplitude record here.
const SourceParamEntry kParams_FMWAVE[] = {
    {L"file", FileName, 15, 1, L"", 1, L"", 0, L"External file name"},
    {L"sr", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Sample rate"},
    {L"sens", Real, 15, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Modulation sensitivity"},
    kEnd,
};

// The same three records as FMSIN. Whether the sensitivity acts on frequency or on phase is told
// by the model's keyword, so a sensitivity copied from one model to the other keeps its number and
// changes its meaning.
const SourceParamEntry kParams_PMSIN[] = {
    {L"amp", Real, 9, 1, L"1.0", 1, L"[0,INF)", 0, L"Amplitude of modulation"},
    {L"fmod", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Frequency of modulation"},
    {L"sens", Real, 15, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Modulation sensitivity"},
    kEnd,
};

// The same three records as FMWAVE, with the same difference in the meaning of "sens". The default
// sample rate of 1.0e+6 has a tolerance of 1 in Equals, so a rate worth 1000000.5 still counts as
// the default.
const SourceParamEntry kParams_PMWAVE[] = {
    {L"file", FileName, 15, 1, L"", 1, L"", 0, L"External file name"},
    {L"sr", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Sample rate"},
    {L"sens", Real, 15, 0, L"1.0", 1, L"(-INF,INF)", 0, L"Modulation sensitivity"},
    kEnd,
};

// Combines the file and sample rate of the waveform models with the six channel records of the
// digital modulations, whose defaults are the same. Bit rate, channel scales and filter records
// are absent, so a lookup of "br" or "lpf" gives null for this model.
const SourceParamEntry kParams_UMOD[] = {
    {L"file", FileName, 15, 1, L"", 1, L"", 0, L"External file name"},
    {L"sr", Real, 0, 1, L"1.0e+6", 1, L"[0,INF)", 0, L"Sample rate"},
    {L"bw1/bw", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"One sided bandwidth of the main channel"},
    {L"bw2", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P2IB"},
    {L"bw3", Real, 0, 0, L"590000.0", 1, L"[0,INF)", 0, L"one sided bandwidth of main channel in P3IB"},
    {L"fs1/fs", Real, 0, 0, L"740000.0", 1, L"[0,INF)", 0, L"Start baseband frequency of the adjacent channel"},
    {L"fs2", Real, 0, 0, L"1990000.0", 1, L"[0,INF)", 0, L"start baseband frequency of second adjacent channel"},
    {L"fs3", Real, 0, 0, L"3240000.0", 1, L"[0,INF)", 0, L"start baseband frequency of third adjacent channel"},
    kEnd,
};

// The digit in a name is one less than the harmonic: "r0" and "x0" belong to the 1st and "r9" and
// "x9" to the 10th. Harmonic n from 1 to 10 has its resistance at index 3 + 2(n - 1) and its
// reactance right after it, so the 3rd is at 7 and 8. "rr" and "xr" serve the harmonics beyond
// these.
const SourceParamEntry kParams_IDEAL[] = {
    {L"rdef", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Default resistance of the tuner"},
    {L"xdef", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Default reactance of the tuner"},
    {L"rdc", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at DC"},
    {L"r0", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 1st harmonic"},
    {L"x0", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 1st harmonic"},
    {L"r1", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 2nd harmonic"},
    {L"x1", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 2nd harmonic"},
    {L"r2", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 3rd harmonic"},
    {L"x2", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 3rd harmonic"},
    {L"r3", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 4th harmonic"},
    {L"x3", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 4th harmonic"},
    {L"r4", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 5th harmonic"},
    {L"x4", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 5th harmonic"},
    {L"r5", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 6th harmonic"},
    {L"x5", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 6th harmonic"},
    {L"r6", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 7th harmonic"},
    {L"x6", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 7th harmonic"},
    {L"r7", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 8th harmonic"},
    {L"x7", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 8th harmonic"},
    {L"r8", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 9th harmonic"},
    {L"x8", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 9th harmonic"},
    {L"r9", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the 10th harmonic"},
    {L"x9", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the 10th harmonic"},
    {L"rr", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the remaining harmonics"},
    {L"xr", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the remaining harmonics"},
    kEnd,
};

// The same 25 places as in IDEAL, with magnitude and angle of a reflection coefficient for
// resistance and reactance, except at DC and for the remaining harmonics. The magnitude range is
// closed at both ends, so 0, a matched load, and 1, full reflection, are both allowed, and 1.1 is
// refused. The default magnitude is 0, so the default angle has no effect.
const SourceParamEntry kParams_IDEALA[] = {
    {L"pdef", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Default magnitude of the reflection coefficient"},
    {L"adef", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Default angle of the reflection coefficient"},
    {L"rdc", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at DC"},
    {L"p0", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 1st harmonic"},
    {L"a0", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 1st harmonic"},
    {L"p1", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 2nd harmonic"},
    {L"a1", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 2nd harmonic"},
    {L"p2", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 3rd harmonic"},
    {L"a2", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 3rd harmonic"},
    {L"p3", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 4th harmonic"},
    {L"a3", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 4th harmonic"},
    {L"p4", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 5th harmonic"},
    {L"a4", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 5th harmonic"},
    {L"p5", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 6th harmonic"},
    {L"a5", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 6th harmonic"},
    {L"p6", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 7th harmonic"},
    {L"a6", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 7th harmonic"},
    {L"p7", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 8th harmonic"},
    {L"a7", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 8th harmonic"},
    {L"p8", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 9th harmonic"},
    {L"a8", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 9th harmonic"},
    {L"p9", Real, 15, 0, L"0.0", 0, L"[0,1]", 0, L"Magnitude of the reflection coefficient at the 10th harmonic"},
    {L"a9", Real, 7, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Angle of the reflection coefficient at the 10th harmonic"},
    {L"rr", Real, 1, 0, L"50.0", 0, L"[0,INF)", 0, L"Resistance at the remaining harmonics"},
    {L"xr", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance at the remaining harmonics"},
    kEnd,
};

// The three resistances must be above 0, since their ranges are open there, while the reactances
// may have either sign. The four lengths run along the tuner as section, slug, section, slug, each
// 25 mm by default and so 100 mm together. The mixed spelling of "l1" and "L3" does not matter to
// FindParam, which ignores case.
const SourceParamEntry kParams_DBSLUG[] = {
    {L"rzs", Real, 1, 0, L"10.0", 0, L"(0,INF)", 0, L"Resistance of the slug"},
    {L"izs", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance of the slug"},
    {L"rz0", Real, 1, 0, L"50.0", 0, L"(0,INF)", 0, L"Resistance of the transmision line"},
    {L"iz0", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reactance of the transmision line"},
    {L"l1", Real, 5, 0, L"25.0e-3", 0, L"[0,INF)", 0, L"length of Section 1"},
    {L"l2", Real, 5, 0, L"25.0e-3", 0, L"[0,INF)", 0, L"length of Slug 1"},
    {L"L3", Real, 5, 0, L"25.0e-3", 0, L"[0,INF)", 0, L"length of Section 2"},
    {L"L4", Real, 5, 0, L"25.0e-3", 0, L"[0,INF)", 0, L"length of Slug 2"},
    {L"rzc", Real, 1, 0, L"50.0", 0, L"(0,INF)", 0, L"Reference resistance"},
    {L"izc", Real, 1, 0, L"0.0", 0, L"(-INF,INF)", 0, L"Reference reactance"},
    kEnd,
};

// The value is the name of a tuner and not a number, so GetSourceParamValueKind returns false for
// it. The record is required and yet its default is empty, and Equals takes only the empty text
// for that default. The model using it is of class "MH", unlike the three tuner kinds beside it.
const SourceParamEntry kParams_PTUNER[] = {
    {L"tuner", TunerName, 15, 1, L"", 1, L"", 0, L"Tuner name"},
    kEnd,
};

// The principal tone is a switch kept as a whole number: the range "[0,1]" is closed at both ends,
// so 0 and 1 pass and 2 is refused. Every record here is optional, the magnitude included, while
// the magnitude of VSIN is required.
const SourceParamEntry kParams_BNC_VSIN[] = {
    {L"v", Real, 9, 0, L"0.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency"},
    {L"principal_tone", Integer, 15, 0, L"0", 0, L"[0,1]", 0, L"1 to indicate principal carrier for system's frequency domain analysis, 0 otherwise"},
    kEnd,
};

// There is no harmonic number as in ISIN; the source is placed by its frequency, and a lookup of
// "hnum" gives null. The magnitude is the only current here and sets the current flag, as there is
// no DC offset in the list.
const SourceParamEntry kParams_BNC_ISIN[] = {
    {L"i", Real, 10, 0, L"0.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency"},
    {L"principal_tone", Integer, 15, 0, L"0", 0, L"[0,1]", 0, L"1 to indicate principal carrier for system's frequency domain analysis, 0 otherwise"},
    kEnd,
};

// Power is the only electrical amplitude, so both the voltage and the current flag stay false.
// That differs from PSIN, which has the voltage flag through its DC offset. The power may be
// negative, while the voltage and current magnitudes of the two sister models may not.
const SourceParamEntry kParams_BNC_PSIN[] = {
    {L"p", Real, 8, 0, L"0.", 1, L"(-INF,INF)", 0, L"Available power of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency"},
    {L"principal_tone", Integer, 15, 0, L"0", 0, L"[0,1]", 0, L"1 to indicate principal carrier for system's frequency domain analysis, 0 otherwise"},
    kEnd,
};

// The count of carriers is a whole number with the default text "0."; it is compared as a number,
// so a typed "0" is the default too. The spacing is a frequency: five carriers 1 MHz apart span 4
// MHz. The voltage per carrier may have either sign, while the source magnitude starts at 0.
const SourceParamEntry kParams_BNC_VSINMT[] = {
    {L"v", Real, 9, 0, L"0.", 1, L"[0,INF)", 0, L"Voltage magnitude of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency"},
    {L"ncarriers", Integer, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Number of carriers"},
    {L"cv", Real, 9, 0, L"0.", 0, L"(-INF,INF)", 0, L"Voltage per carrier"},
    {L"deltaf", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency separation between carriers"},
    kEnd,
};

// The six places match those of BNC_VSINMT, and only the first and fifth names differ: "i" and
// "ci" for "v" and "cv". The principal tone of the single-tone models is missing from the
// multitone lists, so a lookup of it gives null.
const SourceParamEntry kParams_BNC_ISINMT[] = {
    {L"i", Real, 10, 0, L"0.", 1, L"[0,INF)", 0, L"Current magnitude of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency"},
    {L"ncarriers", Integer, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Number of carriers"},
    {L"ci", Real, 10, 0, L"0.", 0, L"(-INF,INF)", 0, L"Current per carrier"},
    {L"deltaf", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency separation between carriers"},
    kEnd,
};

// The power per carrier "cp" has unit kind 8, like the power of the source, so neither of the
// descriptor's flags is set. Both powers may be negative. Like the count, the spacing has a
// default of 0 that Equals matches only exactly.
const SourceParamEntry kParams_BNC_PSINMT[] = {
    {L"p", Real, 8, 0, L"0.", 1, L"(-INF,INF)", 0, L"Available power of the source"},
    {L"phs", Real, 7, 0, L"0.", 0, L"(-INF,INF)", 0, L"Phase of the source"},
    {L"f", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency"},
    {L"ncarriers", Integer, 15, 0, L"0.", 0, L"[0,INF)", 0, L"Number of carriers"},
    {L"cp", Real, 8, 0, L"0.", 0, L"(-INF,INF)", 0, L"Power per carrier"},
    {L"deltaf", Real, 0, 0, L"0.", 0, L"[0,INF)", 0, L"Frequency separation between carriers"},
    kEnd,
};

// The bit period must be above 0, as its range is open there, while the edge times may be 0. The
// default period of 1.0e-9 means 1e9 bits in a second, and the default rise time of 1.0e-12 is a
// thousandth of it. The amplitude may be negative; the seed may not.
const SourceParamEntry kParams_VPRBS[] = {
    {L"v", Real, 9, 1, L"0.", 1, L"(-INF,INF)", 0, L"Voltage amplitude"},
    {L"period", Real, 6, 0, L"1.0e-9", 0, L"(0,INF)", 0, L"Bit period"},
    {L"trise", Real, 6, 0, L"1.0e-12", 0, L"[0,INF)", 0, L"Rise time"},
    {L"tfall", Real, 6, 0, L"0.0e-12", 0, L"[0,INF)", 0, L"Fall time"},
    {L"seed", Integer, 15, 0, L"0", 0, L"[0,INF)", 0, L"Random number generator seed"},
    kEnd,
};

// The amplitude is spelled "I" and a lookup of "i" finds it. Small defaults such as the period of
// 1.0e-9 are why the tolerance of Equals is relative: it is 1e-15 here, while a fixed 1e-6 would
// take any period below a microsecond for the default.
const SourceParamEntry kParams_IPRBS[] = {
    {L"I", Real, 10, 1, L"0.", 1, L"(-INF,INF)", 0, L"Current amplitude"},
    {L"period", Real, 6, 0, L"1.0e-9", 0, L"(0,INF)", 0, L"Bit period"},
    {L"trise", Real, 6, 0, L"1.0e-12", 0, L"[0,INF)", 0, L"Rise time"},
    {L"tfall", Real, 6, 0, L"1.0e-12", 0, L"[0,INF)", 0, L"Fall time"},
    {L"seed", Integer, 15, 0, L"0", 0, L"[0,INF)", 0, L"Random number generator seed"},
    kEnd,
};

// The name "r" is a time here, the point from which the signal repeats, and not a resistance as in
// biasv; the impedance is in "rz" and "iz". ParseRange drops the first character before it
// compares with "-INF", so "[-INF" gives the same number as "(-INF" and only marks the bound as
// closed.
const SourceParamEntry kParams_VSSIQ[] = {
    {L"List", IQPointList, 15, 0, L"", 0, L"", 0, L"List of Time and IQ data points"},
    {L"v", Real, 9, 1, L"1.", 1, L"(-INF,INF)", 0, L"Carrier amplitude, voltage-based"},
    {L"vo", Real, 9, 0, L"0.", 1, L"[-INF,INF)", 0, L"Carrier offset"},
    {L"fc", Real, 0, 0, L"1e9", 1, L"[0,INF)", 0, L"Carrier frequency"},
    {L"ts", Real, 6, 0, L"0", 1, L"[0,INF)", 0, L"Sampling time"},
    {L"dc", Real, 9, 0, L"0.", 1, L"(-INF,INF)", 0, L"Source value at DC"},
    {L"r", Real, 6, 0, L"0", 1, L"[0,INF)", 0, L"Repeat from time"},
    {L"td", Real, 6, 0, L"0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"rz", Real, 1, 0, L"50.", 1, L"[-INF,INF)", 0, L"Carrier impedance, real part"},
    {L"iz", Real, 1, 0, L"0.", 1, L"[-INF,INF)", 0, L"Carrier impedance, imaginary part"},
    {L"alpha", Real, 15, 0, L"0.", 1, L"[0,INF)", 0, L"Damping factor"},
    {L"theta", Real, 7, 0, L"0.", 1, L"(-INF,INF)", 0, L"Phase delay"},
    {L"tone", Real, 0, 0, L"0", 1, L"[0,INF)", 0, L"Source tone for HB analysis"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// The amplitude is a power named "va", not "v" as in VSSIQ, and the offset is a power too. The
// value at DC remains a voltage and is the one record that sets the voltage flag. The other places
// match VSSIQ, so a lookup by name works for both apart from the amplitude.
const SourceParamEntry kParams_PSSIQ[] = {
    {L"List", IQPointList, 15, 0, L"", 0, L"", 0, L"List of Time and IQ data points"},
    {L"va", Real, 8, 1, L"0", 1, L"[-INF,INF)", 0, L"Carrier amplitude, power-based"},
    {L"vo", Real, 8, 0, L"0.", 1, L"[-INF,INF)", 0, L"Carrier offset"},
    {L"fc", Real, 0, 0, L"1e9", 1, L"[0,INF)", 0, L"Carrier frequency"},
    {L"ts", Real, 6, 0, L"0", 1, L"[0,INF)", 0, L"Sampling time"},
    {L"dc", Real, 9, 0, L"0.", 1, L"(-INF,INF)", 0, L"Source value at DC"},
    {L"r", Real, 6, 0, L"0", 1, L"[0,INF)", 0, L"Repeat from time"},
    {L"td", Real, 6, 0, L"0", 1, L"[0,INF)", 0, L"Time delay"},
    {L"rz", Real, 1, 0, L"50.", 1, L"[-INF,INF)", 0, L"Carrier impedance, real part"},
    {L"iz", Real, 1, 0, L"0.", 1, L"[-INF,INF)", 0, L"Carrier impedance, imaginary part"},
    {L"alpha", Real, 15, 0, L"0.", 1, L"[0,INF)", 0, L"Damping factor"},
    {L"theta", Real, 7, 0, L"0.", 1, L"(-INF,INF)", 0, L"Phase delay"},
    {L"tone", Real, 0, 0, L"0", 1, L"[0,INF)", 0, L"Source tone for HB analysis"},
    {L"noise", NoiseDataName, 15, 0, L"", 0, L"", 0, L"Noise data"},
    kEnd,
};

// Group 1: bias sources.
const SourceModelDescriptor kGroup1[] = {
    {L"biasv", L"MH", 2, 2, L"Voltage bias source model", L"", L"", kParams_biasv},
    {L"biasi", L"MH", 2, 2, L"Current bias source model", L"", L"", kParams_biasi},
    SourceModelDescriptor(),
};

// Group 2: DC sources.
const SourceModelDescriptor kGroup2[] = {
    {L"vdc", L"MH", 2, 2, L"Independent DC voltage source", L"VSRC", L"", kParams_vdc},
    {L"idc", L"MH", 2, 2, L"Independent DC current source", L"ISRC", L"", kParams_idc},
    {L"vdc", L"SOURCE", 0, 0, L"Independent DC voltage source", L"", L"", kNoParams},
    {L"idc", L"SOURCE", 0, 0, L"Independent DC current source", L"", L"", kNoParams},
    {L"vsdc", L"MH", 2, 2, L"Independent DC voltage source", L"VSRC", L"", kParams_vsdc},
    {L"isdc", L"MH", 2, 2, L"Independent DC current source", L"ISRC", L"", kParams_isdc},
    SourceModelDescriptor(),
};

// Group 3: sinusoidal sources and the linear parts of independent sources.
const SourceModelDescriptor kGroup3[] = {
    {L"VSIN", L"MH", 2, 2, L"Independent sinusoidal Voltage source", L"VSRC", L"outhfile dotsource", kParams_VSIN},
    {L"SS_VSRC", L"MH", 2, 2, L"Linear part of independent voltage source", L"", L"", kNoParams},
    {L"ISIN", L"MH", 2, 2, L"Independent sinusoidal current source", L"ISRC", L"outhfile dotsource", kParams_ISIN},
    {L"SS_ISRC", L"MH", 2, 2, L"Linear part of independent current source", L"", L"", kNoParams},
    {L"PSIN", L"MH", 2, 2, L"Independent sinusoidal Power source", L"VSRC", kPortVOptions, kParams_PSIN},
    {L"VSSIN", L"MH", 2, 2, L"Independent sinusoidal Voltage source", L"VSRC", L"outhfile dotsource", kParams_VSSIN},
    {L"ISSIN", L"MH", 2, 2, L"Independent sinusoidal current source", L"ISRC", L"outhfile dotsource", kParams_ISSIN},
    {L"PSSIN", L"MH", 2, 2, L"Independent sinusoidal Power source", L"VSRC", kPortVOptions, kParams_PSSIN},
    SourceModelDescriptor(),
};

// Group 4: square-wave, triangle-wave and sawtooth-wave sources.
const SourceModelDescriptor kGroup4[] = {
    {L"vsq", L"MH", 2, 2, L"Independent square-wave voltage source", L"VSRC", L"outhfile", kParams_vsq},
    {L"isq", L"MH", 2, 2, L"Independent square-wave current source", L"ISRC", L"outhfile", kParams_isq},
    {L"vtri", L"MH", 2, 2, L"Independent triangle-wave voltage source", L"VSRC", L"outhfile", kParams_vtri},
    {L"itri", L"MH", 2, 2, L"Independent triangle-wave current source", L"ISRC", L"outhfile", kParams_itri},
    {L"vsaw", L"MH", 2, 2, L"Independent sawtooth-wave voltage source", L"VSRC", L"outhfile", kParams_vsaw},
    {L"isaw", L"MH", 2, 2, L"Independent sawtooth-wave current source", L"ISRC", L"outhfile", kParams_isaw},
    {L"vsq", L"SOURCE", 0, 0, L"Independent square-wave voltage source", L"", L"", kNoParams},
    {L"isq", L"SOURCE", 0, 0, L"Independent square-wave current source", L"", L"", kNoParams},
    {L"vtri", L"SOURCE", 0, 0, L"Independent triangle-wave voltage source", L"", L"", kNoParams},
    {L"itri", L"SOURCE", 0, 0, L"Independent triangle-wave current source", L"", L"", kNoParams},
    {L"vsaw", L"SOURCE", 0, 0, L"Independent sawtooth-wave voltage source", L"", L"", kNoParams},
    {L"isaw", L"SOURCE", 2, 2, L"Independent sawtooth-wave current source", L"", L"", kNoParams},
    SourceModelDescriptor(),
};

// Group 5: exponential, single-frequency FM, pulse and piece-wise linear sources.
const SourceModelDescriptor kGroup5[] = {
    {L"vexp", L"MH", 2, 2, L"Independent exponential voltage source", L"VSRC", L"outhfile", kParams_vexp},
    {L"iexp", L"MH", 2, 2, L"Independent exponential current source", L"ISRC", L"outhfile", kParams_iexp},
    {L"vsffm", L"MH", 2, 2, L"Independent single-frequency FM voltage source", L"VSRC", L"outhfile", kParams_vsffm},
    {L"isffm", L"MH", 2, 2, L"Independent single-frequency FM current source", L"ISRC", L"outhfile", kParams_isffm},
    {L"vpulse", L"MH", 2, 2, L"Independent pulse voltage source", L"VSRC", L"outhfile", kParams_vpulse},
    {L"ipulse", L"MH", 2, 2, L"Independent pulse current source", L"ISRC", L"outhfile", kParams_ipulse},
    {L"vpwl", L"MH", 2, 2, L"Independent piece-wise linear voltage source", L"VSRC", L"outhfile", kParams_vpwl},
    {L"ipwl", L"MH", 2, 2, L"Independent piece-wise linear current source", L"ISRC", L"outhfile", kParams_ipwl},
    {L"vexp", L"SOURCE", 0, 0, L"Independent exponential voltage source", L"", L"", kNoParams},
    {L"iexp", L"SOURCE", 0, 0, L"Independent exponential current source", L"", L"", kNoParams},
    {L"vsffm", L"SOURCE", 0, 0, L"Independent single-frequency FM voltage source", L"", L"", kNoParams},
    {L"isffm", L"SOURCE", 0, 0, L"Independent single-frequency FM current source", L"", L"", kNoParams},
    {L"vpulse", L"SOURCE", 0, 0, L"Independent pulse voltage source", L"", L"", kNoParams},
    {L"ipulse", L"SOURCE", 0, 0, L"Independent pulse current source", L"", L"", kNoParams},
    {L"vpwl", L"SOURCE", 0, 0, L"Independent piece-wise linear voltage source", L"", L"", kNoParams},
    {L"ipwl", L"SOURCE", 0, 0, L"Independent piece-wise linear current source", L"", L"", kNoParams},
    {L"vspulse", L"MH", 2, 2, L"Independent pulse voltage source", L"VSRC", L"outhfile", kParams_vspulse},
    {L"ispulse", L"MH", 2, 2, L"Independent pulse current source", L"ISRC", L"outhfile", kParams_ispulse},
    {L"vspwl", L"MH", 2, 2, L"Independent piece-wise linear voltage source", L"VSRC", L"outhfile", kParams_vspwl},
    {L"ispwl", L"MH", 2, 2, L"Independent piece-wise linear current source", L"ISRC", L"outhfile", kParams_ispwl},
    SourceModelDescriptor(),
};

// Group 6: modulation sources.
const SourceModelDescriptor kGroup6[] = {
    {L"CDMA2000", L"MODULATE", 0, 0, L"CDMA-2000 Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"CDMA2000\"", kParams_CDMA2000},
    {L"DQPSK", L"MODULATE", 0, 0, L"DQPSK Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"DQPSK\"", kParams_DQPSK},
    {L"GFSK", L"MODULATE", 0, 0, L"GFSK Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"GFSK\"", kParams_GFSK},
    {L"GMSK", L"MODULATE", 0, 0, L"GMSK Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"GMSK\"", kParams_GMSK},
    {L"GSM", L"MODULATE", 0, 0, L"GSM Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"GSM\"", kParams_GSM},
    {L"GSMEDGE", L"MODULATE", 0, 0, L"GSMEDGE Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"GSMEDGE\"", kParams_GSMEDGE},
    {L"IS54", L"MODULATE", 0, 0, L"IS54 Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"IS54\"", kParams_IS54},
    {L"IS95", L"MODULATE", 0, 0, L"IS95 Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"IS95\"", kParams_IS95},
    {L"PSKM", L"MODULATE", 0, 0, L"PSKM Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"PSKM\"", kParams_PSKM},
    {L"QAM", L"MODULATE", 0, 0, L"QAM/QASK Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"QAM\"", kParams_QAM},
    {L"WCDMA", L"MODULATE", 0, 0, L"W-CDMA Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"WCDMA\"", kParams_WCDMA},
    {L"EXP", L"MODULATE", 0, 0, L"EXPONENTIAL Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"EXP\"", kParams_EXP},
    {L"PULSE", L"MODULATE", 0, 0, L"PULSE Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"PULSE\"", kParams_PULSE},
    {L"SAW", L"MODULATE", 0, 0, L"SAWTOOTH Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"SAW\"", kParams_SAW},
    {L"SIN", L"MODULATE", 0, 0, L"SINUSOIDAL Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"SIN\"", kParams_SIN},
    {L"SQUARE", L"MODULATE", 0, 0, L"SQUARE Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"SQUARE\"", kParams_SQUARE},
    {L"TRI", L"MODULATE", 0, 0, L"TRIANGLE Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"TRI\"", kParams_TRI},
    {L"AMSIN", L"MODULATE", 0, 0, L"SINUSOIDAL Amplitude Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"AMSIN\"", kParams_AMSIN},
    {L"AMWAVE", L"MODULATE", 0, 0, L"Waveform Input Amplitude Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"AMWAVE\"", kParams_AMWAVE},
    {L"FMSIN", L"MODULATE", 0, 0, L"SINUSOIDAL Frequency Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"FMSIN\"", kParams_FMSIN},
    {L"FMWAVE", L"MODULATE", 0, 0, L"Waveform Input Frequency Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"FMWAVE\"", kParams_FMWAVE},
    {L"PMSIN", L"MODULATE", 0, 0, L"SINUSOIDAL Phase Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"PMSIN\"", kParams_PMSIN},
    {L"PMWAVE", L"MODULATE", 0, 0, L"Waveform Input Phase Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"PMWAVE\"", kParams_PMWAVE},
    {L"UMOD", L"MODULATE", 0, 0, L"USER-DEFINED WAVEFORM Modulation Source", L"VSRC", L"outhfile ModelKeyword= \"UMOD\"", kParams_UMOD},
    SourceModelDescriptor(),
};

// Group 7: load-pull tuners.
const SourceModelDescriptor kGroup7[] = {
    {L"IDEAL", L"TUNER", 0, 0, L"Ideal tuner for load pull simulation by specifying r and x", L"", L"", kParams_IDEAL},
    {L"IDEALA", L"TUNER", 0, 0, L"Ideal tuner for load pull simulation by specifying rho and angle", L"", L"", kParams_IDEALA},
    {L"DBSLUG", L"TUNER", 0, 0, L"double slug tuner for load pull simulation", L"", L"", kParams_DBSLUG},
    {L"PTUNER", L"MH", 2, 2, L"One port tuner for loadpull simulation", L"", L"", kParams_PTUNER},
    SourceModelDescriptor(),
};

// Group 8: sinusoidal and multitone sources for system frequency-domain analysis.
const SourceModelDescriptor kGroup8[] = {
    {L"BNC_VSIN", L"MH", 2, 2, L"Independent sinusoidal Voltage source", L"VSRC", L"outhfile dotsource", kParams_BNC_VSIN},
    {L"BNC_ISIN", L"MH", 2, 2, L"Independent sinusoidal current source", L"ISRC", L"outhfile dotsource", kParams_BNC_ISIN},
    {L"BNC_PSIN", L"MH", 2, 2, L"Independent sinusoidal Power source", L"VSRC", kPortVOptions, kParams_BNC_PSIN},
    {L"BNC_VSINMT", L"MH", 2, 2, L"Independent multitone sinusoidal Voltage source", L"VSRC", L"outhfile dotsource", kParams_BNC_VSINMT},
    {L"BNC_ISINMT", L"MH", 2, 2, L"Independent multitone sinusoidal current source", L"ISRC", L"outhfile dotsource", kParams_BNC_ISINMT},
    {L"BNC_PSINMT", L"MH", 2, 2, L"Independent multitone sinusoidal Power source", L"VSRC", kPortVOptions, kParams_BNC_PSINMT},
    SourceModelDescriptor(),
};

// Group 9: pseudo-random binary sources.
const SourceModelDescriptor kGroup9[] = {
    {L"VPRBS", L"MH", 2, 2, L"Independent psuedo-random binary voltage source", L"VSRC", L"outhfile dotsource", kParams_VPRBS},
    {L"IPRBS", L"MH", 2, 2, L"Independent psuedo-random binary current source", L"ISRC", L"outhfile dotsource", kParams_IPRBS},
    SourceModelDescriptor(),
};

// Group 10: IQ-modulated signal generators.
const SourceModelDescriptor kGroup10[] = {
    {L"VSSIQ", L"MH", 2, 2, L"IQ Modulated Voltage Signal Generator", L"VSRC", L"outhfile dotsource", kParams_VSSIQ},
    {L"PSSIQ", L"MH", 2, 2, L"IQ Modulated Voltage Signal Generator", L"VSRC", L"outhfile dotsource", kParams_PSSIQ},
    SourceModelDescriptor(),
};

// Like the groups after it, this is a view that owns nothing: it counts the descriptors up to the
// default-constructed one, here 2. An array without that end would be read past its last model.
const SourceModelCatalog kBiasSources(kGroup1);
// Counts 6 models. The two of class "SOURCE" are counted because they point to the lone ending
// record; a null pointer there would end the group early and hide vsdc and isdc behind them.
const SourceModelCatalog kDCSources(kGroup2);
// Counts 8 models. The two linear parts among them have a parameter count of 0, which is a valid
// model, unlike the -1 of an ending descriptor.
const SourceModelCatalog kSinusoidalSources(kGroup3);
// Counts 12 models, six keywords in two classes. FindModel compares the class first and exactly,
// so a request for vsq in class "MH" cannot return the empty "SOURCE" model.
const SourceModelCatalog kWaveSources(kGroup4);
// Counts 20 models. The last four lie after the "SOURCE" ones, so the models of class "MH" are not
// one unbroken run and a walk over them has to test each class.
const SourceModelCatalog kTransientSources(kGroup5);
// Counts 24 models, all of class "MODULATE". The default class of GetSourceParamValueKind is "MH",
// so a caller has to name this class to reach them.
const SourceModelCatalog kModulationSources(kGroup6);
// Counts 4 models in two classes: three of class "TUNER" and PTUNER of class "MH".
const SourceModelCatalog kTuners(kGroup7);
// Counts 6 models. Their keywords differ from the plain sinusoidal ones, so they do not compete
// with them in a lookup.
const SourceModelCatalog kSystemSources(kGroup8);
// Counts 2 models, one voltage and one current source.
const SourceModelCatalog kPRBSSources(kGroup9);
// Counts 2 models, both written with the voltage element "VSRC".
const SourceModelCatalog kIQSources(kGroup10);
// Its model pointer is null, and that pointer ends both loops of the catalogue's constructor. Its
// count is -1 and must not be added to the total.
const SourceModelCatalog kEndGroup;

// The order here is the order of the catalogue, with the first match winning in FindModel. The
// counts 2, 6, 8, 12, 20, 24, 4, 6, 2 and 2 make 86 models, so the modulations start at index 48.
// A new group goes before the ending one; anything after it is not read.
const SourceModelCatalog* const kGroups[] = {
    &kBiasSources, &kDCSources,  &kSinusoidalSources, &kWaveSources, &kTransientSources, &kModulationSources,
    &kTuners,      &kSystemSources, &kPRBSSources,    &kIQSources,   &kEndGroup,
};

}  // namespace

// This must stay below the groups: objects of one source file are initialised in the order of
// their definitions, and the constructor reads the groups' counts and arrays. It copies the
// descriptors into its own array, while the parameter records stay shared with the tables above.
// Static initialisers in other source files have no guarantee that it is already built when they
// run.
const SourceModelCatalog TheSourceModelCatalog(kGroups);
