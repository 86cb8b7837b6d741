// The contexted extractor of one solution: the report system's second way to the results. It
// answers which solution versions have data, which design variables parameterise the solved
// variations, which quantity id a quantity name has, and hands out the solution instances of a
// report definition, one per solved variation, made on demand and kept in the variations.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/ContextedExtraction.h"

class ColumnBufferPool;
class OrvelBaseSolution;
class OrvelSimDataExtractor;
class OrvelSolutionInstance;
class OrvelSolutionVariation;
class Variable;

class OrvelSimDataExtractorCU : public ISimDataExtractor2 {
public:
    static constexpr int kInterfaceID = 55737;

    // The contexted extractor of a solution (not owned; the solution's data extractor owns
    // this object).
    explicit OrvelSimDataExtractorCU(OrvelBaseSolution* solution);
    // Deletes nothing: the instances belong to their variations.
    ~OrvelSimDataExtractorCU() override;
    OrvelSimDataExtractorCU(const OrvelSimDataExtractorCU&) = delete;
    OrvelSimDataExtractorCU& operator=(const OrvelSimDataExtractorCU&) = delete;

    // The first out pointer gets a new copy of the report definition, the second a new
    // NullDefinition; an object an out pointer held before is deleted when it differs.
    void MakeDefinitions(IClonableDefinition*& quantityDefinition, IClonableDefinition*& contextDefinition,
                         const ReportTypeSolutionDefinition& reportDefinition) override;
    // With C the closest version with data, V the current version and A the alias version:
    // A when C is V (and an alias is set), else C.
    long GetVersionWithData(int argument) override;
    // A when C is V (and an alias is set), else V.
    long GetCurrentVersion(int argument) override;
    // Appends the version of the variation of every available key (all versions, in list
    // order), then A when C is V and A differs from V.
    void GetAvailableVersions(std::vector<long>& versions, int argument) override;
    // Appends the design's variables that no sweep of the setup sweeps (names compared
    // without regard to case), in their order.
    void GetVariationVariables(std::vector<Variable*>& variables, int first, int second) override;
    // Appends the instances of the definition: only the active variation's while the
    // solution's update is in progress; else those of the variations of the version (the
    // alias version and id::invalidID stand for the current one). Missing instances are made
    // and cached in their variation.
    void GetSolutionInstances(std::vector<IContextedSolutionInstance*>& instances,
                              const IDerivedDataDefinition* definition, long version) override;
    // The id of a quantity name classified in the definition's domain; a name that does not
    // classify is retried as its first character + "(" + the rest + ")" ("S21" as "S(21)").
    // The invalid id, with the state unchanged, when neither form classifies.
    long GetQuantityID(ValueState& state, const AString& quantity, const ReportTypeSolutionDefinition& definition,
                       int argument) override;
    // This object for ids 55737 and 0, else null.
    void* GetInterface(int id) override;
    int GetInterfaceID() const override { return kInterfaceID; }
    // The host's last query of the interface: true.
    virtual bool IsContexted() const { return true; }

    // The name the solution's data extractor gives a quantity id; false when it has none.
    bool GetQuantityName(long id, AString& name) const;
    // The parameter type, unit type and decibel kind of a quantity name in a report domain,
    // as the data extractor classifies it; false when it does not know the name.
    virtual bool ClassifyQuantity(const AString& name, int domain, int& parameterType, int& unitType,
                                  int& dbKind) const;
    // The result-data name of a report quantity name in a domain.
    virtual AString GetResultQuantityName(const AString& name, int domain) const;
    // Names no result data lists that a column filler still knows how to compute.
    virtual bool IsCharacteristicImpedanceName(const AString& name) const;
    virtual bool IsDynamicLinkOutputName(const AString& name) const;

    OrvelBaseSolution* GetSolution() const { return m_TheSolution; }
    // The solution's data extractor (null without a solution).
    OrvelSimDataExtractor* GetDataExtractor() const;

    // The column memory that the point-set loads of the solution's instances keep from one
    // load to the next: a load swaps the kept pool for its own empty one when it starts, and
    // its own (the memory of the columns it made) back when it ends.
    void SwapColumnPool(ColumnBufferPool& pool);
    // Frees the kept column memory.
    void ReleaseColumnPool();

private:
    // The instance a variation caches for the definition, made and cached when missing.
    OrvelSolutionInstance* InstanceOf(OrvelSolutionVariation* variation, const IDerivedDataDefinition& definition);
    // A when C is V and an alias is set; otherwise `otherwise`.
    long AliasWhenCurrentHasData(long otherwise) const;

    OrvelBaseSolution* m_TheSolution;
    std::mutex m_poolLock;
    std::unique_ptr<ColumnBufferPool> m_pool;
};
