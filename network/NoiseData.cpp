/*
 * Keeps the noise parameters of a solution as heap records in a map keyed by frequency, and moves
 * them to and from blocks. The solution owns the records through raw pointers, so adding,
 * removing, clearing and failed reads each settle who deletes what. Keys and record frequencies
 * must agree, so a record gets its frequency before it goes into the map. Lookups hand out
 * pointers to the stored records, which end with the record's removal, a clear, an assign or a new
 * read.
 */
#include "network/NoiseData.h"

// ---- CNoiseData ----

CNoiseData::CNoiseData(CNoiseDataSolution* owner, double frequency) : m_Owner(owner), m_Frequency(frequency) {}
CNoiseData::CNoiseData() = default;
CNoiseData::~CNoiseData() = default;

io::ReadError CNoiseData::Read(const io::CBlock& block)
{
    netio::ReadValue(block, L"Frequency", m_Frequency);
    netio::ReadValue(block, L"Fmin", m_Fmin);
    netio::ReadValue(block, L"GoptMag", m_GoptMag);
    netio::ReadValue(block, L"GoptAng", m_GoptAng);
    netio::ReadValue(block, L"Rn", m_Rn);
    return io::kReadOK;
}

bool CNoiseData::Write(io::CBlock& block)
{
    netio::WriteValue(block, L"Frequency", m_Frequency);
    netio::WriteValue(block, L"Fmin", m_Fmin);
    netio::WriteValue(block, L"GoptMag", m_GoptMag);
    netio::WriteValue(block, L"GoptAng", m_GoptAng);
    netio::WriteValue(block, L"Rn", m_Rn);
    return true;
}

bool CNoiseData::SetValues(double fmin, double goptMag, double goptAng, double rn)
{
    m_Fmin = fmin;
    m_GoptMag = goptMag;
    m_GoptAng = goptAng;
    m_Rn = rn;
    return true;
}

void CNoiseData::GetValues(double& fmin, double& goptMag, double& goptAng, double& rn) const
{
    fmin = m_Fmin;
    goptMag = m_GoptMag;
    goptAng = m_GoptAng;
    rn = m_Rn;
}

void CNoiseData::Assign(const CNoiseData& other)
{
    if (&other == this)
        return;
    m_Frequency = other.m_Frequency;
    m_Fmin = other.m_Fmin;
    m_GoptMag = other.m_GoptMag;
    m_GoptAng = other.m_GoptAng;
    m_Rn = other.m_Rn;
}

// ---- CNoiseDataSolution ----

const wchar_t* const CNoiseDataSolution::kNoiseSolutionTypeWords[2] = {L"NoiseResistance", L"NoiseFigure"};

CNoiseDataSolution::CNoiseDataSolution() = default;

// Goes through Assign so that each record is cloned with this solution as its owner. A memberwise
// copy would leave two solutions deleting the same records.
CNoiseDataSolution::CNoiseDataSolution(const CNoiseDataSolution& other)
{
    Assign(other);
}

CNoiseDataSolution::~CNoiseDataSolution()
{
    ClearNoiseData();
}

void CNoiseDataSolution::ClearNoiseData()
{
    // The map holds plain pointers, so clearing it alone would leak the records.
    for (auto& kv : m_Records)
        delete kv.second;
    m_Records.clear();
}

void CNoiseDataSolution::Assign(const CNoiseDataSolution& other)
{
    // Without this test a self-assignment would clear the source before anything was copied from
    // it.
    if (&other == this)
        return;
    ClearNoiseData();
    m_NoiseSolutionType = other.m_NoiseSolutionType;
    for (const auto& kv : other.m_Records)
        AddNoiseData(kv.second);
}

CNoiseData* CNoiseDataSolution::GetNoiseData(double frequency) const
{
    // Matches the key exactly, without tolerance: a record at 1e9 is not found with 1e9 + 1.
    auto it = m_Records.find(frequency);
    return it != m_Records.end() ? it->second : nullptr;
}

CNoiseData* CNoiseDataSolution::AddNoiseData(const CNoiseData* record)
{
    if (record == nullptr)
        return nullptr;
    auto it = m_Records.find(record->GetFrequency());
    if (it != m_Records.end())
        return it->second;
    // The 0.0 only fills the constructor argument. Assign then brings in the real frequency, which
    // has to happen before the key is taken from the copy.
    CNoiseData* copy = new CNoiseData(this, 0.0);
    copy->Assign(*record);
    m_Records.emplace(copy->GetFrequency(), copy);
    return copy;
}

CNoiseData* CNoiseDataSolution::GetOrCreateNoiseData(double frequency)
{
    auto it = m_Records.find(frequency);
    if (it != m_Records.end())
        return it->second;
    CNoiseData* record = new CNoiseData(this, frequency);
    m_Records.emplace(frequency, record);
    return record;
}

bool CNoiseDataSolution::RemoveNoiseData(double frequency)
{
    auto it = m_Records.find(frequency);
    if (it == m_Records.end())
        return false;
    // The record is freed while the iterator still reaches it; after the erase its pointer would
    // be lost.
    delete it->second;
    m_Records.erase(it);
    return true;
}

bool CNoiseDataSolution::Write(io::CBlock& block, bool)
{
    int type = m_NoiseSolutionType;
    if (io::DoDataExchangeEnum(block, false, AString(L"NoiseSolutionType"), 0, 2, kNoiseSolutionTypeWords, type,
                               0) != io::kReadOK)
        return false;
    // An empty solution writes only its type. Read takes an absent "Frequencies" block as no
    // records, so the round trip holds.
    if (m_Records.empty())
        return true;
    io::CBlockPtr frequencies(AString(L"Frequencies"));
    // Map order makes the points come out in ascending frequency.
    for (const auto& kv : m_Records) {
        io::CBlockPtr point(AString(L"DataPoint"));
        kv.second->Write(*point);
        *frequencies << point;
    }
    block << frequencies;
    return true;
}

io::ReadError CNoiseDataSolution::Read(const io::CBlock& block)
{
    ClearNoiseData();
    io::ReadError result = io::kReadOK;
    io::CBlock& mutableBlock = const_cast<io::CBlock&>(block);  // a read exchange does not change the block
    io::DoDataExchangeEnum(mutableBlock, true, AString(L"NoiseSolutionType"), 0, 2, kNoiseSolutionTypeWords,
                           m_NoiseSolutionType, 0);
    io::CBlockPtr holder;
    const io::CBlock* frequencies = netio::FindBlock(block, L"Frequencies", holder);
    if (frequencies == nullptr)
        return result;
    for (auto it = frequencies->begin(); it != frequencies->end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock)
            continue;
        CNoiseData* record = new CNoiseData(this, 0.0);
        const io::ReadError r = record->Read(static_cast<const io::CBlock&>(*item));
        // A partly dropped record is still kept. With any other code the record is not yet in the
        // map, so it must be deleted here; the records read before it stay stored.
        if (r != io::kReadOK && r != io::kReadPartDropped) {
            delete record;
            return r;
        }
        // The first record of a frequency wins. Points at 1e9, 2e9 and 1e9 leave two records and
        // return kReadPartDropped, and the loop still goes on to later points.
        if (!m_Records.emplace(record->GetFrequency(), record).second) {
            delete record;
            result = io::kReadPartDropped;
        }
    }
    return result;
}
