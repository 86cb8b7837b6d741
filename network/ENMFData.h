// Behavioural-model data in the extended neutral model format (ENMF): named blocks, each
// with a model type, parameter definitions and data sets of numeric rows. The data is
// built step by step, written in the stream form (what Pack gives) or the NMF file form,
// and read back from the stream form.
#pragma once

#include <iterator>
#include <memory>
#include <vector>

#include "network/NmfReader.h"
#include "platform/host/core/AString.h"
#include "platform/host/core/Streamio.h"

// Word tables; the objects store indexes into them.
inline constexpr int kEnmfModelTypeCount = 13;
inline constexpr int kEnmfFormatCount = 4;
inline constexpr int kEnmfUnitCount = 30;
inline constexpr int kEnmfMixerSpurs = 12;  // the model type that writes the mixer-spur lines
// "NMF", "ENMF", "S", ... "MIXERSPURS".
extern const wchar_t* const EnmfModelTypeWords[kEnmfModelTypeCount];
// " " (written and read as "REAL"), "RI", "MA", "DB": one real column, or complex values
// of two columns each.
extern const wchar_t* const EnmfFormatWords[kEnmfFormatCount];
// "dBm", "dBw", "Deg", ... "W", " ", " ".
extern const wchar_t* const EnmfUnitWords[kEnmfUnitCount];

// The index of a model-type word (case matters), -1 when absent.
int EnmfModelTypeIndex(const AString& word);
// 0 for "REAL", else the index of the format word (case matters), -1 when absent.
int EnmfFormatIndex(const AString& word);
// The first of the unit words 0 to 28 that the word matches, -1 when none.
int EnmfUnitIndex(const AString& word);
// False when the text ends with "No" (case matters), else true.
bool EnmfParseYesNo(const AString& text);
// The token at the cursor, the cursor moved past it; an empty token is passed over while
// tokens remain. At the end of the list: an empty token. (Tokens are texts or views.)
template <class Iterator>
auto NextNonEmptyToken(Iterator& cursor, Iterator end) -> typename std::iterator_traits<Iterator>::value_type
{
    using Token = typename std::iterator_traits<Iterator>::value_type;
    if (cursor == end)
        return Token();
    Token token = *cursor++;
    while (token.empty() && cursor != end)
        token = *cursor++;
    return token;
}

// One parameter definition of a block.
class CENMFVarDef {
public:
    CENMFVarDef(const AString& name, int unitIndex, bool interpolation)
        : m_name(name), m_unit(unitIndex), m_interpolation(interpolation) {}
    virtual ~CENMFVarDef() = default;

    const AString& GetName() const { return m_name; }
    int GetUnit() const { return m_unit; }
    bool GetInterpolation() const { return m_interpolation; }

    void WriteText(io::CAbstract_ostream& out) const;

private:
    AString m_name;
    int m_unit;  // -1: none
    bool m_interpolation;
};

// One column of a data set: a name, a number format and a unit.
class CENMFFormatSpec {
public:
    CENMFFormatSpec(const AString& name, int formatIndex, int unitIndex)
        : m_name(name), m_format(formatIndex), m_unit(unitIndex) {}
    virtual ~CENMFFormatSpec() = default;

    const AString& GetName() const { return m_name; }
    int GetFormat() const { return m_format; }
    int GetUnit() const { return m_unit; }

    void WriteText(io::CAbstract_ostream& out, bool nmfFile) const;

private:
    AString m_name;
    int m_format;
    int m_unit;  // -1: none
};

// One data set of a block: the values of the block's dependent parameters, the columns
// and the rows (the independent value first).
class CENMFDataSet : public io::CStreamio_block_object {
public:
    // The names are the block's own fields, which outlive the set.
    CENMFDataSet(const std::vector<AString>* dependentNames, const AString* independentName);
    ~CENMFDataSet() override;
    CENMFDataSet(const CENMFDataSet&) = delete;
    CENMFDataSet& operator=(const CENMFDataSet&) = delete;

    // A set reads and writes nothing by itself; its block's owner writes it as text.
    bool read(io::CAbstract_istream& in) override;
    bool write(io::CAbstract_ostream& out) override;
    AString GetItemName() const override;
    virtual std::vector<double> GetValues(int first, int second, int third);
    virtual std::vector<double> GetValues(const AString& name);

