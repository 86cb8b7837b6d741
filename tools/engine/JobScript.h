// The job script of the stand-in engine: a small text file, named to the engine by the
// host, whose steps a job runs in order (the engine does not simulate).
//
// One step per line; blanks separate words; "#" starts a comment; a word in double quotes
// may hold blanks and the escapes \" \\ \n \t \0 \xHH and \u{HEX}. Steps:
//   progress FRACTION [TEXT]            report progress
//   wait MILLISECONDS                   pause (a stop ends the pause)
//   message SEVERITY NUMBER [TEXT [ARGUMENT...]]
//                                       post a host message (severity warning, error, info or 0-2)
//   raw TEXT                            post a text unchanged, as a packed message
//   text SEVERITY NUMBER [TEXT [ARGUMENT...]]
//                                       ask the host for the message's text and log the reply
//   error CODE [flags=N] [VALUE...]     an engine error record turned into a host message;
//                                       values int:N short:N float:X double:X text:S, or plain
//                                       (a whole number is an int, another number a double,
//                                       anything else a text); flags default 8 (an error; 16
//                                       and up are fatal: the engine process ends)
//   result [little-endian]              write the results path as a result file described by the
//     analysis TYPE [NAME]              lines up to "end": analyses (NAME: the analysis id of the
//     sweep PARAMETER values V...       file's metadata), their sweeps (a grid of points, the first
//     sweep PARAMETER linear A B N      sweep varying fastest; N values from A to B) and their
//     voltage|current NAME real|complex FORM
//                                       quantities; FORM: values V... (one per point; complex:
//   end                                 re im pairs), constant V [IM], linear A B (A + B x, x the
//                                       first sweep's value), pole GAIN FP (GAIN / (1 + j x / FP);
//                                       its magnitude for a real quantity)
//     frequencies values V... | linear A B N
//     port NAME [OHMS]                  a network analysis: its frequencies and ports (reference
//     s|y ROW COLUMN FORM               impedance 50 ohms by default), the entries of S or of Y
//                                       (complex, x the frequency, values per frequency; absent
//                                       entries are 0; the other matrix follows from them); its
//                                       voltages and currents are transfer-function outputs over
//                                       the frequencies, the same from every port
//     tone FREQUENCY ORDER              a one-tone analysis: harmonics 0..ORDER at every point;
//     voltage|current NAME harmonic K real|complex FORM
//                                       the quantity's value at harmonic K (0 without it)
//     noise FMIN-FORM RN-FORM GOPT-FORM the noise parameters of a two-port network analysis
//                                       (forms as above, x the frequency; FMIN a noise factor
//                                       of at least 1, RN normalised to the port reference and
//                                       not negative, GOPT complex inside the unit circle)
//     noise-output NAME...              noise output devices of a network analysis (V(out), I(P1))
//     noise-component NAME TOPOLOGY     a component contributing noise (NAME as the file gives
//                                       it, "." between the levels of a hierarchical name)
//     noise-source NAME [at OUTPUT] [sideband K] FORM
//                                       a noise source of the last component: its contribution
//                                       (real, not negative; x the frequency, values per
//                                       frequency) at every noise output, or at the one named,
//                                       and (time-varying noise) at every sideband or at K's
//     oscillation F...                  an oscillator ("OSC") tone analysis: the oscillation
//     spectrum values V... | linear A B N
//     probe FORM                        frequencies found at every point, and the oscillator
//                                       probe current (complex, x the frequency, values per
//                                       frequency) over the frequencies of its spectrum
//     (a time-varying noise ("TV_NOISE") analysis: frequencies, tone, harmonic quantities of
//     its operating point, nested in every point, the noise contributions, and)
//     output-probe NAME | input-probe NAME
//                                       the output the noise is seen at, the input port
//     noise-figure|conversion-gain|output-noise OUTPUT FORM
//                                       NF, CG (real) and ONoise (complex) of the output probe
//                                       or a noise output (x the frequency, values per frequency)
//     noise-sidebands K...              the sidebands of the contributions: F + K times the tone
//   copy FILE                           copy a file to the results path
//   truncate BYTES                      cut the results file to its first BYTES bytes
//   damage OFFSET [BYTE]                overwrite one byte of the results file (default: inverted)
//   export DESIGN COMPONENT SWEEPKIND USESWEEPKIND ASSIGNMENTS FREQUENCIES [binary]
//                                       ask for a linked component's network data, log the reply
//   resolve DESIGN COMPONENT ASSIGNMENTS
//                                       ask to resolve a linked component's key, log the reply
//   cosim VALUE                         a co-simulation notification
//   done STATUS | crash | hang | freeze end the job: Done(STATUS); the process ends at once;
//                                       never call Done (calls are still answered); never call
//                                       Done and answer no call any more (the process stays)
//   after-stop done STATUS              once the job is stopped, call Done(STATUS) all the same
// A script without an end step ends with done 0.
#pragma once

