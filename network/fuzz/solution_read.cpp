// Fuzz harness: a network solution read from a (damaged) block, then used as callers use it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalSolution.h"
#include "platform/host/core/Assert.h"

namespace {

// A solution of modal points, so that modal point blocks are read too.
class FuzzModalSolution : public CNetworkDataSolution {
public:
    CNetworkDataSolution* Clone() const override { return nullptr; }
    CNetworkData* GetDataPoint(double f, double tol, bool interp) override { return FindDataPoint(f, tol, interp); }
    CNetworkData* CreateDataPointCopy(const CNetworkData* p) override
    {
        return new CNetworkModalData(this, p != nullptr ? p->GetFrequency() : 0.0);
    }
    CNetworkData* CreateDataPoint(double f) override { return new CNetworkModalData(this, f); }
    CNetworkData* CreateEmptyDataPoint() override { return new CNetworkModalData(); }
};

// Small matrices only: one run must stay quick.
constexpr int kLargestUsed = 6;

void Exercise(CNetworkDataSolution& sol)
{
    io::CBlock out(sol.GetItemName());
    sol.Write(out, true);
    std::vector<double> f;
    sol.GetFrequencies(f, true);
    const int n = sol.GetMatrixSize();
    for (int i = 0; i < n && i < 3; ++i)
        sol.GetMatrixEntryName(static_cast<unsigned>(i));
    sol.GetMatrixEntryName(static_cast<unsigned>(n));
    if (n > kLargestUsed)
        return;
    int points = 0;
    for (auto it = sol.DataPointsBegin(); it != sol.DataPointsEnd() && points < 4; ++it, ++points) {
        CNetworkData* p = it->second;
        for (int kind : {kNQ_S, kNQ_Y, kNQ_Z, kNQ_VSWR, kNQ_PortImpedance, kNQ_Gamma, kNQ_TerminalS})
            p->GetQuantityValue(kind, 0, n > 1 ? 1 : 0);
        ComplexVector v(n, AComplex(50, 1));
        p->Renormalize(v);
        p->DeembedByDelay(v);
        if (auto* t = dynamic_cast<CNetworkTerminalData*>(p))
            t->DeembedTerminalsByDistance(v, false);
    }
    std::unique_ptr<CNetworkDataSolution> clone(sol.Clone());
}

// Post-processed lookups of a modal solution read through the factory: the read setup,
// then a terminal one, then none; a point handed out is used after each change.
void ExercisePostprocessing(CNetworkModalSolution& sol)
{
    if (sol.GetMatrixSize() > kLargestUsed || sol.GetNumFrequencies() == 0)
        return;
    const double f = sol.DataPointsBegin()->first;
    CNetworkData* first = sol.FindDataPoint(f, 0, false);
    CNetworkPostprocSetup* setup = sol.GetPostprocessing();
    if (setup != nullptr) {
        // A terminal view with the setup's pairs (field-solver points), then without them.
        CNetworkPostprocSetup terminal(*setup);
        terminal.IsModal = false;
        sol.SetPostprocessing(&terminal);
        if (CNetworkData* view = sol.FindDataPoint(f, 0, false))
            view->GetQuantityValue(kNQ_S, 0, 0);
        terminal.RemoveDifferentialPairs();
        sol.SetPostprocessing(&terminal);
        sol.GetDataPoint(f, 0, false);
    }
    sol.SetRenormalizationAndDeembedding({{0, AComplex(60)}, {sol.GetMatrixSize(), AComplex(1)}}, {{0, 0.01}});
    sol.RenormalizeAll(ComplexVector(sol.GetMatrixSize(), AComplex(40, 1)), false);
    if (CNetworkData* p = sol.FindDataPoint(f, 0, false))
        p->GetQuantityValue(kNQ_S, 0, 0);
    if (first != nullptr)
        first->GetQuantityValue(kNQ_S, 0, 0);
    sol.SetPostprocessing(nullptr);
}

// A field-solver solution: its basis evaluated at stored, intermediate and outside
// frequencies, rebuilt, read again with reordered ports and entries (in range and not),
// and turned into a discrete sweep.
void ExerciseKrelt(CKreltModalSolution& sol, const io::CBlock& block)
{
    const int n = sol.GetMatrixSize();
    if (n > kLargestUsed)
        return;
    double low = 0.0, high = 0.0;
    sol.GetInterpolationRange(low, high);
    if (CKreltInterpolator* basis = sol.GetInterpolationBasis()) {
        std::vector<double> f;
        sol.GetFrequencies(f, false);
        f.push_back(low - 1e6);
        f.push_back(high * 2.0);
        if (f.size() > 3)
            f.push_back((f[0] + f[1]) / 2.0);
        for (size_t k = 0; k < f.size() && k < 6; ++k) {
            CKreltModalData point(&sol, f[k]);
            basis->Evaluate(&point);
        }
        sol.RebuildInterpolationBasis(true);
    }
    std::vector<int> ports(sol.PortNames().size()), entries(static_cast<size_t>(n));
    for (size_t i = 0; i < ports.size(); ++i)
        ports[i] = static_cast<int>(ports.size() - 1 - i);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = static_cast<int>(entries.size() - 1 - i);
    CKreltModalSolution reordered;
    reordered.ReadReordered(block, CKreltInterpolator::kSampleS, &ports, &entries);
    entries.push_back(n);
    CKreltModalSolution refused;
    refused.ReadReordered(block, 0, &ports, &entries);
    // Data stored in terminal form: every lookup hands out a terminal point, also between
    // and outside the stored frequencies; one handed out earlier is used after later ones.
    std::unique_ptr<CNetworkPostprocSetup> setup = sol.ExchangePostprocessing(nullptr);
    sol.SetModalData(false);
    std::vector<double> at;
    sol.GetFrequencies(at, false);
    if (at.size() > 1)
        at.push_back((at[0] + at[1]) / 2.0);
    if (!at.empty()) {
        at.push_back(at.front() / 2.0);
        at.push_back(at.back() * 2.0 + 1.0);
    }
    CNetworkData* first = nullptr;
    for (size_t k = 0; k < at.size() && k < 6; ++k)
        if (CNetworkData* p = sol.FindDataPoint(at[k], 0.0, true)) {
            p->GetQuantityValue(kNQ_PMatrix, 0, n > 1 ? 1 : 0);
            first = first != nullptr ? first : p;
        }
    if (first != nullptr)
        first->GetQuantityValue(kNQ_S, 0, 0);
    sol.SetModalData(true);
    sol.ExchangePostprocessing(std::move(setup));
    sol.FillInterpolatedPoints();
    sol.DeembedAllByDistance(ComplexVector(n, AComplex(0.01)), false, false);
}

// A field-solver terminal solution: lookups at stored, intermediate and outside frequencies
// through the module's visitors, and a renormalisation of every point.
void ExerciseKreltTerminal(CKreltTerminalSolution& sol)
{
    const int n = sol.GetMatrixSize();
    if (n > kLargestUsed)
        return;
    CNetworkDataSolution::SetInterpolateVisitorFactory(MakeNetworkInterpolateVisitor);
    std::vector<double> f;
    sol.GetFrequencies(f, false);
    if (f.size() > 1)
        f.push_back((f[0] + f[1]) / 2.0);
    if (!f.empty()) {
        f.push_back(f.front() - 1e6);
        f.push_back(f.back() * 2.0 + 1.0);
    }
    for (size_t k = 0; k < f.size() && k < 6; ++k)
        if (CNetworkData* p = sol.FindDataPoint(f[k], 0.0, true))
            p->GetQuantityValue(kNQ_PortImpedance, 0, n > 1 ? 1 : 0);
    CKreltInterpolateVisitor basis;
    if (!f.empty())
        sol.InterpolateAt(f.back(), &basis, true);
    sol.RenormalizeAll(ComplexVector(n, AComplex(40, 1)), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    io::CBlock block;
    if (!io::ReadBlockText(bytes, block).ok) {
        block = io::CBlock();
        if (!io::ReadBlockBinary(bytes, block).ok)
            return 0;
    }
    std::unique_ptr<CNetworkDataSolution> sol(CreateNetworkSolution(block));
    if (sol) {
        Exercise(*sol);
        if (auto* modal = dynamic_cast<CNetworkModalSolution*>(sol.get()))
            ExercisePostprocessing(*modal);
        if (auto* krelt = dynamic_cast<CKreltModalSolution*>(sol.get()))
            ExerciseKrelt(*krelt, block);
        if (auto* terminal = dynamic_cast<CKreltTerminalSolution*>(sol.get()))
            ExerciseKreltTerminal(*terminal);
    }
    FuzzModalSolution modal;
    modal.Read(block);
    Exercise(modal);
    return 0;
}
