/*
 * Translates between the display names of network quantities and the kind, row and column they
 * stand for. One table ties a kind to its report category and its text resources; prefixes cut
 * from those texts drive parsing, and the format texts drive listing. In a parse the prefix picks
 * the kind, then the indexes are read either straight after it or inside parentheses, and whatever
 * follows goes through one option parser. Category and name listing look at the first data point
 * of the solution. The solution is borrowed: its pointer is kept but not deleted here.
 */
#include "network/NetworkDataQuantityParser.h"

#include <mutex>

#include "network/NetworkAssert.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalData.h"
#include "platform/host/design/ReportCategories.h"
#include "platform/host/design/UIResStrings.h"
#include "platform/host/values/Units.h"

namespace {

// One row per kind. The text of pattern is used for parsing, since its part before the parenthesis
// becomes the prefix; the text of format is used to build names. The two port-real rows use the
// same text for both.
struct KindInfo {
    int kind;
    // Not unique: the VSWR row shares 3 with S, so a search by category has to tell the two apart.
    int category;
    unsigned categoryName;  // 0: none
    unsigned pattern;
    unsigned format;
};

// In the order names are tried: a kind whose prefix starts another's comes after it.
const KindInfo kKinds[] = {
    {kNQ_TerminalS, 34, kUIStrTermSCategory, kUIStrTermSPattern, kUIStrTermSFormat},
    {kNQ_S, 3, kUIStrSCategory, kUIStrSPattern, kUIStrSFormat},
    {kNQ_TerminalY, 35, kUIStrTermYCategory, kUIStrTermYPattern, kUIStrTermYFormat},
    {kNQ_Y, 4, kUIStrYCategory, kUIStrYPattern, kUIStrYFormat},
    {kNQ_TerminalZ, 36, kUIStrTermZCategory, kUIStrTermZPattern, kUIStrTermZFormat},
    {kNQ_TerminalPortImpedance, 38, kUIStrTermZoCategory, kUIStrTermZoPattern, kUIStrTermZoFormat},
    {kNQ_PortImpedance, 27, kUIStrZoCategory, kUIStrZoPattern, kUIStrZoFormat},
    {kNQ_Z, 5, kUIStrZCategory, kUIStrZPattern, kUIStrZFormat},
    {kNQ_TerminalGamma, 37, kUIStrTermGammaCategory, kUIStrTermGammaPattern, kUIStrTermGammaFormat},
    {kNQ_Gamma, 26, kUIStrGammaCategory, kUIStrGammaPattern, kUIStrGammaFormat},
    {kNQ_VSWR, 3, 0, kUIStrVSWRPattern, kUIStrVSWRFormat},
    {kNQ_PMatrix, 14, kUIStrPMatrixCategory, kUIStrPMatrixPattern, kUIStrPMatrixFormat},
    {kNQ_PortReal1, 76, kUIStrPortReal1Category, kUIStrPortReal1Pattern, kUIStrPortReal1Pattern},
    {kNQ_PortReal2, 75, kUIStrPortReal2Category, kUIStrPortReal2Pattern, kUIStrPortReal2Pattern},
    {kNQ_TMatrix, 33, kUIStrTMatrixCategory, kUIStrTMatrixPattern, kUIStrTMatrixFormat},
};
// Taken from the table, so a new row enlarges the prefix array and the loops without further
// edits.
constexpr int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));

// The process-wide name tables: each kind's prefix, filled once.
struct NameTables {
    // Slot i belongs to kKinds[i]. It stays empty when the pattern text holds no opening
    // parenthesis, and the name parser passes over such a slot.
    AString prefix[kKindCount];
};

const NameTables& Tables()
{
    static NameTables tables;
    static std::once_flag filled;
    // Concurrent first callers wait here until one of them has filled the table; afterwards it is
    // only read. The texts are fetched once, so a later change of the resources does not reach the
    // prefixes.
    std::call_once(filled, [] {
        for (int i = 0; i < kKindCount; ++i) {
            std::vector<AString> parts;
            // The part before the parenthesis is the prefix: a text such as S(a,b) leaves S.
            if (GetUIResString(kKinds[i].pattern).Match(AString(L"*(*"), parts) && !parts.empty())
                tables.prefix[i] = parts[0];
        }
    });
    return tables;
}

