// Co-simulation unpacking: packed strings (from the engine or an N-port data object) read
// back into network solutions. Every count is checked against what is left of the string
// before it sizes anything; a malformed string gives null.
#include "network/CoSimulationExportVisitor.h"

#include <cmath>
#include <memory>
#include <vector>

#include "module/namedvalue/NamedValue.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkAssert.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkPostprocSetup.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalSolution.h"
#include "platform/host/core/Block.h"

namespace {

using SolutionPtr = std::unique_ptr<CNetworkDataSolution>;

// Values a stream can still give: every value but the last takes two bytes at least (its
// digit and a blank or comma).
bool CanHold(const io::CAbstract_istream& in, size_t values)
{
    return values <= in.Remaining() / 2 + 1;
}

// Skips tokens to the end of the block entered last (nested blocks skipped whole), or at
// depth 0 to the begin of the block called name when one is given. False at the end of
// the input; `found` tells whether the named block was entered.
bool SkipInBlock(io::CAbstract_istream& in, const wchar_t* name, bool& found)
{
    found = false;
    int depth = 0;
    io::CToken t;
    while (in.NextToken(t)) {
        if (t.Is(io::CToken::kBeginBlock)) {
            if (depth == 0 && name != nullptr && t.Text().EqualsNoCase(AString(name))) {
                found = true;
                return true;
            }
            ++depth;
        } else if (t.Is(io::CToken::kEndBlock)) {
            if (depth == 0)
                return true;
            --depth;
        }
    }
    return false;
}

CNetworkDataSolution* NewSolutionOfKind(int kind)
{
    switch (kind) {
    case CNetworkDataSolution::kObjectModal: return new CNetworkModalSolution();
    case CNetworkDataSolution::kObjectTerminal: return new CNetworkTerminalSolution();
    case CNetworkDataSolution::kObjectKreltModal: return new CKreltModalSolution();
    case CNetworkDataSolution::kObjectKreltTerminal: return new CKreltTerminalSolution();
    default: return nullptr;
    }
}

// The header item: kind, SolutionType, Name, AdaptivePass. Null for a bad header.
SolutionPtr ReadHeader(io::CAbstract_istream& in, int& kind)
{
    std::unique_ptr<io::CBlock_item> item;
    try {
        item = io::ReadBlockItem(in);
    } catch (const std::exception&) {
        item.reset();
    }
    if (!NETWORK_CHECK(item != nullptr, "item != 0"))
        return nullptr;
    if (item->ItemKind() != io::CBlock_item::kFunc)
        return nullptr;
    const auto& header = static_cast<const io::CBlock_func&>(*item);
    io::CBlock_func::const_iterator it = header.begin();
    int type = 0, pass = 0;
    AString name;
    if (!io::QueryUnamedValues(it, kind))
        return nullptr;
    SolutionPtr solution(NewSolutionOfKind(kind));
    if (!solution || !io::QueryUnamedValues(it, type) || !io::QueryUnamedValues(it, name) ||
        !io::QueryUnamedValues(it, pass))
        return nullptr;
    solution->SetSolutionType(type);
    solution->SetName(name);
    solution->SetAdaptivePass(pass);
    return solution;
}

// The entries of block "Ps", handed to the solution; false for a malformed block.
bool ReadEntries(io::CAbstract_istream& in, CNetworkDataSolution& solution)
{
    if (!in.SkipToBeginBlock(AString(L"Ps")))
        return false;
    std::vector<std::unique_ptr<NetworkMatrixEntry>> entries;
    while (!in.AtEndBlock()) {
        if (in.AtEof())
            return false;
        AString modal, terminal, port, modeName, terminalName;
        int mode = 0, index = 0;
        if (!in.ReadKeyword(L"P") || !in.ReadSymbol(L'(') || !ReadPackedValue(in, modal) ||
            !ReadPackedValue(in, terminal) || !ReadPackedValue(in, port) || !ReadPackedValue(in, mode) ||
            !ReadPackedValue(in, modeName) || !ReadPackedValue(in, terminalName) || !ReadPackedValue(in, index) ||
            !in.ReadSymbol(L')'))
            return false;
        auto e = std::make_unique<NetworkMatrixEntry>(port, mode, static_cast<unsigned int>(index));
        e->ModalEntryName = modal;
        e->TerminalEntryName = terminal;
        e->ParameterName = terminal;
        e->ModeName = modeName;
        e->TerminalName = terminalName;
        entries.push_back(std::move(e));
    }
    if (!in.ReadEndBlock())
        return false;
    std::vector<NetworkMatrixEntry*> owned;
    owned.reserve(entries.size());
    for (auto& e : entries)
        owned.push_back(e.release());
    solution.SetMatrixEntries(owned, false);
    // A field-solver terminal solution builds its entries from per-terminal port lists
    // when read from its block: give it those lists, or its block form would lose them.
    if (auto* kt = dynamic_cast<CKreltTerminalSolution*>(&solution)) {
        kt->PortModes().assign(kt->PortNames().size(), 1);
        kt->PortTerminals().clear();
        for (const NetworkMatrixEntry* e : kt->GetMatrixEntries())
            kt->PortTerminals().push_back(e->TerminalName);
    }
    return true;
}

// Reads one complex value into the point (kind 1 S, 2 Y, 4 Z, 8 port impedance, 16 Gamma)
// or into the temporary terminal transform (kind 0).
bool ReadInto(io::CAbstract_istream& in, CNetworkData* point, ComplexMatrix* transform, int kind, int row, int col)
{
    AComplex v;
    if (!ReadPackedValue(in, v))
        return false;
    if (kind == 0)
        (*transform)(row, col) = v;
    else
        point->SetMatrixValue(kind, v, row, col);
    return true;
}

// One frequency record "F(f, flags, values)"; false for a malformed record.
bool ReadRecord(io::CAbstract_istream& in, CNetworkDataSolution& solution, bool terminal, int n)
{
    double frequency = 0.0;
    if (!in.ReadKeyword(L"F") || !in.ReadSymbol(L'(') || !ReadPackedValue(in, frequency) || std::isnan(frequency))
        return false;
    int flags[6];
    for (int& f : flags)
        if (!ReadPackedValue(in, f))
            return false;
    const bool hasS = flags[0] != 0, hasY = flags[1] != 0, hasZ = flags[2] != 0, hasT = flags[3] != 0;
    const bool hasPort = flags[4] != 0, hasGamma = flags[5] != 0;
    // The values the flags announce must fit in what is left before anything is sized.
    const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
    const size_t perEntry = terminal ? nn : static_cast<size_t>(n);
    const size_t values = 2 * (nn * ((hasS ? 1 : 0) + (hasY ? 1 : 0) + (hasZ ? 1 : 0) + (hasT ? 1 : 0)) +
                               perEntry * ((hasPort ? 1 : 0) + (hasGamma ? 1 : 0)));
    if (!CanHold(in, values))
        return false;
    CNetworkData* point = solution.GetOrCreateDataPoint(frequency);
    if (point == nullptr)
        return false;
    std::unique_ptr<ComplexMatrix> transform(hasT ? new ComplexMatrix(n, n) : nullptr);
    for (int i = 0; i < n; ++i) {
        if (!terminal) {
            if (hasPort && !ReadInto(in, point, nullptr, kNQ_PortImpedance, i, i))
                return false;
            if (hasGamma && !ReadInto(in, point, nullptr, kNQ_Gamma, i, i))
                return false;
        }
        for (int j = 0; j < n; ++j) {
            if (terminal) {
                if (hasPort && !ReadInto(in, point, nullptr, kNQ_PortImpedance, i, j))
                    return false;
                if (hasGamma && !ReadInto(in, point, nullptr, kNQ_Gamma, i, j))
                    return false;
            }
            if ((hasS && !ReadInto(in, point, nullptr, kNQ_S, i, j)) ||
                (hasY && !ReadInto(in, point, nullptr, kNQ_Y, i, j)) ||
                (hasZ && !ReadInto(in, point, nullptr, kNQ_Z, i, j)) ||
                (hasT && !ReadInto(in, point, transform.get(), 0, i, j)))
                return false;
        }
    }
    if (transform)
        if (auto* modal = dynamic_cast<CNetworkModalData*>(point))
            modal->SetTransformMatrix(*transform);
    return in.ReadSymbol(L')');
}

bool ReadFrequencies(io::CAbstract_istream& in, CNetworkDataSolution& solution, bool terminal)
{
    if (!in.SkipToBeginBlock(AString(L"Fs")))
        return false;
    const int n = solution.GetMatrixSize();
    while (!in.AtEndBlock()) {
        if (in.AtEof() || !ReadRecord(in, solution, terminal, n))
            return false;
    }
    return in.ReadEndBlock();
}

// Up to count unnamed numbers from it into out (which holds count zeros); false for an
// argument that is not a number.
bool ReadNumbers(io::CBlock_func::const_iterator& it, double* out, size_t count)
{
    for (size_t k = 0; k < count && !it.AtEnd(); ++k)
        if (!io::QueryUnamedValues(it, out[k]))
            return false;
    return true;
}

// The "PP" block of a modal solution (entered already): its impedances and distances
// become the solution's post-processing defaults. False for a malformed block.
bool ReadPostprocessing(io::CAbstract_istream& in, CNetworkDataSolution& solution)
{
    auto* modal = dynamic_cast<CNetworkModalSolution*>(&solution);
    if (!NETWORK_CHECK(modal != nullptr, "modal_sol"))
        return true;
    int S = 0;
    in >> MakeNamedIntTarget(AString(L"S"), S);
    if (in.fail() || S < 0 || S > CNetworkPostprocSetup::kMaxCount || !CanHold(in, static_cast<size_t>(S)))
        return false;
    CNetworkPostprocSetup setup(modal->PortModes());
    std::unique_ptr<ComplexVector> impedances;
    std::unique_ptr<RealVector> distances;
    bool lossless = false;
    while (in.good() && !(impedances && distances) && !in.AtEndBlock()) {
        std::unique_ptr<io::CBlock_item> item = io::ReadBlockItem(in);
        if (!item)
            return false;
        if (item->ItemKind() != io::CBlock_item::kFunc)
            break;
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        io::CBlock_func::const_iterator it = f.begin();
        if (f.Name().EqualsNoCase(AString(L"PR"))) {
            if (!NETWORK_CHECK(impedances == nullptr, "impds == 0"))
                continue;
            std::vector<double> parts(2 * static_cast<size_t>(S), 0.0);
            if (!ReadNumbers(it, parts.data(), parts.size()))
                return false;
            impedances = std::make_unique<ComplexVector>(S);
            for (int i = 0; i < S; ++i)
                (*impedances)[i] = AComplex(parts[2 * static_cast<size_t>(i)], parts[2 * static_cast<size_t>(i) + 1]);
        } else if (f.Name().EqualsNoCase(AString(L"PD"))) {
            if (!NETWORK_CHECK(distances == nullptr, "deemb == 0"))
                continue;
            if (!it.AtEnd() && !io::QueryUnamedValues(it, lossless))
                return false;
            distances = std::make_unique<RealVector>(S);
            if (!ReadNumbers(it, distances->Data(), static_cast<size_t>(S)))
                return false;
        }
    }
    if (in.fail())
        return false;
    setup.SetDefaults(true, impedances.get(), distances.get());
    setup.LosslessDeembed = lossless;
    modal->SetPostprocessing(&setup);
    bool found = false;
    return SkipInBlock(in, nullptr, found);  // the rest of "PP"
}

SolutionPtr ParseRecordForm(io::CAbstract_istream& in)
{
    if (!in.SkipToBeginBlock(AString(L"SolutionData")))
        return nullptr;
    int kind = 0;
    SolutionPtr solution = ReadHeader(in, kind);
    if (!solution)
        return nullptr;
    const bool terminal = kind == CNetworkDataSolution::kObjectTerminal || kind == CNetworkDataSolution::kObjectKreltTerminal;
    if (!ReadEntries(in, *solution) || !ReadFrequencies(in, *solution, terminal))
        return nullptr;
    bool found = false;
    // The rest of "SolutionData": a kind 1 solution's "PP" block, then the end mark (a
    // string cut short gives null).
    if (!SkipInBlock(in, kind == CNetworkDataSolution::kObjectModal ? L"PP" : nullptr, found))
        return nullptr;
    if (found) {
        if (!ReadPostprocessing(in, *solution) || !SkipInBlock(in, nullptr, found))
            return nullptr;
    }
    return solution;
}

}  // namespace

