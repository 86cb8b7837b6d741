// Co-simulation packing of network solutions: the record form written from the stored
// matrices, the block form of field-solver solutions, and the reading of packed strings.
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

// Reaches the streams through SetRecordPrecision, which sets up both the probe that sizes the
// buffer and the stream that writes, so bound and text follow one number format.
constexpr int kPrecision = 15;
// PackedNetworkSolutionCapacity charges this name as 12 characters, its length; a longer name
// needs that number raised with it.
const wchar_t kSolutionItem[] = L"SolutionData";

// The packed kind of a solution (the ObjectType numbers).
int PackedKind(CNetworkDataSolution* solution)
{
    // The first matching cast wins, so the Krelt class is tested before the general class on both
    // the terminal and the modal side. An object that passes both terminal casts would otherwise
    // be packed as plain terminal.
    if (dynamic_cast<CKreltTerminalSolution*>(solution) != nullptr)
        return CNetworkDataSolution::kObjectKreltTerminal;
    if (dynamic_cast<CNetworkTerminalSolution*>(solution) != nullptr)
        return CNetworkDataSolution::kObjectTerminal;
    if (dynamic_cast<CKreltModalSolution*>(solution) != nullptr)
        return CNetworkDataSolution::kObjectKreltModal;
    // The fallback for a solution that matches none of the casts above, so a new solution class
    // without a test of its own is packed as plain modal.
    return CNetworkDataSolution::kObjectModal;
}

bool IsTerminalKind(int kind)
{
    return kind == CNetworkDataSolution::kObjectTerminal || kind == CNetworkDataSolution::kObjectKreltTerminal;
}

// The matrix when it is n×n, the vector when it holds n values; else null (a member of
// another shape is not packed: its values would not fill the record's layout).
const ComplexMatrix* Square(const ComplexMatrix* m, int n)
{
    return m != nullptr && m->Rows() == n && m->Cols() == n ? m : nullptr;
}
const ComplexVector* OfSize(const ComplexVector* v, int n) { return v != nullptr && v->Size() == n ? v : nullptr; }

// What one frequency record holds: the matrices and port vectors present, in the layout of
// the solution's kind (modal points give port vectors, terminal points port matrices).
struct RecordParts {
    // These pointers are borrowed from the data point and nothing here frees them. A RecordParts
    // must not outlive the point's matrices; the callers build one as a temporary for a single
    // record.
    const ComplexMatrix* S = nullptr;
    const ComplexMatrix* Y = nullptr;
    const ComplexMatrix* Z = nullptr;
    const ComplexMatrix* T = nullptr;
    const ComplexVector* portVector = nullptr;
    const ComplexVector* gammaVector = nullptr;
    const ComplexMatrix* portMatrix = nullptr;
    const ComplexMatrix* gammaMatrix = nullptr;

    // The argument false asks for what the point already stores, so packing does not start a
    // conversion between S, Y and Z. A part that is absent or of another size stays null, which
    // later gives flag 0 and no values.
    RecordParts(CNetworkData* point, bool terminalKind, int n)
    {
        S = Square(point->GetSMatrix(false), n);
        Y = Square(point->GetYMatrix(false), n);
        Z = Square(point->GetZMatrix(false), n);
        if (terminalKind) {
            // A point that is not CNetworkTerminalData keeps both port matrices null, and T stays
            // null for terminal kinds, so its flag is 0 in their records.
            if (auto* t = dynamic_cast<CNetworkTerminalData*>(point)) {
                portMatrix = Square(t->GetPortImpedanceMatrix(), n);
                gammaMatrix = Square(t->GetGammaMatrix(), n);
            }
        } else if (auto* m = dynamic_cast<CNetworkModalData*>(point)) {
            T = Square(m->GetTransformMatrix(), n);
            portVector = OfSize(m->GetPortImpedance(), n);
            gammaVector = OfSize(m->GetGamma(), n);
        }
    }
    bool HasPort() const { return portVector != nullptr || portMatrix != nullptr; }
    bool HasGamma() const { return gammaVector != nullptr || gammaMatrix != nullptr; }
    // Doubles of the record after its flags.
    size_t Doubles(int n) const
    {
        const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
        // The constructor fills either the vectors or the matrices, never both, so one entry size
        // serves port impedance and gamma. With n = 2, a modal point with S, port and gamma
        // vectors gives 2·(4 + 2·2) = 16 doubles; a terminal point with S and both port matrices
        // gives 2·(4 + 4·2) = 24.
        const size_t perEntry = portVector || gammaVector ? static_cast<size_t>(n) : nn;
        return 2 * (nn * ((S ? 1 : 0) + (Y ? 1 : 0) + (Z ? 1 : 0) + (T ? 1 : 0)) +
                    perEntry * ((HasPort() ? 1 : 0) + (HasGamma() ? 1 : 0)));
    }
};