// The result points into the static table, so it stays valid for the life of the process; an
// unknown kind gives null.
const KindInfo* InfoOf(int kind)
{
    for (const KindInfo& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// Both return paths refer to static storage, so callers may hold the reference. An unknown kind
// gives the empty text.
const AString& PrefixOf(int kind)
{
    static const AString none;
    for (int i = 0; i < kKindCount; ++i)
        if (kKinds[i].kind == kind)
            return Tables().prefix[i];
    return none;
}

// These kinds take one index, which then serves as both row and column. The terminal forms of port
// impedance and gamma are not among them and need two.
bool IsSingleIndexKind(int kind)
{
    return kind == kNQ_VSWR || kind == kNQ_PortImpedance || kind == kNQ_Gamma || kind == kNQ_PortReal1 ||
           kind == kNQ_PortReal2;
}

// A whole number of decimal digits (blanks around allowed); values past a billion stop
// counting (no index comes near them), so digit strings of any length are safe.
bool ParseCount(const AString& text, long& value)
{
    const AString t = text.Trimmed();
    // A blank text fails before value is written, so the caller's number is untouched in that
    // case.
    if (t.IsEmpty())
        return false;
    value = 0;
    for (wchar_t c : t) {
        if (c < L'0' || c > L'9')
            return false;
        if (value < 1000000000L)
            value = value * 10 + (c - L'0');
    }
    return true;
}

// An index k from 1 to n as the 0-based k − 1.
bool ParseIndex(const AString& text, int n, int& index)
{
    long k = 0;
    // The range test comes before the narrowing to int. With n = 4, "3" gives 2, while "0" and "5"
    // fail and leave index as it was.
    if (!ParseCount(text, k) || k < 1 || k > n)
        return false;
    index = static_cast<int>(k - 1);
    return true;
}

std::vector<AString> SplitKeep(const AString& text, const wchar_t* delimiters)
{
    std::vector<AString> pieces;
    // Empty pieces are kept so that a gap stays visible: "1,,2" gives three pieces, not two, and
    // "S(2,1)" split at the parentheses gives "S", "2,1" and an empty tail that ParseQuantity
    // counts on.
    text.TokenizeString(AString(delimiters), pieces, AString::kKeepEmptyTokens);
    return pieces;
}

// Category numbers whose names list per-port quantities.
bool IsPerPortCategory(int category)
{
    // No row of kKinds carries 44; ListQuantityNames gives it the VSWR format.
    return category == 26 || category == 27 || category == 44 || category == 75 || category == 76;
}

}  // namespace

NetworkDataQuantityParser::NetworkDataQuantityParser(CNetworkDataSolution* solution, bool terminalCategories)
    : m_Solution(solution), m_TerminalCategories(terminalCategories)
{
    Tables();
    auto* modal = dynamic_cast<CNetworkModalSolution*>(solution);
    // Terminal categories survive only for a modal solution with higher order modes whose object
    // type is not terminal. A null solution fails the cast, so the later calls through the
    // pointers are not reached.
    if (modal == nullptr || !modal->HasHigherOrderModes() ||
        solution->GetObjectType() == CNetworkDataSolution::kObjectTerminal)
        m_TerminalCategories = false;
    // Has to follow the decision on m_TerminalCategories, which the list depends on. Called from a
    // constructor, this runs this class's own version even if a derived class overrides it.
    BuildCategoryList(nullptr);
}

int NetworkDataQuantityParser::CategoryOfKind(int kind)
{
    const KindInfo* info = InfoOf(kind);
    return info != nullptr ? info->category : 0;
}

AString NetworkDataQuantityParser::CategoryName(int category)
{
    // Category 3 matches both the S and the VSWR row; the latter has no category name and is
    // skipped, so the answer is the S name.
    for (const KindInfo& k : kKinds)
        if (k.category == category && k.categoryName != 0)
            return GetUIResString(k.categoryName);
    return AString();
}

void NetworkDataQuantityParser::BuildCategoryList(void*)
{
    m_Categories.clear();
    if (m_Solution == nullptr || m_Solution->DataPointsBegin() == m_Solution->DataPointsEnd())
        return;
    // The first point stands for the whole solution: what it can supply decides which categories
    // are offered.
    CNetworkData* p = m_Solution->DataPointsBegin()->second;
    const auto* modal = dynamic_cast<CNetworkModalData*>(p);
    const auto* terminal = dynamic_cast<CNetworkTerminalData*>(p);
    const bool hasS = p->GetSMatrix(true) != nullptr;
    const bool hasZo = (modal != nullptr && const_cast<CNetworkModalData*>(modal)->GetPortImpedance() != nullptr) ||
                       (terminal != nullptr && terminal->GetPortImpedanceMatrix() != nullptr);
    const bool hasGamma = (modal != nullptr && modal->GetGamma() != nullptr) ||
                          (terminal != nullptr && terminal->GetGammaMatrix() != nullptr);
    // Puts a terminal category directly after its modal counterpart, so the order of the calls
    // below is the order of the list.
    auto add = [&](int category, int terminalCategory) {
        m_Categories.push_back(CategoryName(category));
        if (m_TerminalCategories)
            m_Categories.push_back(CategoryName(terminalCategory));
    };
    if (hasS)
        add(3, 34);
    // Y counts as available when the point returns one, or when S and the port impedances are both
    // there, because Y follows from those two. The same holds for Z below.
    if (p->GetYMatrix(false) != nullptr || (hasS && hasZo))
        add(4, 35);
    if (p->GetZMatrix(false) != nullptr || (hasS && hasZo))
        add(5, 36);
    if (hasGamma)
        add(26, 37);
    if (hasZo)
        add(27, 38);
}

void NetworkDataQuantityParser::GetCategories(void*, int selector, std::vector<AString>& out, void*)
{
    // Answers without looking at m_Categories, so S is offered here even if the solution has no
    // data points. Both branches append to out and leave its earlier content alone.
    if (selector == 5) {
        out.push_back(CategoryName(3));
        if (m_TerminalCategories)
            out.push_back(CategoryName(34));
        return;
    }
    out.insert(out.end(), m_Categories.begin(), m_Categories.end());
}

void NetworkDataQuantityParser::ListQuantityNames(const AString& category, const AString&, std::vector<AString>& out,
                                                  bool vswr)
{
    const int cat = rep::GetCategoryID(category);
    if (m_Solution == nullptr || m_Solution->DataPointsBegin() == m_Solution->DataPointsEnd())
        return;
    const CNetworkData* p = m_Solution->DataPointsBegin()->second;
    const int n = m_Solution->GetMatrixSize();
    // Decides which label of a matrix entry appears in the names: without higher order modes the
    // port name alone identifies it.
    const bool multi = dynamic_cast<CNetworkModalSolution*>(m_Solution) != nullptr && m_Solution->HasHigherOrderModes();
    auto entry = [&](int i) { return p->GetMatrixEntry(i); };
    // Categories whose quantities have a row and a column. The range 33 to 38 takes in the
    // terminal forms of gamma and port impedance, which are listed as full matrices.
    const bool matrix = cat == 3 || cat == 4 || cat == 5 || cat == 14 || (cat >= 33 && cat <= 38);
    if (matrix) {
        unsigned format = 0;
        // Leaving out the VSWR row matters for category 3: it comes later in the table and would
        // otherwise overwrite the S format.
        for (const KindInfo& k : kKinds)
            if (k.category == cat && k.kind != kNQ_VSWR)
                format = k.format;
        const AString pattern = format != 0 ? GetUIResString(format) : AString();
        if (format == 0)
            NETWORK_CHECK(false, "0");
        auto name = [&](int i, bool column) -> AString {
            const NetworkMatrixEntry* e = entry(i);
            if (e == nullptr)
                return AString();
            if (!multi)
                return e->PortName;
            // Category 33 mixes two labels: its rows use the parameter name and its columns the
            // modal entry name. The terminal categories use the parameter name for both.
            if (cat == 3 || cat == 4 || cat == 5 || cat == 14 || (cat == 33 && column))
                return e->ModalEntryName;
            return e->ParameterName;
        };
        // Names run row by row. For two entries with vswr set, category 3 gives S of 1,1 and 1,2,
        // VSWR of 1, then S of 2,1 and 2,2, VSWR of 2.
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                out.push_back(AString::Format(pattern.c_str(), name(r, false), name(c, true)));
            if (vswr && cat == 3)
                out.push_back(AString::Format(GetUIResString(kUIStrVSWRFormat).c_str(), name(r, false)));
        }
        return;
    }
    if (!IsPerPortCategory(cat))
        return;
    const unsigned format = cat == 26   ? kUIStrGammaFormat
                            : cat == 27 ? kUIStrZoFormat
                            : cat == 44 ? kUIStrVSWRFormat
                            : cat == 75 ? kUIStrPortReal2Pattern
                                        : kUIStrPortReal1Pattern;
    const AString pattern = GetUIResString(format);
    for (int i = 0; i < n; ++i) {
        const NetworkMatrixEntry* e = entry(i);
        // A missing entry drops its name here, whereas the matrix branch keeps the place and
        // leaves the label empty.
        if (e == nullptr)
            continue;
        // Categories 75 and 76 keep the port name even when the solution has higher order modes.
        const bool modalName = multi && (cat == 26 || cat == 27 || cat == 44);
        out.push_back(AString::Format(pattern.c_str(), modalName ? e->ModalEntryName : e->PortName));
    }
}

