/*
 * Holds behavioural-model data as a list of blocks, each with variable definitions and data sets,
 * and turns it into text and back. One block and one data set are open at a time: BeginBlock and
 * BeginDataSet open them, the Add calls fill them, and EndBlock moves the block to the finished
 * list. Add calls without an open target drop their data and still answer 0, so the order of calls
 * matters. ReadLines drives these same builder calls from text. Writing goes down from blocks to
 * data sets to columns, in the object's own form or in the NMF file form.
 */
#include "network/ENMFData.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <string>

#include "platform/host/core/LongFileName.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/TokenData.h"
#include "platform/host/core/TokenFileStream.h"

// The position of a word is the index the rest of the code stores, so reordering the table changes
// the meaning of stored types.
const wchar_t* const EnmfModelTypeWords[kEnmfModelTypeCount] = {
    L"NMF", L"ENMF", L"S", L"Y", L"Z", L"POUT", L"POUTIH1", L"POUTIH2", L"IP3", L"NOISE", L"NF", L"PSAT", L"MIXERSPURS",
};

// Index 0 is the real format. Its blank entry is not written: FormatWord gives REAL for it, and
// EnmfFormatIndex takes REAL back to 0.
const wchar_t* const EnmfFormatWords[kEnmfFormatCount] = {L" ", L"RI", L"MA", L"DB"};

// Some words stand twice: m at 9 and 19, a blank at 28 and 29. Text cannot tell such units apart,
// and EnmfUnitIndex answers with the first match.
const wchar_t* const EnmfUnitWords[kEnmfUnitCount] = {
    L"dBm", L"dBw", L"Deg", L"Rad", L"Pct", L"Kel", L"Cel", L"Fah", L"/Oh", L"m",  L"/V",   L"/A",  L"dB", L"Hz", L"KHz",
    L"GHz", L"Oh",  L"F",   L"H",   L"m",   L"V",   L"A",   L"S",   L"In",  L"mil", L"/In", L"/mil", L"W", L" ",  L" ",
};

// An unknown word gives -1, a type for which ModelTypeWord has no word, so the block's own form is
// then written without a model type line.
int EnmfModelTypeIndex(const AString& word)
{
    for (int i = 0; i < kEnmfModelTypeCount; ++i)
        if (word == EnmfModelTypeWords[i])
            return i;
    return -1;
}

int EnmfFormatIndex(const AString& word)
{
    if (word == L"REAL")
        return 0;
    for (int i = 0; i < kEnmfFormatCount; ++i)
        if (word == EnmfFormatWords[i])
            return i;
    return -1;
}

int EnmfUnitIndex(const AString& word)
{
    // The search ends at the first blank entry, 28; index 29 is not given as an answer.
    for (int i = 0; i <= 28; ++i)
        if (word.Match(EnmfUnitWords[i]))
            return i;
    return -1;
}

// Gets the whole token, such as INTERPOLATION:No, hence the test of its ending. Whatever does not
// end in No counts as yes, an empty text too.
bool EnmfParseYesNo(const AString& text) { return !text.EndsWith(L"No"); }