// The separator before each item of a frequency record after the frequency: a comma in
// text, nothing in binary.
inline void Separator(io::CAbstract_ostream& out, bool binary)
{
    if (!binary)
        out.Symbol(L',');
}

// Writes two numbers, each with its own separator in front, which is why the capacity charges one
// symbol with each double. The conjugate flag flips the sign of the imaginary part as it is
// written; the value in the solution is not touched.
inline void WriteComplex(io::CAbstract_ostream& out, bool binary, const AComplex& v, bool conjugate = false)
{
    Separator(out, binary);
    out << v.re;
    Separator(out, binary);
    out << (conjugate ? -v.im : v.im);
}

void WriteRecord(io::CAbstract_ostream& out, bool binary, bool conjugate, double frequency, const RecordParts& r, int n)
{
    out.Keyword(L"F");
    out.Symbol(L'(');
    // The frequency follows the bracket directly, so it is the one number of the record without a
    // separator before it.
    out << frequency;
    // The six flags come in the fixed order S, Y, Z, T, port, gamma and tell which values follow.
    // A 1×1 modal record with S and a port impedance z reads F(f,1,0,0,0,1,0,z.re,z.im,S.re,S.im).
    for (bool present : {r.S != nullptr, r.Y != nullptr, r.Z != nullptr, r.T != nullptr, r.HasPort(), r.HasGamma()}) {
        Separator(out, binary);
        out << (present ? 1 : 0);
    }
    // Values are interleaved by row and not written matrix by matrix. For n = 2 with S and a port
    // vector the order is z0, S00, S01, z1, S10, S11. Conjugation applies to the port impedance
    // alone; gamma, S, Y, Z and T go out as stored.
    for (int i = 0; i < n; ++i) {
        if (r.portVector != nullptr)
            WriteComplex(out, binary, (*r.portVector)[i], conjugate);
        if (r.gammaVector != nullptr)
            WriteComplex(out, binary, (*r.gammaVector)[i]);
        const size_t row = static_cast<size_t>(i) * static_cast<size_t>(n);
        for (int j = 0; j < n; ++j) {
            const size_t at = row + static_cast<size_t>(j);
            if (r.portMatrix != nullptr)
                WriteComplex(out, binary, r.portMatrix->Data()[at], conjugate);
            if (r.gammaMatrix != nullptr)
                WriteComplex(out, binary, r.gammaMatrix->Data()[at]);
            // All parts present at (i, j) are written side by side before j advances, in the same
            // order as their flags. Changing one order without the other would assign values to
            // the wrong matrix.
            for (const ComplexMatrix* m : {r.S, r.Y, r.Z, r.T})
                if (m != nullptr)
                    WriteComplex(out, binary, m->Data()[at]);
        }
    }
    out.Symbol(L')');
    out << EndRecord;
}