// The first table row whose prefix starts the name wins, without regard to case. On failure kind
// is left unset, so callers must test the result first.
bool NetworkDataQuantityParser::ParseQuantityKind(const AString& name, int& kind, bool& compact)
{
    const NameTables& tables = Tables();
    std::vector<AString> parts;
    int kept = 0;
    compact = false;
    // Remembers how much text stands before the parenthesis; comparing it with the prefix length
    // later shows whether indexes are wedged in between.
    if (name.Match(AString(L"*(*"), parts) && !parts.empty())
        kept = parts[0].Trimmed().GetLength();
    else
        compact = true;
    const bool paren = !compact;
    for (int i = 0; i < kKindCount; ++i) {
        const AString& prefix = tables.prefix[i];
        // An empty prefix followed by the wildcard would match any name, so such rows are passed
        // over.
        if (prefix.IsEmpty() || !name.MatchNoCase(prefix + AString(L"*")))
            continue;
        kind = kKinds[i].kind;
        // A parenthesis does not rule out the compact form. "S(2,1)" has one character before it,
        // equal to the prefix S, and is not compact; "S21(Zo=75)" has three against one, so its
        // indexes follow the prefix and the parentheses hold options.
        if (paren && prefix.GetLength() < kept)
            compact = true;
        return true;
    }
    return false;
}

