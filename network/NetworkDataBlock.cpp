// Block forms of the network data points.
#include "network/NetworkData.h"

#include <cmath>
#include <limits>

#include "network/KreltModalData.h"
#include "network/KreltTerminalData.h"
#include "network/NetworkTerminalData.h"
#include "platform/host/nport/DataNumber.h"

namespace {

// A matrix block may leave trailing values of a row out (they read as zero), but only for
// small matrices: the rows of larger ones must carry their values, so that a block can
// never make the reader set aside far more memory than the block itself takes.
constexpr int kShortRowsLimit = 16;

// The nested blocks of `block` (its rows) holding at least `values` items each.
int RowsHolding(const io::CBlock& block, size_t values)
{
    int found = 0;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock && static_cast<const io::CBlock*>(item)->Size() >= values)
            ++found;
    }
    return found;
}

// Shape of a matrix block as its "m" and "n" say (defaults 1 and 0), and rows enough to
// fill it; checked before anything is allocated.
bool MatrixBlockFits(const io::CBlock& block, int n)
{
    int m = 1, cols = 0;
    const io::CBlock_named_value* mv = block.FindValue(AString(L"m"));
    const io::CBlock_named_value* nv = block.FindValue(AString(L"n"));
    if ((mv != nullptr && !mv->Value().Query(m)) || (nv != nullptr && !nv->Value().Query(cols)))
        return false;
    if (m != n || cols != n)
        return false;
    return RowsHolding(block, n <= kShortRowsLimit ? 0 : static_cast<size_t>(n)) >= n;
}

// The same for a vector block: its one row.
bool VectorBlockFits(const io::CBlock& block, int n)
{
    return RowsHolding(block, n <= kShortRowsLimit ? 0 : static_cast<size_t>(n)) >= 1;
}

enum MatrixRead { kAbsent, kRead, kFailed };

// Reads the nested matrix block key into held (an n×n zero matrix made when none is held);
// on failure held is deleted and left null.
MatrixRead ReadSquareMatrix(const io::CBlock& block, const wchar_t* key, int n, ComplexMatrix*& held)
{
    io::CBlockPtr nested = block.FindBlock(AString(key));
    if (!nested)
        return kAbsent;
    bool ok = MatrixBlockFits(*nested, n);
    if (ok) {
        if (held == nullptr)
            held = new ComplexMatrix(n, n);
        ok = held->ReadBlock(nested.get());
    }
    if (!ok) {
        delete held;
        held = nullptr;
        return kFailed;
    }
    return kRead;
}

MatrixRead ReadVector(const io::CBlock& block, const wchar_t* key, int n, ComplexVector*& held)
{
    io::CBlockPtr nested = block.FindBlock(AString(key));
    if (!nested)
        return kAbsent;
    const bool fits = VectorBlockFits(*nested, n);
    if (fits && held == nullptr)
        held = new ComplexVector(n);
    if (!fits || !held->ReadBlock(nested.get())) {
        delete held;
        held = nullptr;
        return kFailed;
    }
    return kRead;
}

}  // namespace

// ---- CNetworkData ----

AString CNetworkData::GetItemName() const
{
    return AString(L"DataPoint");
}

io::ReadError CNetworkData::DoDataExchange(io::CBlock& block, bool read)
{
    if (read)
        return Read(block);
    return Write(block) ? io::kReadOK : io::kReadPartDropped;
}


bool CNetworkData::Write(io::CBlock& block)
{
    netio::WriteValue(block, L"Frequency", m_Frequency);
    int type = m_DataType;
    const io::ReadError r = io::DoDataExchangeEnum(block, false, AString(L"DataType"), 0, 4, CNetworkData::kDataTypeWords, type, 0);
    if (r != 0 && r != 1 && r != 2)
        return false;
    if (m_SMatrix != nullptr && !m_SDerived)
        m_SMatrix->WriteBlock(block, L"SMatrix");
    if (m_YMatrix != nullptr && !m_YDerived)
        m_YMatrix->WriteBlock(block, L"YMatrix");
    if (m_ZMatrix != nullptr && !m_ZDerived)
        m_ZMatrix->WriteBlock(block, L"ZMatrix");
    return true;
}

io::ReadError CNetworkData::Read(const io::CBlock& block)
{
    // A point is kept in frequency order: without a frequency that reads as a finite number
    // it cannot be, and the caller drops it (NaN).
    double frequency = std::numeric_limits<double>::quiet_NaN();
    const io::CBlock_named_value* given = block.FindValue(AString(L"Frequency"));
    if (given == nullptr || !ReadDataNumber(given->Value(), frequency) || !std::isfinite(frequency))
        frequency = std::numeric_limits<double>::quiet_NaN();
    m_Frequency = frequency;
    io::DoDataExchangeEnum(const_cast<io::CBlock&>(block), true, AString(L"DataType"), 0, 4, CNetworkData::kDataTypeWords,
                           m_DataType, 0);
    const int n = GetMatrixSize();
    if (m_Owner == nullptr || n <= 0)
        return io::kReadOK;
    struct {
        const wchar_t* key;
        ComplexMatrix** held;
        bool* derived;
    } matrices[] = {{L"SMatrix", &m_SMatrix, &m_SDerived},
                    {L"YMatrix", &m_YMatrix, &m_YDerived},
                    {L"ZMatrix", &m_ZMatrix, &m_ZDerived}};
    for (auto& m : matrices) {
        switch (ReadSquareMatrix(block, m.key, n, *m.held)) {
        case kFailed: return io::kReadPartDropped;
        case kRead: *m.derived = false; break;
        case kAbsent: break;
        }
    }
    return io::kReadOK;
}