io::CBlock_func HeaderItem(CNetworkDataSolution* solution, int kind)
{
    // Both the capacity estimate and the writer call this function, so the bound is taken from the
    // very item that is written. EntriesBlock and PostprocessingBlock are shared in the same way.
    io::CBlock_func header(AString(L"A"));
    header << io::CBlock_value(kind) << io::CBlock_value(solution->GetSolutionType())
           << io::CBlock_value(solution->GetName()) << io::CBlock_value(solution->GetAdaptivePass());
    return header;
}

io::CBlock EntriesBlock(CNetworkDataSolution* solution)
{
    io::CBlock entries(AString(L"Ps"));
    for (const NetworkMatrixEntry* e : solution->GetMatrixEntries()) {
        io::CBlock_func p(AString(L"P"));
        p << io::CBlock_value(e->ModalEntryName) << io::CBlock_value(e->TerminalEntryName)
          << io::CBlock_value(e->PortName) << io::CBlock_value(e->Mode) << io::CBlock_value(e->ModeName)
          << io::CBlock_value(e->TerminalName) << io::CBlock_value(e->MatrixIndex);
        entries << p;
    }
    return entries;
}

// The "PP" block of a modal solution with an active renormalisation or de-embedding; empty
// (no name) when none is written.
io::CBlock PostprocessingBlock(CNetworkDataSolution* solution)
{
    // A terminal solution fails this cast and so ends with the nameless block, as does a modal one
    // without a setup. Callers test the name to tell whether there is anything to write.
    auto* modal = dynamic_cast<CNetworkModalSolution*>(solution);
    CNetworkPostprocSetup* setup = modal != nullptr ? modal->GetPostprocessing() : nullptr;
    if (setup == nullptr || !(setup->IsRenormalizing() || setup->IsDeembedding()))
        return io::CBlock();
    io::CBlock pp(AString(L"PP"));
    const ComplexVector* impedances = setup->GetRenormImpedances();
    // S is the number of renormalisation impedances, 0 when there is no vector. It fixes the
    // length of both lists below: PR holds 2·S numbers, PD the lossless setting and then S
    // distances.
    const int S = impedances != nullptr ? impedances->Size() : 0;
    pp << io::CBlock_named_value(AString(L"S"), io::CBlock_value(S));
    if (setup->IsRenormalizing() && S > 0) {
        io::CBlock_func pr(AString(L"PR"));
        for (const AComplex& z : *impedances)
            pr << io::CBlock_value(z.re) << io::CBlock_value(z.im);
        pp << pr;
    }
    if (setup->IsDeembedding()) {
        // One distance per port is held; S counts entries. Never read past the distances:
        // entries beyond them get 0 so that the list keeps its S values.
        const RealVector* distances = setup->GetDeembedDistances();
        io::CBlock_func pd(AString(L"PD"));
        pd << io::CBlock_value(setup->LosslessDeembed);
        // With S = 3 and distances d0 and d1 the item becomes PD(lossless, d0, d1, 0).
        for (int i = 0; i < S; ++i)
            pd << io::CBlock_value(distances != nullptr && i < distances->Size() ? (*distances)[i] : 0.0);
        pp << pd;
    }
    return pp;
}

// Bytes a block item takes at most when written to out at the given depth.
size_t BoundOfValue(const io::CAbstract_ostream& out, const io::CBlock_value& v, int depth)
{
    return out.MaxTokenBytes(v.Type(), v.IsText() ? v.Text().size() : 0, depth);
}

size_t BoundOfFunc(const io::CAbstract_ostream& out, const io::CBlock_func& f, int depth)
{
    // The fixed part is the name, the two brackets and the end of the record. Each argument then
    // costs one symbol and its value, and a named one also its name and a further symbol. Charging
    // a symbol for the first argument too keeps the sum on the high side.
    size_t bytes = out.MaxTokenBytes(io::CToken::kWord, f.Name().size(), depth) +
                   2 * out.MaxTokenBytes(io::CToken::kSymbol) + out.MaxRecordEndBytes();
    for (const io::CBlock_func::Arg& a : f) {
        bytes += out.MaxTokenBytes(io::CToken::kSymbol) + BoundOfValue(out, a.value, 0);
        if (a.named)
            bytes += out.MaxTokenBytes(io::CToken::kWord, a.name.size()) + out.MaxTokenBytes(io::CToken::kSymbol);
    }
    return bytes;
}