namespace {

constexpr long kMaxSpurOrder = 1000;

// The word of an index, or null outside the table.
const wchar_t* ModelTypeWord(int index)
{
    return index >= 0 && index < kEnmfModelTypeCount ? EnmfModelTypeWords[index] : nullptr;
}

const wchar_t* UnitWord(int index) { return index >= 0 && index < kEnmfUnitCount ? EnmfUnitWords[index] : nullptr; }

// Formats outside the table are written as the real format.
bool IsComplexFormat(int index) { return index >= 1 && index < kEnmfFormatCount; }
const wchar_t* FormatWord(int index) { return IsComplexFormat(index) ? EnmfFormatWords[index] : L"REAL"; }

// Appends a number as printf's "%.<precision>g" would, right-aligned in `width` characters.
void AppendNumber(std::string& out, double v, int precision, size_t width = 0)
{
    char buf[64];
    // Unlike printf, to_chars ignores the locale, so the decimal point is a dot on every system.
    // The buffer has ample room for the 6 and 15 digits asked for here.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    const size_t n = static_cast<size_t>(r.ptr - buf);
    // Padding only, a longer number is not cut. Six digits fit 13 characters even at the extreme:
    // -1.23457e-100 fills them exactly.
    if (n < width)
        out.append(width - n, ' ');
    out.append(buf, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Definitions and columns

void CENMFVarDef::WriteText(io::CAbstract_ostream& out) const
{
    // ReadLines takes this line apart at blanks, tabs and equals signs and expects the name third,
    // then the unit if there is one, then the flag. Moving a field breaks reading.
    out << L"VAR\tPARAMETER\t= " << m_name;
    // -1 stands for no unit, and the field is left out; the reader knows this case by finding the
    // flag where the unit would be.
    if (m_unit != -1)
        out << L"  Unit:" << (UnitWord(m_unit) ? UnitWord(m_unit) : L"");
    out << L"  INTERPOLATION:" << (m_interpolation ? L"Yes" : L"No") << L"\n";
}

void CENMFFormatSpec::WriteText(io::CAbstract_ostream& out, bool nmfFile) const
{
    const wchar_t* unit = UnitWord(m_unit);
    // The object's own form is three plain words, name, format and unit, which ReadLines counts
    // off in threes from the header line.
    if (!nmfFile) {
        // A unit whose word is blank is written as no unit, so that the words of the
        // header line keep their places when the line is read.
        const bool blank = !unit || unit[0] == L' ';
        out << m_name << L" " << FormatWord(m_format) << L" " << (blank ? L"NoUnit" : unit);
        return;
    }
    // A complex column heads two numbers in each row, so it gets more tabs around it than a real
    // one.
    const bool complex = IsComplexFormat(m_format);
    out << (complex ? L"  \t" : L"  ");
    if (!unit) {
        out << m_name;
        if (complex)
            out << L"(" << FormatWord(m_format) << L")";
    } else if (!complex) {
        out << m_name << L"(" << L"Unit:" << unit << L")";
    } else if (m_name.Left(4).EqualsNoCase(L"AMPM")) {
        // A complex column whose name begins with AMPM, in either case, shows its unit alone, as
        // in AMPM(Deg), without the format word.
        out << m_name << L"(" << unit << L")";
    } else {
        out << m_name << L"(" << FormatWord(m_format) << L" " << L"Unit:" << unit << L")";
    }
    out << (complex ? L"\t\t\t\t\t" : L"\t\t");
}

// ---------------------------------------------------------------------------------------
// Data set

CENMFDataSet::CENMFDataSet(const std::vector<AString>* dependentNames, const AString* independentName)
    : m_dependentNames(dependentNames), m_independentName(independentName)
{
}

CENMFDataSet::~CENMFDataSet() = default;

// The stream calls of a data set do nothing and report success; its text is written by WriteText
// and read by CENMFData.
bool CENMFDataSet::read(io::CAbstract_istream&) { return true; }
bool CENMFDataSet::write(io::CAbstract_ostream&) { return true; }
AString CENMFDataSet::GetItemName() const { return L"ENMFDataDef"; }
std::vector<double> CENMFDataSet::GetValues(int, int, int) { return {}; }
std::vector<double> CENMFDataSet::GetValues(const AString&) { return {}; }

// The order of these calls is the order of the headings, and must be that of the values given to
// AddRow; nothing here compares their numbers.
void CENMFDataSet::AddFormatSpec(const AString& name, int formatIndex, int unitIndex)
{
    m_columns.push_back(std::make_unique<CENMFFormatSpec>(name, formatIndex, unitIndex));
}

// The independent value goes in front of the others, so x = 1 with values 2 and 3 is kept as the
// row 1, 2, 3. WriteText relies on this when it prints a row straight through.
void CENMFDataSet::AddRow(double x, const std::vector<double>& values)
{
    std::vector<double>& row = m_rows.emplace_back();
    row.reserve(values.size() + 1);
    row.push_back(x);
    row.insert(row.end(), values.begin(), values.end());
    m_state = 0;
}

// Besides storing the settings, this switches the set to the mixer-spur header for good; its
// column headings are then not written.
void CENMFDataSet::SetSpurInfo(int maxOrder, bool spurReference, bool singleSided)
{
    m_maxOrder = maxOrder;
    m_spurReference = spurReference;
    m_singleSided = singleSided;
    m_mixerSpurs = true;
}

int CENMFDataSet::WriteText(io::CAbstract_ostream& out, bool nmfFile) const
{
    out << L"\n";
    if (!m_parameterValues.empty()) {
        // One value per dependent name; a name without a value, or a value without a
        // name, has nothing to write.
        const std::vector<AString>& names = *m_dependentNames;
        for (size_t i = 0; i < names.size() && i < m_parameterValues.size(); ++i)
            out << L"VAR " << names[i] << L" = " << m_parameterValues[i] << L"\n";
    }
    out << L"\n" << L"BEGIN DATA\n";
    if (m_mixerSpurs) {
        // For an order of 3 the second line is a star followed by 0 1 2 3. On reading, neither
        // header line adds anything: the percent line is passed over for mixer spurs, and a word
        // such as *0 is no number.
        out << L"\t% " << L"MIXERSPURS  MAXORDER = " << m_maxOrder << L"\n" << L"\t*";
        for (int k = 0; k <= m_maxOrder; ++k)
            out << k << L"\t";
    } else if (!nmfFile) {
        out << L"\t% " << *m_independentName << L"\t";
        for (const auto& column : m_columns) {
            column->WriteText(out, false);
            out << L"\t";
        }
    } else {
        out << L"\t% " << *m_independentName << L"\t\t\t";
        for (const auto& column : m_columns)
            column->WriteText(out, true);
    }
    out << L"\n";

    std::string text;
    for (const std::vector<double>& row : m_rows) {
        text.clear();
        for (double v : row) {
            // The NMF form rounds to six digits in aligned fields; the object's own form keeps 15,
            // so 1.23456789 survives there and becomes 1.23457 in an NMF file.
            if (nmfFile) {
                text.push_back(' ');
                AppendNumber(text, v, 6, 13);
                text.push_back(' ');
            } else {
                text.append("\t ");
                AppendNumber(text, v, 15);
                text.push_back(' ');
            }
        }
        text.push_back('\n');
        out.PlainText(text);
    }
    out << L"END\n" << L"\n";
    return 0;
}

// ---------------------------------------------------------------------------------------
// Block

CENMFDataBlock::CENMFDataBlock(const AString& name) : m_name(name) {}

CENMFDataBlock::~CENMFDataBlock() = default;

bool CENMFDataBlock::read(io::CAbstract_istream&) { return true; }
bool CENMFDataBlock::write(io::CAbstract_ostream&) { return true; }
AString CENMFDataBlock::GetItemName() const { return L"ENMFDataDef"; }

// NewDataSet copies these values into each mixer-spur set it makes, so they must be set before the
// set is begun; sets made earlier keep their own.
void CENMFDataBlock::SetSpurInfo(int maxOrder, bool spurReference, bool singleSided)
{
    m_maxOrder = maxOrder;
    m_spurReference = spurReference;
    m_singleSided = singleSided;
}

// Dependent names are kept in the order of the calls, and the parameter values of a data set are
// matched to them by position. The returned pointer stays good while the list grows, since the
// list holds pointers and not the definitions themselves.
CENMFVarDef* CENMFDataBlock::AddVarDef(const AString& name, int unitIndex, bool interpolation, bool independent)
{
    CENMFVarDef* def = m_varDefs.emplace_back(std::make_unique<CENMFVarDef>(name, unitIndex, interpolation)).get();
    if (independent) {
        m_independent = def;
        m_independentName = name;
    } else {
        m_dependentNames.push_back(name);
    }
    return def;
}

// Makes a variable the independent one after the fact. ReadLines needs this: it adds each
// definition as dependent and learns from the header line which one is swept.
void CENMFDataBlock::SetIndependentVar(const AString& name)
{
    for (const auto& def : m_varDefs)
        if (def->GetName() == name) {
            m_independent = def.get();
            break;
        }
    // The name is taken over even when no definition carries it, because the header line of a data
    // set prints this name.
    m_independentName = name;
    // Without this the parameter values would pair with the wrong names: with Pin swept and names
    // Pin, Vd, a single value 5 belongs to Vd, not to Pin.
    std::erase(m_dependentNames, name);
}

CENMFDataSet* CENMFDataBlock::NewDataSet()
{
    // The set keeps pointers to two members of this block, so the block must outlive it and must
    // not change its address.
    CENMFDataSet* set =
        m_dataSets.emplace_back(std::make_unique<CENMFDataSet>(&m_dependentNames, &m_independentName)).get();
    // The model type is looked at only now, so it has to be set before the data set is begun.
    if (m_modelType == kEnmfMixerSpurs)
        set->SetSpurInfo(m_maxOrder, m_spurReference, m_singleSided);
    return set;
}

int CENMFDataBlock::WriteText(io::CAbstract_ostream& out, bool nmfFile) const
{
    out << L"\n" << L"* BLOCKID = " << m_name << L"\n" << L"\n" << L"BEGIN BLOCK\n";
    if (!nmfFile) {
        // An index outside the table has no word, and the line is left out. The NMF form names the
        // type for mixer spurs alone.
        if (const wchar_t* word = ModelTypeWord(m_modelType))
            out << L"VAR\tMODELTYPE = " << word << L"\n";
    } else if (m_modelType == kEnmfMixerSpurs) {
        out << L"VAR MODELTYPE = " << L"MIXERSPURS" << L"\n";
    }
    // Both forms carry these lines, since ReadLines refuses mixer-spur data when it has met no
    // valid order.
    if (m_modelType == kEnmfMixerSpurs) {
        out << L"VAR\tSPURINFO = " << (m_spurReference ? L"REF\n" : L"ABS\n");
        out << L"VAR\tMATRIXTYPE = " << (m_singleSided ? L"SINGLE_SIDED\n" : L"DOUBLE_SIDED\n");
        out << L"VAR\tMAXORDER = " << m_maxOrder << L"\n";
    }
    for (const auto& def : m_varDefs)
        def->WriteText(out);
    for (const auto& set : m_dataSets)
        if (const int r = set->WriteText(out, nmfFile); r != 0)
            return r;
    out << L"END BLOCK\n" << L"\n";
    return 0;
}

// ---------------------------------------------------------------------------------------
// The data object: builder

CENMFData::CENMFData() = default;
CENMFData::~CENMFData() = default;

AString CENMFData::GetItemName() const { return L"ENMFDataDef"; }

// Closes a block that is still open first, so nothing built so far is lost and the count used
// below includes it. With two finished blocks, an unnamed one is called Block_3.
int CENMFData::BeginBlock(const AString& name)
{
    if (m_currentBlock)
        EndBlock();
    const AString blockName = name.empty() ? AString::Format(L"Block_%d", static_cast<int>(m_blocks.size()) + 1) : name;
    m_currentBlock = std::make_unique<CENMFDataBlock>(blockName);
    m_currentDataSet = nullptr;
    return 0;
}

int CENMFData::SetModelType(int index)
{
    if (m_currentBlock)
        m_currentBlock->SetModelType(index);
    return 0;
}

int CENMFData::SetSpurInfo(int maxOrder, bool spurReference, bool singleSided)
{
    if (m_currentBlock)
        m_currentBlock->SetSpurInfo(maxOrder, spurReference, singleSided);
    return 0;
}

int CENMFData::AddVarDef(const AString& name, int unitIndex, bool interpolation, bool independent)
{
    if (m_currentBlock)
        m_currentBlock->AddVarDef(name, unitIndex, interpolation, independent);
    return 0;
}

int CENMFData::BeginDataSet()
{
    // Without an open block there is no open data set either, as EndBlock clears it, so the calls
    // that follow are dropped as well.
    if (!m_currentBlock)
        return 0;
    m_currentDataSet = m_currentBlock->NewDataSet();
    return m_currentDataSet ? 0 : 1;
}

// Stores the parameter values that hold for the whole data set, one per dependent name. The rows
// of the table come through AddDataPoint.
int CENMFData::AddDataRow(const std::vector<double>& values)
{
    if (m_currentDataSet)
        m_currentDataSet->SetParameterValues(values);
    return 0;
}

int CENMFData::AddFormatSpec(const AString& name, int formatIndex, int unitIndex)
{
    if (m_currentDataSet)
        m_currentDataSet->AddFormatSpec(name, formatIndex, unitIndex);
    return 0;
}

int CENMFData::AddDataPoint(double x, const std::vector<double>& values)
{
    if (m_currentDataSet)
        m_currentDataSet->AddRow(x, values);
    return 0;
}

int CENMFData::EndBlock()
{
    if (m_currentBlock) {
        // Only the pointer moves: the block keeps its address, which the name pointers in its data
        // sets depend on, and m_currentBlock becomes null, the sign that no block is open.
        m_blocks.push_back(std::move(m_currentBlock));
        // Otherwise later points would still go into a set of the finished block.
        m_currentDataSet = nullptr;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Writing

int CENMFData::WriteBlocks(io::CAbstract_ostream& out, bool nmfFile) const
{
    for (const auto& block : m_blocks)
        if (const int r = block->WriteText(out, nmfFile); r != 0)
            return r;
    // A block still being built is written too, after the finished ones: leaving it out
    // would lose its data without a word.
    if (m_currentBlock)
        return m_currentBlock->WriteText(out, nmfFile);
    return 0;
}

bool CENMFData::write(io::CAbstract_ostream& out)
{
    out.Format(false);
    return WriteBlocks(out, false) == 0;
}

// Writes the blocks, an open one included, in the NMF form. Gives 0 when the file was written and
// 1 otherwise; error may be null and is set only on failure.
int CENMFData::WriteNmfFile(const AString& path, std::string* error)
{
    const LongFileName file(path);
    // Asked before the stream is made, so a refused path is not opened at all. An empty answer
    // means no objection.
    if (const std::string refusal = outputfiles::Refusal(file.NativePath()); !refusal.empty()) {
        if (error) *error = refusal + "; nothing was written";
        return 1;
    }
    io::CToken_ostream out(file, io::CToken_ostream::kWriteText);
    out.Seek(io::CAbstract_stream_pos());
    out.Format(false);
    if (WriteBlocks(out, true) != 0) {
        // The stream goes unclosed: the file is left as it was.
        if (error) *error = file.NativePath() + ": the model data cannot be written as an NMF file";
        return 1;
    }
    // The write counts as done only when closing succeeds; until then a failure is still reported
    // as 1.
    if (out.Close()) return 0;
    if (error) *error = out.GetError();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Reading

bool CENMFData::read(io::CAbstract_istream& in)
{
    in.Format(false);
    AString text;
    in >> text;
    ReadText(text);
    return !in.fail();
}

int CENMFData::ReadText(const AString& text)
{
    try {
        return ReadLines(text);
    } catch (...) {
        // Out of memory or the like: what was built so far stays, and reading failed.
        return 1;
    }
}

namespace {

bool StartsWith(std::wstring_view token, std::wstring_view prefix) { return token.starts_with(prefix); }

bool StartsWithNoCase(std::wstring_view token, std::wstring_view prefix)
{
    if (token.size() < prefix.size())
        return false;
    // The size test above keeps token[i] within the token; a token shorter than the prefix cannot
    // match.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AString::FoldCase(token[i]) != AString::FoldCase(prefix[i]))
            return false;
    return true;
}

// The line's pieces between blanks, tabs and equals signs; empty pieces are dropped.
void SplitLine(std::wstring_view line, std::vector<std::wstring_view>& tokens)
{
    tokens.clear();
    size_t start = 0;
    // Runs one step past the last character so that the final piece is closed too. "VAR Vd = 5"
    // gives VAR, Vd and 5. The pieces are views into the line and hold only as long as its text.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == L' ' || line[i] == L'=' || line[i] == L'\t') {
            if (i > start)
                tokens.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
}

}  // namespace

// Goes through the text line by line and picks the action by the first two words. The order of the
// tests matters: lines such as VAR MAXORDER = 3 must meet their keyword before the general VAR
// test, which would take the 3 for a parameter value. Lines that fit nothing are skipped. New
// blocks are added to those already present, and a block without its end line stays open.
int CENMFData::ReadLines(const AString& text)
{
    // Settings kept from line to line and block to block.
    AString blockId;
    int modelType = -1;
    int maxOrder = -1;
    bool spurReference = true;
    bool singleSided = true;
    std::vector<double> parameterValues;

    const TokenData lines(text, L"\n");
    std::vector<std::wstring_view> tokens;
    std::vector<double> row;
    for (size_t li = 0; li < lines.GetCount(); ++li) {
        SplitLine(AString::TrimmedView(lines.GetView(li)), tokens);
        if (tokens.empty())
            continue;
        const size_t count = tokens.size();
        const std::wstring_view t0 = tokens[0];
        const std::wstring_view t1 = count > 1 ? tokens[1] : std::wstring_view();
        // Points behind the two keywords, or behind the only word of a short line. Each next()
        // moves it on by a word.
        auto cursor = tokens.cbegin() + static_cast<std::ptrdiff_t>(count > 1 ? 2 : 1);
        const auto end = tokens.cend();
        auto next = [&] { return AString(NextNonEmptyToken(cursor, end)); };

        // Matched without regard to case, unlike the other keywords. The name was given by an
        // earlier BLOCKID line, as that line stands before the block.
        if (t0.size() == 5 && StartsWithNoCase(t0, L"BEGIN") && StartsWithNoCase(t1, L"BLOCK")) {
            // A block's model type is its own: a block written without one (type -1)
            // after a mixer-spur block is no mixer-spur block.
            modelType = -1;
            if (BeginBlock(blockId) != 0)
                return 1;
        } else if (StartsWith(t1, L"MODELTYPE")) {
            if (count >= 3) {
                modelType = EnmfModelTypeIndex(next());
                if (m_currentBlock)
                    m_currentBlock->SetModelType(modelType);
            }
        } else if (StartsWith(t1, L"SPURINFO")) {
            if (count >= 3 && next() == L"ABS")
                spurReference = false;
        } else if (StartsWith(t1, L"MAXORDER")) {
            // An order beyond any mixer's is no order: its index line alone would be huge.
            long order = 0;
            // A word that is no number or lies outside -1 to 1000 leaves the order as it was.
            if (count >= 3 && next().IsNumber(order, 10) && order >= -1 && order <= kMaxSpurOrder)
                maxOrder = static_cast<int>(order);
        } else if (StartsWith(t1, L"MATRIXTYPE")) {
            if (count >= 3 && next().StartsWith(L"DOUBLE"))
                singleSided = false;
        } else if (StartsWith(t1, L"PARAMETER")) {
            // Four words are the least a definition has: VAR, PARAMETER, the name and the
            // interpolation flag.
            if (count >= 4) {
                const AString name = next();
                const AString unitToken = next();
                int unit = -1;
                AString flagToken;
                if (unitToken.StartsWith(L"INTERPOLATION:")) {
                    // A definition written without a unit: this is the flag.
                    flagToken = unitToken;
                } else {
                    // Drops the five characters of the prefix, so Unit:dBm is looked up as dBm.
                    unit = EnmfUnitIndex(unitToken.Mid(5));
                    flagToken = next();
                }
                // Added as dependent whatever it is; the header line of the data set later names
                // the independent one.
                if (AddVarDef(name, unit, EnmfParseYesNo(flagToken), false) != 0)
                    return 1;
            }
        } else if (t0[0] == L'%') {
            // Needs an open block, and is passed over for mixer spurs, whose percent line holds
            // the order and not column headings.
            if (count >= 2 && modelType != kEnmfMixerSpurs && m_currentBlock) {
                m_currentBlock->SetIndependentVar(AString(t1));
                // After the percent sign and the independent name come three words per column: 8
                // words make (8 - 2) / 3 = 2 columns. An incomplete group at the end is dropped.
                for (size_t triple = 0; triple < (count - 2) / 3; ++triple) {
                    // Separate statements keep the words in order. As arguments of one call, the
                    // three next() could run in any order.
                    const AString name = next();
                    const int format = EnmfFormatIndex(next());
                    const int unit = EnmfUnitIndex(next());
                    if (AddFormatSpec(name, format, unit) != 0)
                        return 1;
                }
            }
        } else if (StartsWith(t0, L"BEGIN") && StartsWith(t1, L"DATA")) {
            if (modelType == kEnmfMixerSpurs) {
                if (maxOrder == -1)
                    return 1;
                // Has to come before BeginDataSet, which copies the settings from the block into
                // the new set.
                SetSpurInfo(maxOrder, spurReference, singleSided);
            }
            // The values come from VAR lines standing before BEGIN DATA, in the order in which
            // they were read.
            if (BeginDataSet() != 0 || AddDataRow(parameterValues) != 0)
                return 1;
            // The next data set starts with an empty list and does not inherit these values.
            parameterValues.clear();
        } else if (StartsWith(t0, L"END") && StartsWith(t1, L"BLOCK")) {
            if (EndBlock() != 0)
                return 1;
        } else if (t0[0] == L'*' && StartsWith(t1, L"BLOCKID")) {
            blockId = next();
        } else if (StartsWith(t0, L"END") && t1.empty()) {
            // Values met inside the data set that ends here are dropped, so they do not pass to
            // the next one.
            parameterValues.clear();
        } else if (StartsWith(t0, L"VAR")) {
            double value = 0;
            // The name on the line is not compared with the definitions: the value counts by its
            // position. A value that is no number is left out.
            if (count >= 3 && AString::IsNumber(NextNonEmptyToken(cursor, end), value))
                parameterValues.push_back(value);
        } else {
            double x = 0;
            // A data row is known by its first word being a number; other text is passed over
            // without an error.
            if (!AString::IsNumber(t0, x))
                continue;
            row.clear();
            for (size_t i = 1; i < count; ++i) {
                double v = 0;
                // Words that are no numbers are left out and those behind them move up: 1 2 abc 3
                // becomes x = 1 with the values 2 and 3.
                if (AString::IsNumber(tokens[i], v))
                    row.push_back(v);
            }
            AddDataPoint(x, row);
        }
    }
    return 0;
}