    void SetParameterValues(const std::vector<double>& values) { m_parameterValues = values; }
    void AddFormatSpec(const AString& name, int formatIndex, int unitIndex);
    void AddRow(double x, const std::vector<double>& values);
    void SetSpurInfo(int maxOrder, bool spurReference, bool singleSided);

    const std::vector<AString>& GetDependentNames() const { return *m_dependentNames; }
    const AString& GetIndependentName() const { return *m_independentName; }
    const std::vector<double>& GetParameterValues() const { return m_parameterValues; }
    const std::vector<std::unique_ptr<CENMFFormatSpec>>& GetColumns() const { return m_columns; }
    const std::vector<std::vector<double>>& GetRows() const { return m_rows; }
    bool IsMixerSpurs() const { return m_mixerSpurs; }
    int GetState() const { return m_state; }
    bool GetSpurReference() const { return m_spurReference; }
    bool GetSingleSided() const { return m_singleSided; }
    int GetMaxOrder() const { return m_maxOrder; }

    int WriteText(io::CAbstract_ostream& out, bool nmfFile) const;

private:
    const std::vector<AString>* m_dependentNames;
    std::vector<double> m_parameterValues;
    const AString* m_independentName;
    std::vector<std::unique_ptr<CENMFFormatSpec>> m_columns;
    std::vector<std::vector<double>> m_rows;
    bool m_mixerSpurs = false;
    int m_state = -1;  // 0 once a row was added
    bool m_spurReference = true;
    bool m_singleSided = true;
    int m_maxOrder = -1;
};

// One named block: a model type, parameter definitions and data sets.
class CENMFDataBlock : public io::CStreamio_block_object {
public:
    explicit CENMFDataBlock(const AString& name);
    ~CENMFDataBlock() override;
    CENMFDataBlock(const CENMFDataBlock&) = delete;
    CENMFDataBlock& operator=(const CENMFDataBlock&) = delete;

    // A block reads and writes nothing by itself; its owner writes it as text.
    bool read(io::CAbstract_istream& in) override;
    bool write(io::CAbstract_ostream& out) override;
    AString GetItemName() const override;

    void SetModelType(int index) { m_modelType = index; }
    void SetSpurInfo(int maxOrder, bool spurReference, bool singleSided);
    // Appends a definition; an independent one becomes the independent variable, the
    // name of any other is appended to the dependent names.
    CENMFVarDef* AddVarDef(const AString& name, int unitIndex, bool interpolation, bool independent);
    // The first definition of that name becomes the independent variable (none: it stays
    // as it was); the independent name becomes `name` and leaves the dependent names.
    void SetIndependentVar(const AString& name);
    // A new data set, appended; in a mixer-spur block it takes the block's spur settings.
    CENMFDataSet* NewDataSet();

    const AString& GetName() const { return m_name; }
    int GetModelType() const { return m_modelType; }
    const std::vector<std::unique_ptr<CENMFVarDef>>& GetVarDefs() const { return m_varDefs; }
    const std::vector<std::unique_ptr<CENMFDataSet>>& GetDataSets() const { return m_dataSets; }
    const CENMFVarDef* GetIndependentVarDef() const { return m_independent; }
    const std::vector<AString>& GetDependentNames() const { return m_dependentNames; }
    const AString& GetIndependentName() const { return m_independentName; }
    bool GetSpurReference() const { return m_spurReference; }
    bool GetSingleSided() const { return m_singleSided; }
    int GetMaxOrder() const { return m_maxOrder; }

    int WriteText(io::CAbstract_ostream& out, bool nmfFile) const;

private:
    int m_modelType = -1;
    std::vector<std::unique_ptr<CENMFVarDef>> m_varDefs;
    std::vector<std::unique_ptr<CENMFDataSet>> m_dataSets;
    const CENMFVarDef* m_independent = nullptr;
    std::vector<AString> m_dependentNames;
    AString m_independentName;
    AString m_name;
    bool m_spurReference = true;
    bool m_singleSided = true;
    int m_maxOrder = -1;
};

// Behavioural-model data: the finished blocks and the block being built.
class CENMFData : public io::CStreamio_block_object {
public:
    CENMFData();
    ~CENMFData() override;
    CENMFData(const CENMFData&) = delete;
    CENMFData& operator=(const CENMFData&) = delete;