size_t BoundOfBlock(const io::CAbstract_ostream& out, const io::CBlock& block, int depth)
{
    // The block's own begin and end are charged at its depth and its items one level deeper, so
    // nested blocks add up by recursion.
    size_t bytes = out.MaxTokenBytes(io::CToken::kBeginBlock, block.Name().size(), depth) +
                   out.MaxTokenBytes(io::CToken::kEndBlock, block.Name().size(), depth);
    for (const auto& item : block) {
        // An item kind without a case here would add nothing to the bound, so a new kind must be
        // given one before it is put into a block that is sized this way.
        switch (item->ItemKind()) {
        case io::CBlock_item::kNamedValue: {
            const auto& v = static_cast<const io::CBlock_named_value&>(*item);
            bytes += out.MaxTokenBytes(io::CToken::kWord, v.Name().size(), depth + 1) +
                     out.MaxTokenBytes(io::CToken::kSymbol) + BoundOfValue(out, v.Value(), 0) +
                     out.MaxRecordEndBytes();
            break;
        }
        case io::CBlock_item::kFunc:
            bytes += BoundOfFunc(out, static_cast<const io::CBlock_func&>(*item), depth + 1);
            break;
        case io::CBlock_item::kBlock:
            bytes += BoundOfBlock(out, static_cast<const io::CBlock&>(*item), depth + 1);
            break;
        }
    }
    return bytes;
}

// A token stream set up as the record form writes: precision 15, scientific.
void SetRecordPrecision(io::CAbstract_ostream& out)
{
    out.SetPrecision(kPrecision);
    out.Scientific(true);
}

}  // namespace

// ---------------------------------------------------------------- helpers

io::CAbstract_ostream& EndRecord(io::CAbstract_ostream& out)
{
    // Written as a function from stream to stream so that it can stand in a chain of << after a
    // record.
    out.EndRecord();
    return out;
}

// Allocates a new vector and leaves the source as it is. The caller must hand the result on or
// delete it: the visits below pass it to a setter or hold it in a unique_ptr.
ComplexVector* ConjugateCopy(const ComplexVector& v)
{
    auto* c = new ComplexVector(v);
    for (AComplex& x : *c)
        x.im = -x.im;
    return c;
}

ComplexMatrix* ConjugateCopy(const ComplexMatrix& m)
{
    auto* c = new ComplexMatrix(m);
    AComplex* d = c->Data();
    // Goes through the elements as one flat array, since conjugation does not depend on row or
    // column.
    for (int k = 0; k < c->Size(); ++k)
        d[k].im = -d[k].im;
    return c;
}

namespace {
// Reads a value of the stream's own types, then one optional ','.
template <typename T>
bool ReadThenSkipComma(io::CAbstract_istream& in, T& target)
{
    in >> target;
    // A failed read returns before the peek, so no comma is consumed after a value that could not
    // be read.
    if (in.fail())
        return false;
    // The comma is looked at first and taken only when it is one, so the last value of a list
    // reads as well as those before it. From 1.5,2.5) two reads take both numbers and the comma
    // and leave the bracket to the caller.
    io::CToken t;
    if (in.PeekToken(t) && t.IsSymbol(L','))
        in.NextToken(t);
    return true;
}
}  // namespace

bool ReadPackedValue(io::CAbstract_istream& in, AString& target) { return ReadThenSkipComma(in, target); }
bool ReadPackedValue(io::CAbstract_istream& in, int& target) { return ReadThenSkipComma(in, target); }
bool ReadPackedValue(io::CAbstract_istream& in, double& target) { return ReadThenSkipComma(in, target); }

