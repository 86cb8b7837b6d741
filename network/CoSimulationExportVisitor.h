// Co-simulation packing: a network solution turned into the one string the simulator engine
// asks for during an analysis, and such a string turned back into a solution.
//
// Field-solver solutions are packed as their own block; every other solution in the record
// form: block "SolutionData" holding the header item A(kind, SolutionType, Name,
// AdaptivePass), the matrix entries in block "Ps" (one P(...) each), one frequency record
// F(f, six presence flags, values) per stored point in block "Fs" and, for modal solutions
// with an active post-processing setup, its impedances and distances in block "PP". Both go
// through the host's token streams, text or binary. The unpacking side reads the text form.
//
// Packed strings come from outside (the engine, N-port data objects): every count read from
// one is checked against what the string can hold before it sizes anything, and a malformed
// string gives null.
#pragma once

#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"
#include "network/NetworkVisitors.h"
#include "platform/host/core/AString.h"
#include "platform/host/core/Token.h"
#include "platform/win/Bstr.h"

class CNetworkDataSolution;

class CCoSimulationExportVisitor : public CNetworkSolutionVisitor {
public:
    CCoSimulationExportVisitor(bool binary, bool conjugate);
    ~CCoSimulationExportVisitor() override;

    // The packed form of the object (binary or text by the visitor's mode).
    bool VisitObject(io::CStreamio_object* object, void* argument = nullptr) override;
    // Field-solver solutions: their block, with the port impedances conjugated when asked.
    bool VisitKreltTerminalSolution(CKreltTerminalSolution* solution, void* argument = nullptr) override;
    bool VisitKreltModalSolution(CKreltModalSolution* solution, void* argument = nullptr) override;
    bool VisitTerminalSolution(CNetworkTerminalSolution* solution, void* argument = nullptr) override;
    bool VisitModalSolution(CNetworkModalSolution* solution, void* argument = nullptr) override;
    // The record form; false (packed text unchanged) for a null solution.
    bool VisitNetworkDataSolution(CNetworkDataSolution* solution, void* argument = nullptr) override;

    // The result of the last successful visit; empty before.
    AString m_PackedText;
    bool m_Conjugate;
    bool m_Binary;

private:
    // The block written to a token string stream sized for it, kept as the packed text.
    void StoreBlock(const io::CBlock& block);
};

// Writes the record form's items (header, "Ps", "Fs", "PP") into an open stream; true.
bool PackNetworkSolution(CNetworkDataSolution* solution, bool conjugate, bool binary, io::CAbstract_ostream& out);
// Bytes the record form of the solution can take at most in a stream of that mode, with
// precision 15 in scientific notation: a stream reserved to it never grows while packing.
size_t PackedNetworkSolutionCapacity(CNetworkDataSolution* solution, bool binary);

// A new solution from a packed string (the record form, else the block form), owned by the
// caller; null when the string gives none.
CNetworkDataSolution* UnpackNetworkSolution(BSTR packed);
// The record-form reader: a new solution or null.
CNetworkDataSolution* ParsePackedNetworkSolution(const AString& packed);
// What every unpacked solution goes through before use: differential pairs of a modal
// setup removed; several stored frequencies of a non-interpolating type interpolate.
void PrepareUnpackedSolution(CNetworkDataSolution* solution);

// New copies holding the complex conjugate of every element; the caller owns them.
ComplexVector* ConjugateCopy(const ComplexVector& v);
ComplexMatrix* ConjugateCopy(const ComplexMatrix& m);

// Reads one value and skips one ',' after it; false (stream failed) when the next token is
// not such a value. A complex value is its real part then its imaginary part.
bool ReadPackedValue(io::CAbstract_istream& in, AString& target);
bool ReadPackedValue(io::CAbstract_istream& in, int& target);
bool ReadPackedValue(io::CAbstract_istream& in, double& target);
bool ReadPackedValue(io::CAbstract_istream& in, AComplex& target);

// Manipulator: out << EndRecord ends the current record of the stream.
io::CAbstract_ostream& EndRecord(io::CAbstract_ostream& out);

extern "C" {
// The stand-in host's packing commands. Pack: the solution of the "SolutionData" block file
// at path, packed as the engine asks for it (binary != 0: the binary form), handed to `out`
// as bytes. Unpack: the packed text of the file at path unpacked, handed to `out` as the
// listing of a network solution. Both answer 0; 1 when the file cannot be read or gives no
// solution: `error` then gets the reason.
__attribute__((visibility("default"))) int TarvicPackNetworkFile(const char* path, int binary,
                                                                 void (*out)(const char* bytes, size_t size, void* context),
                                                                 void (*error)(const char* text, void* context),
                                                                 void* context);
__attribute__((visibility("default"))) int TarvicUnpackNetworkFile(const char* path,
                                                                   void (*out)(const char* text, void* context),
                                                                   void (*error)(const char* text, void* context),
                                                                   void* context);
}
