// Reader of model files in the neutral model format (NMF): standard N-port network and noise
// models, the special models (mixer spurs, noise figure, output power, intercept point,
// saturated power, noise) and the generic form that CENMFData writes. The result is one
// model record per block, with its parameters, column layout and data sets.
#pragma once

#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Model kinds.
inline constexpr int kNmfStandard = 0;
inline constexpr int kNmfMixerSpurs = 1;
inline constexpr int kNmfNoiseFigure = 100;
inline constexpr int kNmfPout = 101;
inline constexpr int kNmfIP3 = 102;
inline constexpr int kNmfPsat = 103;
inline constexpr int kNmfNoise = 104;
inline constexpr int kNmfGeneric = 500;

// Number formats: complex pairs MA, RI, DB, DBM, or one real number.
inline constexpr int kNmfFormatMA = 0;
inline constexpr int kNmfFormatRI = 1;
inline constexpr int kNmfFormatDB = 2;
inline constexpr int kNmfFormatDBM = 3;
inline constexpr int kNmfFormatReal = 10;

// Unit classes of the unit-suffix table (a few named; the table has 0 to 24).
inline constexpr int kNmfUnitDBm = 0;
inline constexpr int kNmfUnitDBw = 1;
inline constexpr int kNmfUnitKelvin = 5;
inline constexpr int kNmfUnitFahrenheit = 7;
inline constexpr int kNmfUnitDB = 12;
inline constexpr int kNmfUnitHertz = 13;
inline constexpr int kNmfUnitWatt = 25;  // given only by compiling
inline constexpr int kNmfUnitNone = 26;

// Network types of standard models.
inline constexpr int kNmfNetworkY = 2;
inline constexpr int kNmfNetworkS = 3;
inline constexpr int kNmfNetworkZ = 4;

// Storage modes: data in memory, or left in the file (only the offsets of the data sets kept).
inline constexpr int kNmfStoreMemory = 1;
inline constexpr int kNmfStoreFile = 2;
// Files up to this size are read into memory when the caller leaves the choice to the reader.
inline constexpr size_t kNmfMemoryLimitBytes = 480000;

// A number with an optional unit suffix ("1.5GHz", "10dbm"): the value is the written number
// times the suffix's scale.
struct NmfNumber {
    double value = 0;
    double scale = 1.0;
    int unitClass = kNmfUnitNone;
    bool endsInLetter = false;  // carried its own unit: not scaled again by a column's unit
};
// False when the token is no number-with-unit.
bool ParseNmfNumber(std::string_view token, NmfNumber& number);
// The unit class and scale of a unit word (compared ignoring case); false when it is none.
bool LookupNmfUnit(std::string_view word, int& unitClass, double& scale);

struct NmfParameter {
    std::string name;
    int unitClass = kNmfUnitNone;
    double scale = 1.0;
    bool interpolation = true;
    // Greatest and least values over the network (or generic) data sets and the noise sets.
    double maxNetwork = -1e300, minNetwork = 1e300;
    double maxNoise = -1e300, minNoise = 1e300;
};

struct NmfColumn {
    std::string name;
    int format = kNmfFormatReal;
    int unitClass = kNmfUnitNone;
    double scale = 1.0;
};

// One data set: its parameter values in the model's parameter order, and where its values
// are (index of the first value in the data store; in file mode, the file offset of its
// first row).
struct NmfDataSetRecord {
    std::vector<double> parameterValues;
    size_t first = 0;
    size_t count = 0;  // values of the set (memory mode)
    int rowWidth = 0;  // values per row; 0 when rows differ (mixer spurs)
    double reference = 0;  // reference resistance of the option line, 0 when none
};

struct NmfModel {
    std::string name;
    int kind = kNmfGeneric;
    int storageMode = kNmfStoreMemory;
    // Standard models.
    int ports = 2;
    int networkType = kNmfNetworkS;
    int format = kNmfFormatMA;
    int interpolation = 2;  // linear, the only kind
    std::vector<std::complex<double>> referenceImpedances;  // one per port, from the terminations
    // Mixer spurs.
    int maxOrder = 0;
    int matrixType = 0;  // 0 single-sided, 1 double-sided
    int numberFormat = kNmfFormatReal;  // real or DB
    int spurReference = 0;  // 0 REF, 1 ABS
    // Special and generic models: the dependent columns and the numeric columns of a row
    // (the independent value counted).
    int dependentColumns = 0;
    int numericColumns = 0;
    std::vector<NmfColumn> columns;
    // The parameters other than the independent variable, those that are not interpolatable
    // first; the independent variable (none for mixer spurs).
    std::vector<NmfParameter> parameters;
    bool hasIndependent = false;
    NmfParameter independent;
    std::vector<NmfDataSetRecord> networkSets;
    std::vector<NmfDataSetRecord> noiseSets;
    // Memory mode: the values of every set, each set followed by 1e300.
    std::vector<double> store;
    bool compiled = false;  // its dB units turned into linear values

    // Values per row of the network data: 2n^2 + 1 for a standard model, else the numeric
    // columns.
    int RowWidth() const { return kind == kNmfStandard ? 2 * ports * ports + 1 : numericColumns; }
};

using NmfModelList = std::vector<std::unique_ptr<NmfModel>>;

// Receives every message of a parse with its line number (or -1).
using NmfDiagnosticHook = std::function<void(int line, const std::string& message)>;

// Parses the file at path; storage mode 0 chooses memory for files up to 480000 bytes, else
// file mode. Empty when the file cannot be opened, a block fails or no block was read.
NmfModelList ParseNmfFile(const std::string& path, int storageMode, const NmfDiagnosticHook& hook = {});
// The same for text in memory; `name` takes the place of the file's path in model names.
NmfModelList ParseNmfText(std::string_view text, int storageMode, const NmfDiagnosticHook& hook = {},
                          const std::string& name = std::string());