    // The stream form: read takes the rest of the stream as text (ReadText); write writes
    // the blocks as plain text, which Pack returns.
    bool read(io::CAbstract_istream& in) override;
    bool write(io::CAbstract_ostream& out) override;
    AString GetItemName() const override;

    // Builder steps; 0 is success. Steps that need a current block or data set change
    // nothing without one and answer 0.
    // Files the current block and opens a new one ("Block_<n>" for an empty name).
    int BeginBlock(const AString& name);
    int SetModelType(int index);
    int SetSpurInfo(int maxOrder, bool spurReference, bool singleSided);
    int AddVarDef(const AString& name, int unitIndex, bool interpolation, bool independent);
    // 1 when the data set cannot be made.
    int BeginDataSet();
    // The parameter values of the current data set, one per dependent name.
    int AddDataRow(const std::vector<double>& values);
    int AddFormatSpec(const AString& name, int formatIndex, int unitIndex);
    int AddDataPoint(double x, const std::vector<double>& values);
    int EndBlock();

    // Writes the NMF file form to the file; 0 when the file was written, 1 when not (`error`,
    // when given, then names the file and why: a file the command reads or a project keeps is
    // never written over, and a file that cannot be written is left as it was).
    int WriteNmfFile(const AString& path, std::string* error = nullptr);
    // Reads stream-form text, adding to what the object holds. 0 when every line was
    // handled, 1 when reading stopped (a step refused, a mixer-spur data set without a
    // maximum order, or an error while reading).
    int ReadText(const AString& text);

    // Compiling: the blocks written in the NMF file form are parsed into models (the round
    // trip runs in memory), and their decibel units converted to linear values.
    // Parses the NMF file at path into the model list (in memory whatever its size); 0 when
    // it gave models, 1 when not (a path of 260 or more bytes is not tried).
    int ReadNmfFile(const AString& path);
    // Converts one column of every network data set of the current model: type 1 dBm to
    // watts, 2 dBw (or a power ratio in dB) to a ratio, 3 an amplitude ratio in dB to a ratio,
    // 4 the root of the value over the row's first value, 5 the root of the value over the
    // set's divisor. 1 when it fails (no such set, a zero divisor), else 0.
    virtual int ConvertColumns(int column, int valuesPerRow, int type, const double* divisors);
    // Round trip when needed, then the model's dB units into linear values; 0 or 1.
    virtual int Compile();
    // Interpolates a table over x (mode 1 only): kind 10 one real value per abscissa, kinds 0
    // (MA), 1 (RI), 2 (DB), 3 (DBM) two; out2 takes the second value of a pair. Outputs stay
    // as they were for other kinds and modes or a table it cannot read.
    virtual void InterpolateAt(double x, int count, const double* xs, const double* values, int kind, int mode,
                               double* out1, double* out2, const AString& unused);
    // The parsed models (empty until compiled) and the model compiling works on: the first.
    const NmfModelList& GetModels() const { return m_models; }
    NmfModel* GetCurrentModel() const { return m_currentModel; }
    // The input powers in watts, one per network data set, found when compiling (empty when
    // the model has no "p1" or "pin" parameter in watts).
    const std::vector<double>& GetInputPowers() const { return m_inputPowers; }

    const std::vector<std::unique_ptr<CENMFDataBlock>>& GetBlocks() const { return m_blocks; }
    // The block being built (callers set its independent variable directly), or null.
    CENMFDataBlock* GetCurrentBlock() const { return m_currentBlock.get(); }
    CENMFDataSet* GetCurrentDataSet() const { return m_currentDataSet; }

private:
    int WriteBlocks(io::CAbstract_ostream& out, bool nmfFile) const;
    int ReadLines(const AString& text);
    bool RoundTrip();

    std::vector<std::unique_ptr<CENMFDataBlock>> m_blocks;
    std::unique_ptr<CENMFDataBlock> m_currentBlock;
    CENMFDataSet* m_currentDataSet = nullptr;
    NmfModelList m_models;
    NmfModel* m_currentModel = nullptr;  // one of m_models
    std::vector<double> m_inputPowers;
};

// Deletes the file (its name taken as UTF-8); 0 when it was deleted, -1 when not.
int DeleteFileByName(const AString& path);
