/*
 * Turns a block file into a network solution and the solution into plain text. The exported C
 * function reads the file, picks one of three listings (one quantity, the quantity names or the
 * whole solution) and hands the finished text to a callback in one piece. The helpers append to
 * one string, so their call order is the order of the output. Special solution and point types are
 * found by dynamic_cast, and sections that do not apply to the type at hand are left out. Checks
 * raised while the whole solution is listed are held back, then raised again unless they report a
 * singular system.
 */
#include "network/NetworkListing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>

#include "network/ENMFListing.h"
#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkPostprocSetup.h"
#include "network/NetworkQuantityKind.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/SimValue.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

namespace {

constexpr const wchar_t* kSolutionBlockName = L"SolutionData";

// Writes up to 15 significant digits in the style of printf's %g: 1e9 gives 1000000000, 1e15 gives
// 1e+15. to_chars ignores the locale, so the decimal sign stays a point.
void AppendDouble(std::string& out, double v)
{
    if (v == 0.0)
        v = 0.0;  // no "-0"
    char buf[64];
    // A sign, 15 digits, a point, leading zeros and an exponent stay well below 64 characters, so
    // the conversion cannot run out of room. to_chars writes no terminating zero; r.ptr marks the
    // end of the text.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

void AppendComplex(std::string& out, const AComplex& c)
{
    out.append("(");
    AppendDouble(out, c.re);
    out.append(", ");
    AppendDouble(out, c.im);
    out.append(")");
}

// N is deduced from the table, so the bound follows when words are added. An index outside the
// table is printed as its number: with 3 words, 1 gives the second word and 7 gives "7".
template <size_t N>
std::string Word(const wchar_t* const (&table)[N], int index)
{
    if (index < 0 || static_cast<size_t>(index) >= N)
        return std::to_string(index);
    return AString(table[index]).UTF8();
}

// The matrix of the kind (1 S, 2 Y, 4 Z), derived when the point does not hold it.
void ListMatrix(std::string& out, const char* name, CNetworkData& point, int kind)
{
    // The getter runs before the singular question below, so the derivation has been tried by the
    // time its outcome is asked for. A kind other than 1 or 2 is treated as Z.
    const ComplexMatrix* m = kind == 1 ? point.GetSMatrix(true) : kind == 2 ? point.GetYMatrix(true)
                                                                             : point.GetZMatrix(true);
    out.append("  ").append(name);
    if (m == nullptr) {
        out.append(": not available\n");
        return;
    }
    // A non-null pointer alone does not prove usable entries: after a singular derivation only the
    // word is printed, not the values.
    if (point.IsDerivationSingular(kind)) {
        out.append(": singular\n");
        return;
    }
    out.append(":\n");
    for (int i = 0; i < m->Rows(); ++i) {
        out.append("   ");
        for (int j = 0; j < m->Cols(); ++j) {
            out.append(" ");
            AppendComplex(out, (*m)[i][j]);
        }
        out.append("\n");
    }
}

// The characteristic impedances of a field-solver point, one value per entry.
void ListCharImpedances(std::string& out, CNetworkData& point)
{
    // A point of another type prints nothing here, not even the "not available" lines.
    auto* krelt = dynamic_cast<CKreltModalData*>(&point);
    if (krelt == nullptr)
        return;
    for (auto [name, kind] : {std::pair{"Zpi", CKreltModalData::kZpi}, std::pair{"Zpv", CKreltModalData::kZpv},
                              std::pair{"Zvi", CKreltModalData::kZvi}}) {
        const ComplexVector* v = krelt->GetCharImpedance(kind);
        out.append("  ").append(name).append(":");
        if (v == nullptr)
            out.append(" not available");
        // The null test in the loop condition lets a missing vector fall through to the line end,
        // so each of the three names still gets its own line.
        for (int i = 0; v != nullptr && i < v->Size(); ++i) {
            out.append(" ");
            AppendComplex(out, (*v)[i]);
        }
        out.append("\n");
    }
}

// Prints a matrix the caller has already fetched; null becomes a "not available" line.
void ListRows(std::string& out, const char* name, const ComplexMatrix* m)
{
    out.append("  ").append(name);
    if (m == nullptr) {
        out.append(": not available\n");
        return;
    }
    out.append(":\n");
    for (int i = 0; i < m->Rows(); ++i) {
        out.append("   ");
        for (int j = 0; j < m->Cols(); ++j) {
            out.append(" ");
            AppendComplex(out, (*m)(i, j));
        }
        out.append("\n");
    }
}

// A terminal point: its reference-impedance matrix and, for a field-solver one, T and P.
void ListTerminalMatrices(std::string& out, CNetworkData& point)
{
    auto* terminal = dynamic_cast<CNetworkTerminalData*>(&point);
    if (terminal == nullptr)
        return;
    // The singular case is asked first, so the getter is not called for it and no entries are
    // printed.
    if (point.IsDerivationSingular(kNQ_PortImpedance))
        out.append("  PortImpedance: singular\n");
    else
        ListRows(out, "PortImpedance", terminal->GetPortImpedanceMatrix());
    if (auto* krelt = dynamic_cast<CKreltTerminalData*>(&point)) {
        ListRows(out, "T", krelt->GetTMatrix());
        ListRows(out, "P", krelt->GetPMatrix());
    }
}

// Each pair must be non-null. Positive terminal 0 and negative terminal 1 read as "D = terminal 0
// - terminal 1, C their mean", with the pair's own names in place of D and C.
void ListPairs(std::string& out, const std::vector<CKreltDifferentialPair*>& pairs)
{
    for (const CKreltDifferentialPair* p : pairs)
        out.append("  pair ").append(p->PortName.UTF8()).append(": ").append(p->DiffName.UTF8())
            .append(" = terminal ").append(std::to_string(p->PosTerminalIndex)).append(" - terminal ")
            .append(std::to_string(p->NegTerminalIndex)).append(", ").append(p->CommonName.UTF8())
            .append(" their mean\n");
}

// The interpolation basis of a field-solver sweep: band, output grid, ranges, sample order.
void ListBasis(std::string& out, const CKreltInterpolator& basis)
{
    out.append("basis: band ");
    AppendDouble(out, basis.GetLowSampleFreq());
    out.append(" to ");
    AppendDouble(out, basis.GetHighSampleFreq());
    out.append(", ").append(std::to_string(basis.GetNumSamples())).append(" output frequencies, tolerance ");
    AppendDouble(out, basis.GetErrorTolerance());
    out.append(", ").append(std::to_string(basis.GetBasisSize())).append(" of at most ");
    out.append(std::to_string(basis.GetMaxBasisSize())).append(" samples\n");
    for (int i = 0; i < basis.GetNumRanges(); ++i) {
        out.append("  range ").append(std::to_string(i)).append(": ");
        AppendDouble(out, basis.GetRangeLow(i));
        out.append(" to ");
        AppendDouble(out, basis.GetRangeHigh(i));
        out.append(", last sample ");
        AppendDouble(out, basis.GetRangeLast(i));
        // A range without a fit is listed with 0 samples.
        const AdaptiveInterp* fit = basis.GetRangeFit(i);
        out.append(", ").append(std::to_string(fit != nullptr ? fit->NumSampleFrequencies() : 0)).append(" samples\n");
    }
    out.append("sample order:");
    // Printed in the sequence the basis holds, not sorted by frequency.
    for (double f : basis.GetFreqSequence()) {
        out.append(" ");
        AppendDouble(out, f);
    }
    out.append("\n");
}

double Tolerance(double f) { return std::max(1e-9 * f, 1.0); }

// The "SolutionData" block: the top block or one directly inside it; null when neither.
const io::CBlock* SolutionBlock(const io::CBlock& root, io::CBlockPtr& holder)
{
    // The result is borrowed: it points into root or into the block kept by holder, so the caller
    // must keep both alive while using it. holder is filled only when the top block has another
    // name.
    if (root.Name() == AString(kSolutionBlockName))
        return &root;
    holder = root.FindBlock(AString(kSolutionBlockName));
    return holder.get();
}

// Gives one line per stored frequency. A refused name fills reason and returns an empty string, so
// the caller tells refusal by reason, which must be empty on entry.
std::string ListQuantity(CNetworkDataSolution& solution, const std::string& name, std::string& reason)
{
    CNetworkDataPostProcessor pp({{VariableValues::BuildVariationKey({}), &solution}}, false);
    const AString quantity = AString::FromUTF8(name);
    int kind = 0, row = 0, col = 0;
    std::vector<ComplexValue> z, d;
    // Parsing serves only to accept or refuse the name. The parsed kind, indices and vectors are
    // not used again; the values come from the SimValue built from the same text.
    if (!pp.ParseQuantity(quantity, kind, row, col, z, d)) {
        reason = "no quantity \"" + name + "\" in this solution\n";
        return std::string();
    }
    std::vector<double> frequencies;
    solution.GetFrequencies(frequencies, false);
    Variable* f = Value::GetIntrinsicVariable(AString(L"F"));
    std::string out = "quantity " + name + ":\n";
    const SimValue value(quantity, true);
    for (double at : frequencies) {
        // GetComplexValue is given no frequency, so the sweep point goes through the intrinsic
        // variable F, which must be set before each evaluation. F is not restored here and keeps
        // the last frequency after the loop.
        if (f != nullptr)
            f->SetValue(at);
        out.append("  ");
        AppendDouble(out, at);
        out.append(" ");
        AppendComplex(out, pp.GetComplexValue(value));
        out.append("\n");
    }
    return out;
}

std::string ListQuantityNames(CNetworkDataSolution& solution)
{
    CNetworkDataPostProcessor pp({{VariableValues::BuildVariationKey({}), &solution}}, false);
    std::string out;
    // Without a parser the categories are not asked for, and the answer is this one line instead
    // of an empty text.
    if (pp.GetParser() == nullptr)
        return "no quantities\n";
    std::vector<AString> categories;
    pp.GetCategories(nullptr, 0, categories, nullptr);
    for (const AString& category : categories) {
        out.append("category ").append(category.UTF8()).append(":");
        std::vector<AString> names;
        pp.ListQuantityNames(category, AString(), names, true);
        for (const AString& n : names)
            out.append(" ").append(n.UTF8());
        out.append("\n");
    }
    return out;
}

// Declared ahead because ListNetworkSolution, which has external linkage and so sits outside the
// unnamed namespace, calls it before its definition.
std::string ListWholeSolution(CNetworkDataSolution& solution, const std::vector<double>& at, bool raw);

}  // namespace

// A matrix the data do not give (a singular system) is told in the listing as "singular": the
// check that notes it while the listing derives the matrix is the listing's answer, not a
// fault. Every other check goes on as it came.
std::string ListNetworkSolution(CNetworkDataSolution& solution, const std::vector<double>& at, bool raw)
{
    std::string out;
    std::vector<brv::AssertReport> checks;
    {
        // The inner braces end the capture before the loop below raises the remaining checks, so
        // those go to the ordinary handling and not back into the capture. The reports are copied
        // out because the capture object is gone by then.
        brv::ScopedAssertCapture capture;
        out = ListWholeSolution(solution, at, raw);
        checks = capture.Reports();
    }
    const std::string told = ": singular system";
    // The length test guards the subtraction: sizes are unsigned, so 10 characters minus the 17 of
    // the suffix would wrap round. With 40 characters the comparison starts at 23 and covers the
    // last 17. Only an expression ending in the suffix is dropped.
    for (const brv::AssertReport& r : checks)
        if (r.expression.size() < told.size() ||
            r.expression.compare(r.expression.size() - told.size(), told.size(), told) != 0)
            ProcessAssertFailure_G(r.source.c_str(), r.line, r.expression.c_str());
    return out;
}

namespace {

std::string ListWholeSolution(CNetworkDataSolution& solution, const std::vector<double>& at, bool raw)
{
    std::string out = "solution \"" + solution.GetName().UTF8() + "\": kind " +
                      Word(CNetworkDataSolution::kObjectTypeWords, solution.GetObjectType()) + ", type " +
                      Word(CNetworkDataSolution::kSolutionTypeWords, solution.GetSolutionType()) + "\n";
    // Null for a solution that is not modal: the port names and post-processing lines are then
    // skipped and the points come from the plain FindDataPoint.
    auto* modal = dynamic_cast<CNetworkModalSolution*>(&solution);
    out.append("ports ").append(std::to_string(solution.GetNumPorts()));
    out.append(", matrix size ").append(std::to_string(solution.GetMatrixSize())).append("\n");
    if (modal != nullptr) {
        const auto& names = modal->PortNames();
        for (size_t p = 0; p < names.size(); ++p)
            out.append("  port ").append(names[p].UTF8()).append(": ")
                .append(std::to_string(modal->GetNumModes(static_cast<int>(p)))).append(" modes\n");
        const CNetworkPostprocSetup* setup = modal->GetPostprocessing();
        out.append("post-processing: ").append(setup == nullptr ? "none" : setup->IsActive() ? "active" : "inactive");
        if (setup != nullptr && !setup->IsModal)
            out.append(", terminal view");
        out.append("\n");
        // The setup's pairs are listed even when it is inactive.
        if (setup != nullptr)
            ListPairs(out, setup->DiffPairs);
    }
    auto* terminalSweep = dynamic_cast<CKreltTerminalSolution*>(&solution);
    if (terminalSweep != nullptr) {
        ListPairs(out, terminalSweep->GetDiffPairs());
        out.append("reference impedances:");
        const ComplexVector& z = terminalSweep->GetReferenceImpedance();
        for (int i = 0; i < z.Size(); ++i) {
            out.append(" ");
            AppendComplex(out, z[i]);
        }
        out.append("\n");
    }
    for (int i = 0; i < solution.GetMatrixSize(); ++i)
        out.append("  entry ").append(std::to_string(i)).append(": ")
            .append(solution.GetMatrixEntryName(static_cast<unsigned>(i)).UTF8()).append("\n");
    std::vector<double> frequencies;
    // These frequencies serve three times: printed here, walked as the points when `at` is empty,
    // and compared with each frequency to tell stored points from interpolated ones.
    solution.GetFrequencies(frequencies, false);
    out.append("frequencies ").append(std::to_string(frequencies.size())).append(":");
    for (double f : frequencies) {
        out.append(" ");
        AppendDouble(out, f);
    }
    out.append("\n");
    const CKreltInterpolator* basis = nullptr;
    if (auto* krelt = dynamic_cast<CKreltModalSolution*>(&solution))
        basis = krelt->GetInterpolationBasis();
    else if (terminalSweep != nullptr)
        basis = terminalSweep->GetInterpolationBasis();
    if (basis != nullptr)
        ListBasis(out, *basis);
    // Frequencies asked for may lie between the stored ones: the solution interpolates
    // there as its sweep allows.
    const bool interpolate = !at.empty();
    for (double f : at.empty() ? frequencies : at) {
        out.append("at ");
        AppendDouble(out, f);
        out.append(raw ? " (raw" : " (post-processed");
        // Only the modal lookup takes the raw choice. The tolerance is the one used for the
        // interpolated mark below, so both judge "stored here" by the same window.
        CNetworkData* point = (modal != nullptr) ? modal->FindDataPoint(f, Tolerance(f), interpolate, raw)
                                                 : solution.FindDataPoint(f, Tolerance(f), interpolate);
        // A missing point closes its heading and the loop goes on, so one gap does not end the
        // listing.
        if (point == nullptr) {
            out.append("): no data point\n");
            continue;
        }
        // No stored point there: the point (or the copy post-processed from it) is interpolated.
        const double tolerance = Tolerance(f);
        // With 1e9 and 2e9 stored, 1.5e9 has a tolerance of 1.5 and lies 5e8 from both, so it is
        // marked. 2e9 + 1 lies 1 away, within its tolerance of about 2, and is not.
        if (std::none_of(frequencies.begin(), frequencies.end(),
                         [f, tolerance](double s) { return std::fabs(s - f) <= tolerance; }))
            out.append(", interpolated");
        if (dynamic_cast<CNetworkTerminalData*>(point) != nullptr)
            out.append(", terminal");
        out.append("):\n");
        ListMatrix(out, "S", *point, 1);
        ListCharImpedances(out, *point);
        ListMatrix(out, "Y", *point, 2);
        ListMatrix(out, "Z", *point, 4);
        ListTerminalMatrices(out, *point);
    }
    return out;
}

}  // namespace

CNetworkDataSolution* ReadNetworkSolutionFile(const char* path, std::string& reason)
{
    std::string bytes;
    std::string cause;
    const tabfile::ReadStatus status = tabfile::ReadWhole(path, kMaxModelFileBytes, bytes, &cause);
    if (status != tabfile::ReadStatus::kRead) {
        AppendModelFileReadFailure(reason, status, cause);
        return nullptr;
    }
    io::CBlock root;
    io::CBlockReadResult text = io::ReadBlockText(bytes, root);
    if (!text.ok) {
        // The text form is tried first. Its failed attempt may have left blocks in root, so the
        // binary reader starts from an empty one. If both fail, the text reader's message is the
        // one reported.
        root = io::CBlock();
        if (!io::ReadBlockBinary(bytes, root).ok) {
            reason.append(text.message).append("\n");
            return nullptr;
        }
    }
    // Must live until the solution is created, because block may point into it.
    io::CBlockPtr holder;
    const io::CBlock* block = SolutionBlock(root, holder);
    CNetworkDataSolution* solution = block ? CreateNetworkSolution(*block) : nullptr;
    if (solution == nullptr)
        reason.append(block ? "no network solution of its ObjectType\n" : "no \"SolutionData\" block\n");
    return solution;
}

// The callbacks run before the function returns and receive `context` unchanged. A call gives 0
// after `out`, or 1 after `error`, except that unusable arguments give 1 with no callback.
extern "C" int TarvicReadNetworkFile(const char* path, const double* at, int count, int raw, const char* quantity,
                                     int list, void (*out)(const char* text, void* context),
                                     void (*error)(const char* text, void* context), void* context)
{
    // No message here, since `error` itself may be the missing argument. A null `at` is accepted
    // when count is 0.
    if (!path || !out || !error || count < 0 || (count > 0 && !at))
        return 1;
    // The prefix is built ahead, because the file reader and the exception handler both append
    // their cause to it.
    std::string reason = std::string("cannot read network file ") + path + ": ";
    try {
        // The reader passes ownership to its caller; the unique_ptr frees the solution on every
        // way out, exceptions included.
        std::unique_ptr<CNetworkDataSolution> solution(ReadNetworkSolutionFile(path, reason));
        if (!solution) {
            error(reason.c_str(), context);
            return 1;
        }
        std::string listing;
        // A quantity takes precedence, so `list` is ignored when both are given.
        if (quantity != nullptr) {
            std::string refused;
            listing = ListQuantity(*solution, quantity, refused);
            if (!refused.empty()) {
                // The file was read by now, so the "cannot read" prefix is replaced before the
                // refusal is reported.
                reason = std::string("network file ") + path + ": " + refused;
                error(reason.c_str(), context);
                return 1;
            }
        } else if (list != 0) {
            listing = ListQuantityNames(*solution);
        } else {
            // With count 0 the range is empty even for a null `at`, and the empty vector selects
            // the stored frequencies.
            listing = ListNetworkSolution(*solution, std::vector<double>(at, at + count), raw != 0);
        }
        // The text belongs to a local string, so the receiver must copy what it wants to keep
        // after the callback returns.
        out(listing.c_str(), context);
        return 0;
    } catch (const std::exception& e) {
        // Standard exceptions stop here because they must not pass into a C caller; they end as an
        // `error` message and the answer 1.
        reason.append(e.what()).append("\n");
    }
    error(reason.c_str(), context);
    return 1;
}
