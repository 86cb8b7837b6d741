// Network quantities for the host's reports: keeps the network solutions of the solved
// variations and a quantity parser built on one of them, and evaluates a quantity at the
// current variation and frequency. Options of a name (reference impedances, de-embedding
// distances) act through a temporary post-processing setup that the solution carries for
// the one evaluation; every failure gives NaN.
//
// The last name evaluated keeps its parse, its options and its temporary setup, and the
// last variation its solution, so that a sweep of one quantity parses, looks up and
// allocates nothing per value after the first.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "network/AComplex.h"
#include "network/NetworkDataQuantityParser.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/VariationKeyCompare.h"

class CNetworkDataSolution;
class CNetworkModalSolution;
class CNetworkPostprocSetup;
class SimValue;
class Variable;

class CNetworkDataPostProcessor {
public:
    CNetworkDataPostProcessor(const std::map<AString, CNetworkDataSolution*>& solutions, bool terminalCategories);
    virtual ~CNetworkDataPostProcessor();
    CNetworkDataPostProcessor(const CNetworkDataPostProcessor&) = delete;
    CNetworkDataPostProcessor& operator=(const CNetworkDataPostProcessor&) = delete;

    virtual void GetCategories(void* unused, int selector, std::vector<AString>& out, void* unused2);
    virtual void Reserved1(void*) {}
    virtual double GetRealValue(const SimValue& value);
    virtual AComplex GetComplexValue(const SimValue& value);
    virtual void Reserved2() {}
    virtual void BuildCategoryList(void* unused);

    void SetSolutions(const std::map<AString, CNetworkDataSolution*>& solutions, bool terminalCategories);
    void RebuildParser(bool terminalCategories);

    void ListQuantityNames(const AString& category, const AString& text, std::vector<AString>& out, bool vswr);
    bool ParseQuantity(const AString& name, int& kind, int& row, int& col, std::vector<ComplexValue>& impedances,
                       std::vector<ComplexValue>& distances);
    bool GetQuantityCategory(const AString& name, AString& categoryName, int& categoryNumber);
    static bool IsComplexQuantity(const AString& name);
    // The temporary setup through which a name's options act on a modal solution: the
    // impedances (per matrix entry) and distances (per port) as its defaults.
    static std::unique_ptr<CNetworkPostprocSetup> MakeOptionSetup(const CNetworkModalSolution& solution,
                                                                  const std::vector<ComplexValue>& impedances,
                                                                  const std::vector<ComplexValue>& distances);

    // The variables whose current values select the variation; the owner fills them.
    std::vector<Variable*>& Variables() { return m_Variables; }
    NetworkDataQuantityParser* GetParser() const { return m_QuantityParser.get(); }

private:
    // The parse of the last name, with its options as a ready temporary setup.
    struct ParsedName {
        AString name;
        bool ok = false;
        int kind = 0, row = 0, col = 0;
        std::vector<ComplexValue> impedances, distances;
        std::unique_ptr<CNetworkPostprocSetup> setup;  // null without options
        const CNetworkDataSolution* setupFor = nullptr;
    };

    // The value of the name at the current variation and frequency; NaN on any failure.
    AComplex Evaluate(const AString& name);
    const ParsedName& Parse(const AString& name);
    CNetworkDataSolution* CurrentSolution();
    void ForgetCaches();

    std::vector<Variable*> m_Variables;
    std::map<VariationKeyCompare, CNetworkDataSolution*> m_Variations;
    std::unique_ptr<NetworkDataQuantityParser> m_QuantityParser;

    ParsedName m_Last;
    // The variation of the last evaluation: the variables' values then and its solution.
    std::vector<Value> m_LastValues;
    bool m_HaveVariation = false;
    CNetworkDataSolution* m_LastSolution = nullptr;
};