bool NetworkDataQuantityParser::IsComplexQuantity(const AString& name)
{
    int kind = 0;
    bool compact = false;
    // A name of no known kind counts as complex.
    if (!ParseQuantityKind(name, kind, compact))
        return true;
    return kind != kNQ_VSWR && kind != kNQ_PortReal1 && kind != kNQ_PortReal2;
}

bool NetworkDataQuantityParser::GetQuantityCategory(const AString& name, AString& categoryName, int& categoryNumber)
{
    int kind = 0;
    bool compact = false;
    categoryNumber = 0;
    categoryName.Empty();
    if (!ParseQuantityKind(name, kind, compact))
        return false;
    categoryNumber = CategoryOfKind(kind);
    categoryName = CategoryName(categoryNumber);
    return true;
}

int NetworkDataQuantityParser::ResolveEntry(const AString& text) const
{
    const int n = m_Solution->GetMatrixSize();
    const std::vector<AString> parts = SplitKeep(text, L":");
    const std::vector<NetworkMatrixEntry*>& entries = m_Solution->GetMatrixEntries();
    if (parts.size() == 1) {
        int index = -1;
        long k = 0;
        // A number is taken as a 1-based position before any port name is tried, so a port called
        // "2" cannot be reached by that name. A number above n fails at once.
        if (ParseCount(parts[0], k) && k >= 1)
            return k <= n ? static_cast<int>(k - 1) : -1;
        for (const NetworkMatrixEntry* e : entries)
            if (e->PortName.EqualsNoCase(parts[0]))
                return static_cast<int>(e->MatrixIndex);
        return index;
    }
    // The form port:mode makes sense only with higher order modes; a text with more than one colon
    // is refused.
    if (parts.size() != 2 || !m_Solution->HasHigherOrderModes())
        return -1;
    const AString port = parts[0].Trimmed();
    const AString mode = parts[1].Trimmed();
    long number = 0;
    const bool numeric = ParseCount(mode, number);
    // Rebuilt from the trimmed halves, so "P1 : T1" is compared as "P1:T1".
    const AString joined = AString::Format(L"%s:%s", port, mode);
    for (const NetworkMatrixEntry* e : entries) {
        if (!e->PortName.EqualsNoCase(port))
            continue;
        // A mode made of digits is compared with the mode number only; other text is tried against
        // the mode and terminal names.
        if (numeric ? e->Mode == number
                    : (e->ModeName.EqualsNoCase(mode) || e->TerminalName.EqualsNoCase(mode) ||
                       e->TerminalEntryName.EqualsNoCase(mode) || e->TerminalEntryName.EqualsNoCase(joined)))
            return static_cast<int>(e->MatrixIndex) < n ? static_cast<int>(e->MatrixIndex) : -1;
    }
    return -1;
}