bool ReadPackedValue(io::CAbstract_istream& in, AComplex& target)
{
    // Reads the real part, then the imaginary part, the order in which WriteComplex writes them.
    // When the first read fails the second is not tried; when the second fails, target.re has
    // already been read.
    return ReadPackedValue(in, target.re) && ReadPackedValue(in, target.im);
}

// ---------------------------------------------------------------- writing

bool PackNetworkSolution(CNetworkDataSolution* solution, bool conjugate, bool binary, io::CAbstract_ostream& out)
{
    // The solution must not be null; VisitNetworkDataSolution checks this before calling. The kind
    // is found once and decides for the whole solution whether points are read as terminal or
    // modal data.
    const int kind = PackedKind(solution);
    const bool terminal = IsTerminalKind(kind);
    out << HeaderItem(solution, kind) << EndRecord;
    if (!solution->GetMatrixEntries().empty())
        out << EntriesBlock(solution);
    out.BeginBlock(AString(L"Fs"));
    // One size holds for all records. A matrix of a point that does not fit it is left out of that
    // record by Square, and the record itself is still written.
    const int n = solution->GetMatrixSize();
    for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it)
        WriteRecord(out, binary, conjugate, it->first, RecordParts(it->second, terminal, n), n);
    out.EndBlock(AString(L"Fs"));
    const io::CBlock pp = PostprocessingBlock(solution);
    if (!pp.Name().empty()) {
        // Written item by item: the count first, on a record of its own.
        out.BeginBlock(pp.Name());
        // The cast in the else branch relies on PostprocessingBlock adding nothing but the named
        // value S and the functions PR and PD. A nested block added there would need a branch of
        // its own here.
        for (const auto& item : pp) {
            if (item->ItemKind() == io::CBlock_item::kNamedValue)
                out << static_cast<const io::CBlock_named_value&>(*item);
            else
                out << static_cast<const io::CBlock_func&>(*item);
            out << EndRecord;
        }
        out.EndBlock(pp.Name());
    }
    return true;
}

// Follows the parts of PackNetworkSolution one by one and adds up the most bytes each can take. A
// change to what is written there or in WriteRecord must be made here too, or the capacity no
// longer covers the output.
size_t PackedNetworkSolutionCapacity(CNetworkDataSolution* solution, bool binary)
{
    if (solution == nullptr)
        return 0;
    // Nothing is written to this stream. It answers the size questions, and for that it needs the
    // same binary mode and precision as the stream that will do the writing.
    io::CToken_ostring probe(0, binary);
    SetRecordPrecision(probe);
    const int kind = PackedKind(solution);
    const bool terminal = IsTerminalKind(kind);
    const int n = solution->GetMatrixSize();
    size_t bytes = 2 * probe.MaxTokenBytes(io::CToken::kBeginBlock, 12) + BoundOfFunc(probe, HeaderItem(solution, kind), 1);
    if (!solution->GetMatrixEntries().empty())
        bytes += BoundOfBlock(probe, EntriesBlock(solution), 1);
    // The begin and end of the Fs block: a name of 2 characters at depth 1, charged twice.
    bytes += 2 * probe.MaxTokenBytes(io::CToken::kBeginBlock, 2, 1);
    const size_t flagBytes = probe.MaxTokenBytes(io::CToken::kSymbol) + probe.MaxTokenBytes(io::CToken::kInt);
    const size_t doubleBytes = probe.MaxTokenBytes(io::CToken::kSymbol) + probe.MaxTokenBytes(io::CToken::kDouble);
    // The cost that does not depend on the matrices: the word F at depth 2, two brackets, the
    // frequency, six flags and the record end. A 1×1 point with S alone adds 2 doubles to this,
    // each with its separator.
    const size_t recordBytes = probe.MaxTokenBytes(io::CToken::kWord, 1, 2) + 2 * probe.MaxTokenBytes(io::CToken::kSymbol) +
                               probe.MaxTokenBytes(io::CToken::kDouble) + 6 * flagBytes + probe.MaxRecordEndBytes();
    for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it)
        bytes += recordBytes + RecordParts(it->second, terminal, n).Doubles(n) * doubleBytes;
    const io::CBlock pp = PostprocessingBlock(solution);
    if (!pp.Name().empty())
        bytes += BoundOfBlock(probe, pp, 1);
    return bytes;
}