#include "engine/EngineMessages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine_tool {

struct ResultQuantity {
    enum Form { kValues, kConstant, kLinear, kPole };
    std::string name;
    bool current = false;
    bool complex = false;
    int harmonic = 0; // the harmonic of the tone it is the value of (a tone analysis)
    Form form = kConstant;
    std::vector<double> numbers;
    int line = 0; // the script line that gives it
    // False for a quantity given as 'none': the file names it and holds no values of it, as a
    // damaged result does.
    bool written = true;
};

// An entry of a network analysis's S or Y matrix (rows and columns from 1), complex, over
// the frequencies.
struct ResultNetworkEntry {
    char matrix = 'S';
    int row = 1;
    int column = 1;
    ResultQuantity value;
};

struct ResultPort {
    std::string name;
    double ohms = 50; // its reference impedance, real
};

struct ResultSweep {
    std::string parameter;
    std::vector<double> values;
    int line = 0;
};

// One line of a contributing component's noise source: its contribution over the
// frequencies at one noise output (`output` empty: at every output).
struct ResultNoiseSource {
    std::string name;
    std::string output;
    bool oneSideband = false; // at sideband `sideband` only (time-varying noise), else at every one
    int sideband = 0;
    ResultQuantity value;
};

// A noise quantity of a time-varying noise analysis at one output: "NF", "CG" or "ONoise"
// (value.name), over the frequencies.
struct ResultNoiseQuantity {
    std::string output;
    ResultQuantity value;
};

// A component that contributes noise: its name as the result file gives it (a hierarchical
// name, "." between levels), its kind, and its noise sources' lines.
struct ResultNoiseComponent {
    std::string name;
    std::string topology;
    int line = 0;
    std::vector<ResultNoiseSource> sources;
};

struct ResultAnalysis {
    std::string type;
    std::string name;
    int line = 0; // the script line of its "analysis"
    std::vector<ResultSweep> sweeps;
    std::vector<ResultQuantity> quantities;
    // A network analysis: at every point, the network data over the frequencies (voltages and
    // currents are then the outputs of its transfer functions).
    std::vector<double> frequencies;
    std::vector<ResultPort> ports;
    std::vector<ResultNetworkEntry> entries;
    // A one-tone analysis: at every point, the quantities' values at the harmonics 0..order.
    double tone = 0;
    int order = -1;
    // An oscillator tone analysis: at every point, the oscillation frequencies found and the
    // probe current "I(Probe)" over the frequencies of its spectrum.
    std::vector<double> oscillation;
    std::vector<double> spectrum;
    // An envelope analysis ("ENVELOPE", with its tone) or a transient analysis ("TRAN"): at
    // every point, the envelope of every quantity's harmonics or its waveform over these
    // times, rising.
    std::vector<double> times;
    int timesLine = 0;
    bool hasProbe = false;
    ResultQuantity probe;
    int spectrumLine = 0;
    // The noise parameters of a two-port network analysis over its frequencies: the minimum
    // noise factor, the noise resistance normalised to the port reference and the optimum
    // source reflection.
    bool hasNoise = false;
    ResultQuantity fmin, rn, gopt;