bool NetworkDataQuantityParser::ParseCompactIndexes(const AString& rest, int kind, int& row, int& col) const
{
    const int n = m_Solution->GetMatrixSize();
    if (kind == kNQ_PortReal1 || kind == kNQ_PortReal2)
        return false;
    const std::vector<AString> pair = SplitKeep(rest, L",");
    if (pair.size() == 2)
        return ParseIndex(pair[0], n, row) && ParseIndex(pair[1], n, col);
    // A lone index stands for the diagonal: "VSWR2" gives row 1 and column 1.
    if (IsSingleIndexKind(kind)) {
        if (!ParseIndex(rest, n, row))
            return false;
        col = row;
        return true;
    }
    long unused = 0;
    const AString digits = rest.Trimmed();
    // The number itself is not used; the call only makes sure that the text is all digits.
    if (!ParseCount(digits, unused) || digits.GetLength() < 2)
        return false;
    // An even run of digits is cut in the middle: "21" gives row 1 and column 0, "1012" is read as
    // 10 and 12 and gives 9 and 11.
    const int half = digits.GetLength() / 2;
    return ParseIndex(digits.Left(half), n, row) && ParseIndex(digits.Right(half), n, col);
}

bool NetworkDataQuantityParser::ParseOptions(const std::vector<AString>& flat, std::vector<ComplexValue>& impedances,
                                             std::vector<ComplexValue>& distances) const
{
    // Keys and values alternate in flat, so "Zo=75" arrives as "Zo", "75" and an odd count means a
    // broken pair. After a false result the two vectors may be partly filled.
    if (flat.size() % 2 != 0)
        return false;
    const int n = m_Solution->GetMatrixSize();
    const int ports = m_Solution->GetNumPorts();
    // Impedances are counted per matrix entry, distances per port, and the two sizes can differ.
    // Elements that no option names keep the zero set here.
    impedances.assign(static_cast<size_t>(n), ComplexValue(std::complex<double>(), Units::kOhm));
    distances.assign(static_cast<size_t>(ports), ComplexValue(std::complex<double>(), Units::kMeter));
    bool anyImpedance = false;
    bool anyDistance = false;
    for (size_t i = 0; i < flat.size(); i += 2) {
        const AString key = flat[i].Trimmed();
        const AString& text = flat[i + 1];
        int index = 0;
        if (key == AString(L"Zo")) {
            ComplexValue v(std::complex<double>(), Units::kOhm);
            if (!v.SetValueText(text))
                return false;
            // Options act in the order written: "Zo=75,Zo1=50" leaves entry 0 at 50, while
            // "Zo1=50,Zo=75" puts every entry at 75.
            for (ComplexValue& z : impedances)
                z = v;
            anyImpedance = true;
        } else if (key.Match(AString(L"Zo*"))) {
            // The index is checked first, and a failure stops the expression before the vector is
            // accessed with it.
            if (!ParseIndex(key.Mid(2), n, index) || !impedances[static_cast<size_t>(index)].SetValueText(text))
                return false;
            anyImpedance = true;
        } else if (key.Match(AString(L"D*"))) {
            ComplexValue v(std::complex<double>(), Units::kMeter);
            // A distance must be real, and its index is limited by the number of ports, not by the
            // matrix size.
            if (!ParseIndex(key.Mid(1), ports, index) || !v.SetValueText(text) || v.GetComplexValue().imag() != 0.0)
                return false;
            distances[static_cast<size_t>(index)] = v;
            anyDistance = true;
        } else {
            return false;
        }
    }
    // An empty vector tells the caller that no such option was given, which a vector of zeros
    // could not.
    if (!anyImpedance)
        impedances.clear();
    if (!anyDistance)
        distances.clear();
    return true;
}