// ---------------------------------------------------------------- the visitor

CCoSimulationExportVisitor::CCoSimulationExportVisitor(bool binary, bool conjugate)
    : m_Conjugate(conjugate), m_Binary(binary)
{
}

CCoSimulationExportVisitor::~CCoSimulationExportVisitor() = default;

// The object packs itself, in binary or text as chosen at construction. The conjugate setting has
// no influence on this path.
bool CCoSimulationExportVisitor::VisitObject(io::CStreamio_object* object, void*)
{
    if (!NETWORK_CHECK(object != nullptr, "object"))
        return false;
    m_PackedText = m_Binary ? object->BinaryPack() : object->Pack();
    return true;
}

// Terminal and modal solutions share one path, because PackedKind finds out from the object itself
// which layout applies.
bool CCoSimulationExportVisitor::VisitTerminalSolution(CNetworkTerminalSolution* solution, void* argument)
{
    return VisitNetworkDataSolution(solution, argument);
}

bool CCoSimulationExportVisitor::VisitModalSolution(CNetworkModalSolution* solution, void* argument)
{
    return VisitNetworkDataSolution(solution, argument);
}

bool CCoSimulationExportVisitor::VisitNetworkDataSolution(CNetworkDataSolution* solution, void*)
{
    if (!NETWORK_CHECK(solution != nullptr, "!\"No data!\""))
        return false;
    try {
        // The size is worked out before the stream is made, so the buffer is requested once for
        // the whole solution. The text is built in this local stream and reaches m_PackedText as
        // the last step, after all writing has succeeded.
        io::CToken_ostring out(PackedNetworkSolutionCapacity(solution, m_Binary), m_Binary);
        SetRecordPrecision(out);
        out.BeginBlock(AString(kSolutionItem));
        PackNetworkSolution(solution, m_Conjugate, m_Binary, out);
        out.EndBlock(AString(kSolutionItem));
        m_PackedText = out.Str();
    } catch (const std::exception&) {
        return false;  // out of memory: the packed text stays as it was
    }
    return true;
}

// Stores the block form. Sizing and writing start at depth 0, and both streams keep their default
// number format, unlike the record form with its set precision.
void CCoSimulationExportVisitor::StoreBlock(const io::CBlock& block)
{
    io::CToken_ostring probe(0, m_Binary);
    io::CToken_ostring out(BoundOfBlock(probe, block, 0), m_Binary);
    out << block;
    m_PackedText = out.Str();
}

bool CCoSimulationExportVisitor::VisitKreltTerminalSolution(CKreltTerminalSolution* solution, void*)
{
    if (!NETWORK_CHECK(solution != nullptr, "!\"No data!\""))
        return false;
    // The points are gathered and checked first, so that the conjugation below can run over them
    // twice without meeting one of the wrong type.
    std::vector<CNetworkTerminalData*> points;
    for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it) {
        auto* t = dynamic_cast<CNetworkTerminalData*>(it->second);
        if (!NETWORK_CHECK(t != nullptr, "data"))
            return false;  // checked before anything changed: the solution stays as it is
        points.push_back(t);
    }
    // Conjugating twice restores every value exactly.
    auto conjugateAll = [&points] {
        // Points without a port impedance matrix are passed over in both rounds. The others
        // receive a newly allocated conjugate in place of their matrix.
        for (CNetworkTerminalData* t : points)
            if (const ComplexMatrix* z = t->GetPortImpedanceMatrix())
                t->SetPortImpedance(ConjugateCopy(*z), false);
    };
    bool done = false;
    try {
        // This visit works on the caller's own solution and not on a clone: the impedances are
        // conjugated, the block is written, and the impedances are turned back.
        if (m_Conjugate)
            conjugateAll();
        io::CBlock block(solution->GetItemName());
        if (solution->Write(block, false)) {
            StoreBlock(block);
            done = true;
        }
    } catch (const std::exception&) {
        done = false;
    }
    // Placed after the try block so that it also runs when Write returns false or throws a
    // standard exception. Without it the caller's solution would keep the conjugated impedances.
    if (m_Conjugate)
        conjugateAll();
    return done;
}

