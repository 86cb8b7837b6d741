// The metal part of a substrate definition: the trace metallization given by project
// materials or values (by material), copied from a layer of the layout stackup (by layer),
// or as a surface resistivity at a frequency (by resistivity). It writes the metal lines of
// the ".SUB" statement and the "Metalization" block of the definition, reduces its metals
// to one effective metal for the layer stack and follows material and stackup changes.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "substrate/DielecBase.h"
#include "ui/setup/ValueParam.h"

#include <set>
#include <vector>

class CSubstrateDef;
class IProductNetlist;

// One metal: a project material or a resistivity value (MET, micro-ohm centimetres) with a
// thickness (T); a metal whose MET text is empty counts as absent.
struct SMetalEntry {
    AString material;
    SValueParam met;
    SValueParam thickness;
    int referenceKind = kRefValue;  // 0 value, 2 material (not stored)
};

enum MetalKind : int { kMetalByMaterial = 0, kMetalByLayer = 1, kMetalByResistivity = 2, kNoMetalPart = 3 };

class CSubsMetalBase {
public:
    explicit CSubsMetalBase(CSubstrateDef* owner);
    virtual ~CSubsMetalBase();

    virtual CSubsMetalBase* Clone() const = 0;
    virtual int GetKind() const = 0;
    // The metal lines of the statement, each beginning with "\n+".
    virtual void WriteNetlistParams(IProductNetlist* netlist, AString& out) = 0;
    // Reads the "Metalization" block of the definition's block: 0, or 2 when an expected
    // item is missing.
    virtual int ReadFromBlock(const io::CBlock& block) = 0;
    virtual bool WriteToBlock(io::CBlock& block) const = 0;
    // The one metal the layer stack takes; true when it names a material.
    virtual bool GetEffectiveMetal(SMetalEntry& out) = 0;
    virtual bool AddMetal(const AString& metal, const AString& thickness, int referenceKind, int unused) = 0;
    // The metals with a MET value (the resistivity kind: its effective metal).
    virtual std::vector<SMetalEntry>& GetMetals(std::vector<SMetalEntry>& out) = 0;
    virtual bool GetMetalAt(AString& material, AString& met, AString& thickness, unsigned index) const = 0;
    virtual bool ResolveReferences() = 0;

    CSubstrateDef* GetOwner() const { return m_owner; }
    void SetOwner(CSubstrateDef* owner) { m_owner = owner; }
    SValueParam& Roughness() { return m_roughness; }
    const SValueParam& Roughness() const { return m_roughness; }

protected:
    CSubsMetalBase(const CSubsMetalBase&) = default;
    CSubsMetalBase& operator=(const CSubsMetalBase&) = delete;
    // "\n+" and the roughness assignment, when it has a value.
    void WriteRoughnessLine(IProductNetlist* netlist, AString& out) const;
    // "Roughness"(text) into the block; the trimmed text of the block's item (2 when missing).
    void WriteRoughness(io::CBlock& block) const;
    int ReadRoughness(const io::CBlock& block);
    double Evaluate(const SValueParam& param) const;

private:
    SValueParam m_roughness;
    CSubstrateDef* m_owner;
};

// What the material and layer kinds share: a list of metals.
class CSubsMetalList : public CSubsMetalBase {
public:
    using CSubsMetalBase::CSubsMetalBase;

    void WriteNetlistParams(IProductNetlist* netlist, AString& out) override;
    bool GetEffectiveMetal(SMetalEntry& out) override;
    std::vector<SMetalEntry>& GetMetals(std::vector<SMetalEntry>& out) override;
    bool GetMetalAt(AString& material, AString& met, AString& thickness, unsigned index) const override;

    const std::vector<SMetalEntry>& GetList() const { return m_metals; }
    std::vector<SMetalEntry>& GetList() { return m_metals; }
    // Empties the list and copies the entries into it.
    void SetMetals(const std::vector<SMetalEntry>& metals) { m_metals = metals; }

protected:
    // One "Metal"(material, MET, T) per entry.
    void WriteMetals(io::CBlock& block) const;
    // Every "Metal" item of the block (any number), in order.
    void ReadMetals(const io::CBlock& block);

private:
    std::vector<SMetalEntry> m_metals;
};

class CSubsMetalInMaterial : public CSubsMetalList {
public:
    using CSubsMetalList::CSubsMetalList;
    CSubsMetalBase* Clone() const override { return new CSubsMetalInMaterial(*this); }
    int GetKind() const override { return kMetalByMaterial; }
    int ReadFromBlock(const io::CBlock& block) override;
    bool WriteToBlock(io::CBlock& block) const override;
    // At most three metals: a value (reference kind 0) or a project material (2).
    bool AddMetal(const AString& metal, const AString& thickness, int referenceKind, int unused) override;
    // Metals of materials take their material's current resistivity.
    bool ResolveReferences() override;
    bool IsDefinitionInUse(int kind, const AString& name) const;
    void GetDefinitionsInUse(int kind, std::set<AString>& names) const;
};

class CSubsMetalInLayer : public CSubsMetalList {
public:
    using CSubsMetalList::CSubsMetalList;
    CSubsMetalBase* Clone() const override { return new CSubsMetalInLayer(*this); }
    int GetKind() const override { return kMetalByLayer; }
    int ReadFromBlock(const io::CBlock& block) override;
    bool WriteToBlock(io::CBlock& block) const override;
    bool AddMetal(const AString& metal, const AString& thickness, int referenceKind, int unused) override;
    bool ResolveReferences() override { return LoadFromLayer(m_layerName); }
    // The metals of the stackup layer's make-up; a missing layer keeps the list.
    bool LoadFromLayer(const AString& layerName);
    const AString& GetLayerName() const { return m_layerName; }
    void SetLayerName(const AString& name) { m_layerName = name; }

private:
    AString m_layerName;
};

class CSubsMetalInResistivity : public CSubsMetalBase {
public:
    explicit CSubsMetalInResistivity(CSubstrateDef* owner);
    CSubsMetalBase* Clone() const override { return new CSubsMetalInResistivity(*this); }
    int GetKind() const override { return kMetalByResistivity; }
    void WriteNetlistParams(IProductNetlist* netlist, AString& out) override;
    int ReadFromBlock(const io::CBlock& block) override;
    bool WriteToBlock(io::CBlock& block) const override;
    bool GetEffectiveMetal(SMetalEntry& out) override;
    bool AddMetal(const AString& metal, const AString& thickness, int referenceKind, int unused) override;
    std::vector<SMetalEntry>& GetMetals(std::vector<SMetalEntry>& out) override;
    bool GetMetalAt(AString&, AString&, AString&, unsigned) const override { return false; }
    bool ResolveReferences() override { return true; }

    SValueParam& RS() { return m_rs; }
    SValueParam& TS() { return m_ts; }
    SValueParam& F() { return m_f; }
    const SValueParam& RS() const { return m_rs; }
    const SValueParam& TS() const { return m_ts; }
    const SValueParam& F() const { return m_f; }

private:
    SValueParam m_rs;
    SValueParam m_ts;
    SValueParam m_f;
};

// A new empty part of kind 0-2; any other kind reports the assertion "0" and gives null.
CSubsMetalBase* CreateMetalPart(int kind, CSubstrateDef* owner);
// The part of the block's "MetalSpecifyType" (or the older "SpecifyResistivity") with its
// "Metalization" read. Kind 3 and kinds outside 0-3 give null; a block with neither key
// gives a by-material part and result 2.
CSubsMetalBase* ReadMetalPart(const io::CBlock& block, int& result, CSubstrateDef* owner);