bool NetworkDataQuantityParser::ParseParenthesised(const AString& piece, int kind, int& row, int& col,
                                                   std::vector<ComplexValue>& impedances,
                                                   std::vector<ComplexValue>& distances) const
{
    // Says how many leading pieces are indexes; the rest are options. For "1,1,Zo=75" and a
    // two-index kind, the first two pieces are resolved and "Zo", "75" go on to ParseOptions.
    const size_t indexes = IsSingleIndexKind(kind) ? 1 : 2;
    const std::vector<AString> pieces = SplitKeep(piece, L",");
    if (pieces.size() < indexes)
        return false;
    row = ResolveEntry(pieces[0].Trimmed());
    if (row < 0)
        return false;
    col = row;
    if (indexes == 2) {
        col = ResolveEntry(pieces[1].Trimmed());
        if (col < 0)
            return false;
    }
    std::vector<AString> flat;
    for (size_t i = indexes; i < pieces.size(); ++i)
        for (const AString& part : SplitKeep(pieces[i], L"="))
            flat.push_back(part.Trimmed());
    return ParseOptions(flat, impedances, distances);
}

bool NetworkDataQuantityParser::ParseQuantity(const AString& name, int& kind, int& row, int& col,
                                              std::vector<ComplexValue>& impedances,
                                              std::vector<ComplexValue>& distances)
{
    impedances.clear();
    distances.clear();
    // Only modal solutions, or classes derived from them, can be parsed against. The outputs were
    // cleared before, so no options of an earlier call survive this exit.
    if (m_Solution == nullptr || dynamic_cast<CNetworkModalSolution*>(m_Solution) == nullptr)
        return false;
    bool compact = false;
    if (!ParseQuantityKind(name, kind, compact))
        return false;
    const std::vector<AString> pieces = SplitKeep(name, L"()");
    if (pieces.empty())
        return false;
    const AString& prefix = PrefixOf(kind);
    if (compact) {
        // Everything between the prefix and the first parenthesis is index text: "S21(Zo=75)"
        // passes on "21".
        if (!ParseCompactIndexes(pieces[0].Mid(prefix.GetLength()), kind, row, col))
            return false;
        if (pieces.size() == 1)
            return true;
    }
    // Exactly one parenthesised part is accepted, with nothing but blanks behind it: "S(1,1)x"
    // fails on its third piece.
    if (pieces.size() != 3 || !pieces[2].Trimmed().IsEmpty())
        return false;
    if (!compact)
        return ParseParenthesised(pieces[1], kind, row, col, impedances, distances);
    // In the compact form the parentheses hold options alone, so commas and equal signs can be
    // split in one pass.
    std::vector<AString> flat = SplitKeep(pieces[1], L",=");
    for (AString& part : flat)
        part.Trim();
    return ParseOptions(flat, impedances, distances);
}