    // The noise contributions of a network analysis: its noise output devices and the
    // components contributing to them, each with its noise sources.
    std::vector<std::string> noiseOutputs;
    int noiseOutputLine = 0;
    std::vector<ResultNoiseComponent> noiseComponents;

    // A time-varying noise analysis: its output and input probes, its noise quantities and
    // the sidebands of its contributions (harmonics of the tone; 0 alone when none is given).
    std::string outputProbe, inputProbe;
    int outputProbeLine = 0, inputProbeLine = 0;
    std::vector<ResultNoiseQuantity> noiseQuantities;
    std::vector<int> noiseSidebands;
    int noiseSidebandLine = 0;

    bool HasContributions() const { return !noiseOutputs.empty() || !noiseComponents.empty(); }
    // A time-varying noise analysis, or a periodic transfer-function analysis ("PXF"), which
    // the engine writes alike: an operating point of the tone at every point, then the
    // small-signal results over the frequencies.
    bool IsTVNoise() const { return type == "TV_NOISE" || type == "PXF"; }
    bool IsNetwork() const
    {
        return !IsTVNoise() && (!ports.empty() || !frequencies.empty() || !entries.empty());
    }
    bool IsTone() const { return order >= 0; }
    bool IsOscillator() const { return !oscillation.empty() || !spectrum.empty() || hasProbe; }
    bool IsEnvelope() const { return type == "ENVELOPE"; }
    bool IsTransient() const { return type == "TRAN"; }
};

struct ResultSpec {
    bool littleEndian = false;
    std::vector<ResultAnalysis> analyses;
};

// Points of an analysis: the product of its sweeps' lengths (1 without sweeps).
std::size_t PointCount(const ResultAnalysis& analysis);
// The value of a quantity at a point (im is 0 for a real quantity).
void QuantityValue(const ResultAnalysis& analysis, const ResultQuantity& quantity, std::size_t point, double& re,
                   double& im);
// The outputs a noise analysis's contributions are given at: a time-varying noise analysis's
// output probe (when it has one), then the noise outputs.
std::vector<std::string> NoiseOutputEntries(const ResultAnalysis& analysis);
// The sidebands of a time-varying noise analysis's contributions: those given, else 0 alone.
std::vector<int> NoiseSidebands(const ResultAnalysis& analysis);
// The value of a form at x, `index` choosing among listed values.
void FormValue(const ResultQuantity& quantity, double x, std::size_t index, double& re, double& im);

inline constexpr std::size_t kMaxResultPoints = 1u << 20;
inline constexpr std::size_t kMaxResultValues = 1u << 22; // values of one analysis
inline constexpr int kMaxHarmonic = 1000;
inline constexpr int kMaxPorts = 64;

struct ScriptStep {
    enum Kind {
        kProgress,
        kWait,
        kMessage,
        kRaw,
        kTextRequest,
        kError,
        kResult,
        kCopy,
        kTruncate,
        kDamage,
        kExport,
        kResolve,
        kCosim,
        kDone,
        kCrash,
        kHang,
        kFreeze,
    };
    Kind kind = kProgress;
    int line = 0;
    double fraction = 0;
    long long number = 0;  // milliseconds, severity, code, bytes, offset, value, status
    long long number2 = 0; // message number, byte value (-1: inverted), flags
    bool binary = false;
    std::vector<std::wstring> texts;
    std::vector<engine_messages::EngineArgument> arguments;
    std::shared_ptr<const ResultSpec> result;
};

struct JobScript {
    std::vector<ScriptStep> steps;
    bool doneAfterStop = false;
    long long statusAfterStop = 0;
};

inline constexpr std::size_t kMaxScriptBytes = 1u << 20;
inline constexpr std::size_t kMaxScriptSteps = 10000;

// Parses a script; false with "line N: problem" in error when it is malformed.
bool ParseJobScript(std::string_view text, JobScript& script, std::string& error);

// A step as one line of the engine's log.
std::string DescribeStep(const ScriptStep& step);

} // namespace engine_tool