CNetworkDataSolution* ParsePackedNetworkSolution(const AString& packed)
{
    try {
        io::CToken_istring in(packed, false);
        in.StopOnFail(false);
        return ParseRecordForm(in).release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

CNetworkDataSolution* UnpackNetworkSolution(BSTR packed)
{
    try {
        // The text read in place, narrowed once for both forms.
        const std::wstring_view text =
            packed != nullptr ? std::wstring_view(packed, SysStringLen(packed)) : std::wstring_view();
        std::string bytes;
        io::TextToUtf8(text, bytes);
        {
            io::CAbstract_istream in(bytes, false);
            in.StopOnFail(false);
            if (SolutionPtr solution = ParseRecordForm(in))
                return solution.release();
        }
        // The block form of a field-solver solution.
        io::CAbstract_istream in(bytes, false);
        io::CBlock block;
        if (!io::ReadBlock(in, block))
            return nullptr;
        if (!NETWORK_CHECK(!block.Empty(), "!in.Empty()"))
            return nullptr;
        return CreateNetworkSolution(block);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void PrepareUnpackedSolution(CNetworkDataSolution* solution)
{
    if (solution == nullptr)
        return;
    if (auto* modal = dynamic_cast<CNetworkModalSolution*>(solution))
        if (CNetworkPostprocSetup* setup = modal->GetPostprocessing())
            setup->RemoveDifferentialPairs();
    double low = 0.0, high = 0.0;
    if (solution->GetNumFrequencies() >= 2 && !solution->GetInterpolationRange(low, high))
        solution->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
}