bool CCoSimulationExportVisitor::VisitKreltModalSolution(CKreltModalSolution* solution, void*)
{
    if (!NETWORK_CHECK(solution != nullptr, "!\"No data!\""))
        return false;
    try {
        // Renormalize changes the data of a point, so conjugation is done on a clone, which this
        // pointer deletes on every way out. Without conjugation target is the solution itself and
        // nothing is copied.
        std::unique_ptr<CNetworkDataSolution> clone;
        CNetworkDataSolution* target = solution;
        if (m_Conjugate) {
            clone.reset(solution->Clone());
            if (!NETWORK_CHECK(clone != nullptr, "clone"))
                return false;
            target = clone.get();
            for (auto it = target->DataPointsBegin(); it != target->DataPointsEnd(); ++it) {
                auto* point = dynamic_cast<CKreltModalData*>(it->second);
                if (!NETWORK_CHECK(point != nullptr, "data"))
                    return false;
                // The port impedance may be the same object as one of the three characteristic
                // vectors, or a vector of its own. The two cases are told apart by address and not
                // by value, and the loop handles the first.
                const ComplexVector* q = point->GetPortImpedance();
                bool qIsCharacteristic = false;
                for (int kind : {CKreltModalData::kZpi, CKreltModalData::kZvi, CKreltModalData::kZpv}) {
                    const ComplexVector* v = point->GetCharImpedance(kind);
                    if (v == nullptr)
                        continue;
                    ComplexVector* c = ConjugateCopy(*v);
                    const bool isQ = v == q;
                    if (isQ) {
                        qIsCharacteristic = true;
                        // Renormalising comes before the setter below, while the point still holds
                        // the old reference that its data belong to.
                        point->Renormalize(*c);
                    }
                    if (kind == CKreltModalData::kZpi)
                        point->SetZpi(c, false);
                    else if (kind == CKreltModalData::kZvi)
                        point->SetZvi(c, false);
                    else
                        point->SetZpv(c, false);
                    // Done after the conjugate has been set as characteristic impedance, and only
                    // for the vector that was also the port impedance.
                    if (isQ)
                        point->SetPortImpedance(nullptr, false);
                }
                // A port impedance that was none of the three vectors is handled here. The flag
                // keeps a point from being renormalised twice and keeps q from being read after
                // its vector was replaced. Renormalize takes a reference, so the temporary copy is
                // freed here.
                if (q != nullptr && !qIsCharacteristic) {
                    std::unique_ptr<ComplexVector> c(ConjugateCopy(*q));
                    point->Renormalize(*c);
                }
            }
        }
        io::CBlock block(solution->GetItemName());
        if (!target->Write(block, false))
            return false;
        // The item name and the postprocessing setup are taken from the original solution even
        // when the data come from the clone. The setup's block is added only if its Write
        // succeeds; if not, the solution is still stored without it.
        if (CNetworkPostprocSetup* setup = solution->GetPostprocessing()) {
            io::CBlock post(AString(L"Postprocessing"));
            if (setup->Write(post))
                block << post;
        }
        // Reached only once the whole block is built, so the earlier returns leave the packed text
        // of a previous visit in place.
        StoreBlock(block);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
