// Post-processing settings of a modal network solution: the characteristic impedance each
// matrix entry takes as its port impedance, renormalisation impedances, de-embedding
// distances, modal or terminal output with its differential pairs, and the 0 Hz settings.
// The setup persists as the items of a block its owner names ("Postprocessing",
// "LocalPostprocessing").
//
// Stored blocks are outside input: every vector is read to exactly the size of the counts
// ("NumPorts", "MatrixSize"; extra values are dropped, missing ones stay 0), counts outside
// 0..kMaxCount refuse the read, and every index a setup uses (Modes, DoPortRenorm,
// PortCharImpeds, pair terminal indexes) is checked before use.
#pragma once

#include <utility>
#include <vector>

#include "network/ComplexVector.h"
#include "network/NetworkBlockIO.h"

class CNetworkModalData;

// A differential pair: two terminals of a port that terminal data shows as a differential
// and a common-mode entry.
class CKreltDifferentialPair {
public:
    CKreltDifferentialPair() = default;
    CKreltDifferentialPair(const CKreltDifferentialPair& other) = default;
    CKreltDifferentialPair& operator=(const CKreltDifferentialPair& other) = default;
    virtual ~CKreltDifferentialPair() = default;

    // 0, or -1 when the block reports an error. Absent keys leave their fields unchanged.
    virtual int Read(const io::CBlock& block);
    // True unless the block reports an error.
    virtual bool Write(io::CBlock& block);

    bool IsEqual(const CKreltDifferentialPair& other) const;

    AString PortName;
    AString DiffName;
    int PosTerminalIndex = -1;
    AString CommonName;
    int NegTerminalIndex = -1;
};

class CNetworkPostprocSetup {
public:
    // Characteristic-impedance kinds of a field-solver data point.
    enum CharImpedanceKind : int { kZpi = 64, kZvi = 128, kZpv = 256 };
    // Largest port or entry count a stored block may give.
    static constexpr int kMaxCount = 1 << 16;

    CNetworkPostprocSetup() = default;
    CNetworkPostprocSetup(const CNetworkPostprocSetup& other);
    // From the per-port mode counts (negative counts count as 0).
    explicit CNetworkPostprocSetup(std::vector<int> modes);
    CNetworkPostprocSetup& operator=(const CNetworkPostprocSetup&) = delete;
    virtual ~CNetworkPostprocSetup();

    // Copies every persistent field (deep copies, new pairs) and the explicit-entry flags;
    // the combined impedances are discarded. The flags are not stored: a setup read from a
    // block holds Impeds without flags, and every entry then counts as explicit.
    virtual CNetworkPostprocSetup& Assign(const CNetworkPostprocSetup& other);
    virtual bool IsEqual(const CNetworkPostprocSetup& other) const;
    // Appends the setup's items; false when a pair could not be written.
    virtual bool Write(io::CBlock& block);
    // 0, or -1 for a missing "Modes", "DoPortRenorm" or "PortCharImpeds", bad counts or a
    // block error; a failing pair's result is passed on. What was read stays.
    virtual int Read(const io::CBlock& block);

    bool IsRenormalizing() const { return DoRenorm || Impeds != nullptr; }
    bool IsDeembedding() const { return DoDeembed || Dists != nullptr; }
    const RealVector* GetDeembedDistances() const { return Dists != nullptr ? Dists : DefaultDists; }
    bool IsActive() const;
    // Impeds with 0 entries taken from DefaultImpeds (built once and kept), else
    // DefaultImpeds; may be null.
    const ComplexVector* GetRenormImpedances();
    // Sets the point's port impedances from its characteristic impedances (modal setups
    // and points that have them only).
    void ApplyPortImpedances(CNetworkModalData* point);
    // Local renormalisation (matrix entry, impedance) and de-embedding (port, distance).
    void SetLocal(const std::vector<std::pair<int, AComplex>>& renormImpeds,
                  const std::vector<std::pair<int, double>>& deembedDists);
    void ClearLocal();
    void SetDefaults(bool isModal, const ComplexVector* defaultImpeds, const RealVector* defaultDists);
    // Gives the pairs' terminals their own port impedances back and deletes the pairs.
    void RemoveDifferentialPairs();

    // Mode count of port i, 0 outside Modes.
    int GetModes(int port) const;
    // Characteristic-impedance kind of entry j, Zpi outside PortCharImpeds.
    int GetCharImpedanceKind(int entry) const;
    // Whether port i has fixed default impedances (false outside DoPortRenorm).
    bool IsPortRenormFixed(int port) const;

    int mNumPorts = 0;
    int mMatrixSize = 0;
    bool IsModal = true;
    bool DoRenorm = false;
    bool DoDeembed = false;
    bool UseZpiOnly = true;
    ComplexVector* PortImpeds = nullptr;
    ComplexVector* DefaultImpeds = nullptr;
    ComplexVector* Impeds = nullptr;
    RealVector* DefaultDists = nullptr;
    RealVector* Dists = nullptr;
    bool LosslessDeembed = true;
    std::vector<int> Modes;
    std::vector<bool> DoPortRenorm;
    std::vector<int> PortCharImpeds;
    double ImpedMultiplier = 1.0;
    std::vector<CKreltDifferentialPair*> DiffPairs;
    bool ExtrapToDC = false;
    bool DoDCSnapping = false;
    double DCSnapTolerance = 0.0;

private:
    void DiscardCombined();
    void ClearPairs();

    ComplexVector* m_Combined = nullptr;
    std::vector<bool> m_ExplicitEntries;
};