// ---- CNetworkModalData ----

bool CNetworkModalData::Write(io::CBlock& block)
{
    if (!CNetworkData::Write(block))
        return false;
    if (m_PortImpedance != nullptr)
        m_PortImpedance->WriteBlock(block, L"PortImpedance");
    if (m_Gamma != nullptr)
        m_Gamma->WriteBlock(block, L"Gamma");
    if (m_TerminalTransform != nullptr)
        m_TerminalTransform->WriteBlock(block, L"TerminalTransform");
    return true;
}

io::ReadError CNetworkModalData::Read(const io::CBlock& block)
{
    io::ReadError result = CNetworkData::Read(block);
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    const int n = GetMatrixSize();
    if (n <= 0)
        return result;
    if (ReadVector(block, L"PortImpedance", n, m_PortImpedance) == kFailed)
        result = io::kReadPartDropped;
    if (ReadVector(block, L"Gamma", n, m_Gamma) == kFailed)
        result = io::kReadPartDropped;
    if (ReadSquareMatrix(block, L"TerminalTransform", n, m_TerminalTransform) == kFailed)
        result = io::kReadPartDropped;
    return result;
}

// ---- CNetworkTerminalData ----

bool CNetworkTerminalData::Write(io::CBlock& block)
{
    if (!CNetworkData::Write(block))
        return false;
    if (m_PortImpedance != nullptr)
        m_PortImpedance->WriteBlock(block, L"PortImpedance");
    if (m_Gamma != nullptr)
        m_Gamma->WriteBlock(block, L"Gamma");
    if (m_Transform != nullptr)
        m_Transform->WriteBlock(block, L"Transform");
    return true;
}

io::ReadError CNetworkTerminalData::Read(const io::CBlock& block)
{
    const io::ReadError base = CNetworkData::Read(block);
    if (base != io::kReadOK && base != io::kReadPartDropped)
        return base;
    const int n = GetMatrixSize();
    if (n <= 0)
        return io::kReadOK;
    if (ReadSquareMatrix(block, L"PortImpedance", n, m_PortImpedance) == kFailed ||
        ReadSquareMatrix(block, L"Gamma", n, m_Gamma) == kFailed ||
        ReadSquareMatrix(block, L"Transform", n, m_Transform) == kFailed)
        return io::kReadPartDropped;
    // A matrix the base read dropped is reported too, not hidden behind success.
    return base;
}

// ---- CKreltModalData ----

bool CKreltModalData::Write(io::CBlock& block)
{
    if (!CNetworkModalData::Write(block))
        return false;
    if (m_Zpi != nullptr)
        m_Zpi->WriteBlock(block, L"Zpi");
    if (m_Zpv != nullptr)
        m_Zpv->WriteBlock(block, L"Zpv");
    if (m_Zvi != nullptr)
        m_Zvi->WriteBlock(block, L"Zvi");
    if (m_TerminalTMatrix != nullptr)
        m_TerminalTMatrix->WriteBlock(block, L"TerminalTMatrix");
    if (m_TerminalPMatrix != nullptr)
        m_TerminalPMatrix->WriteBlock(block, L"TerminalPMatrix");
    return true;
}

io::ReadError CKreltModalData::Read(const io::CBlock& block)
{
    io::ReadError result = CNetworkModalData::Read(block);
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    const int n = GetMatrixSize();
    if (n <= 0)
        return result;
    // A member that does not read is dropped; the others are still read.
    for (auto [key, held] : {std::pair{L"Zpi", &m_Zpi}, std::pair{L"Zpv", &m_Zpv}, std::pair{L"Zvi", &m_Zvi}})
        if (ReadVector(block, key, n, *held) == kFailed)
            result = io::kReadPartDropped;
    for (auto [key, held] : {std::pair{L"TerminalTMatrix", &m_TerminalTMatrix},
                             std::pair{L"TerminalPMatrix", &m_TerminalPMatrix}})
        if (ReadSquareMatrix(block, key, n, *held) == kFailed)
            result = io::kReadPartDropped;
    return result;
}

bool CKreltTerminalData::Write(io::CBlock& block)
{
    if (!CNetworkData::Write(block))
        return false;
    if (m_T != nullptr)
        m_T->WriteBlock(block, L"TMatrix");
    if (m_P != nullptr)
        m_P->WriteBlock(block, L"PMatrix");
    return true;
}

io::ReadError CKreltTerminalData::Read(const io::CBlock& block)
{
    const io::ReadError result = CNetworkData::Read(block);
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    const int n = GetMatrixSize();
    if (n < 1)
        return io::kReadOK;
    if (ReadSquareMatrix(block, L"TMatrix", n, m_T) == kFailed ||
        ReadSquareMatrix(block, L"PMatrix", n, m_P) == kFailed)
        return io::kReadPartDropped;
    return io::kReadOK;
}
