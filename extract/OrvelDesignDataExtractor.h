// The design-level data extractor of one analysis setup: what the report system asks of a
// setup before or without results. It has no quantities, categories, domains or sweeps of
// its own; output variables and edit questions go to the solution manager, and it offers
// the value-conversion function names of a display type.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/values/Value.h"

class BaseSolutionManager;
class OrvelBaseSimulationSetup;

class OrvelDesignDataExtractor : public IDesignDataExtractor, public IValueParser {
public:
    // Neither is owned; the setup makes its extractor and keeps it. The report context is
    // the design-level one (domain 3).
    OrvelDesignDataExtractor(BaseSolutionManager* manager, OrvelBaseSimulationSetup* setup);
    ~OrvelDesignDataExtractor() override;
    OrvelDesignDataExtractor(const OrvelDesignDataExtractor&) = delete;
    OrvelDesignDataExtractor& operator=(const OrvelDesignDataExtractor&) = delete;

    OrvelBaseSimulationSetup* GetSimulationSetup() const { return mSimulationSetup; }
    const SimValueContext& GetSimValueContext() const { return m_context; }

    // IDesignDataExtractor
    IValueParser* GetIValueParser() override { return this; }
    BaseSolutionManager* GetISolutionMgr() const override { return m_manager; }
    // The name reports show for the setup's default solution; empty without a setup or one.
    AString GetSolutionDisplayName() const override;
    bool IsSupportedReportTypes(const std::vector<int>& reportTypes) const override { return !reportTypes.empty(); }
    int GetReportSweeps(std::vector<SweepBase*>&, int, const SimValueContext*, int, bool) override { return 0; }
    // No categories and no quantities: the lists are left as they are.
    void GetCategoryNames(int, const AString&, std::vector<AString>&) const override {}
    int GetMatrixQuantityNames(std::vector<AString>& names) const override { return static_cast<int>(names.size()); }
    void GetQuantityNames(int, const AString&, const AString&, std::vector<AString>&) const override {}
    int GetAllQuantityNamesForAllContextsGivenDomain(std::vector<AString>&, int) const override { return 0; }
    // The conversion function names of a display type (1 to 7) for a value state; any other
    // display type adds nothing and answers 0.
    int GetFunctionNames(std::vector<AString>& names, const ValueState& state, int reportType,
                         int displayType) const override;
    // Every text is a unitless plain quantity here: unit class 15, decibel kind 1, no
    // parameter type.
    bool GetQuantityValueStateInContext(const AString& quantity, const SimValueContext& context,
                                        ValueState& state) override;
    int GetDomainNames(std::vector<AString>&, int) const override { return 0; }
    // The setup's variables for the report type (no domain); 0 without a setup.
    int GetSweepVariables(std::vector<Variable*>& variables, int reportType, const SimValueContext* context) override;
    void SetSimValueContext(const SimValueContext& context) override { m_context = context; }
    bool HasContexts() const override { return false; }
    AString GetContextUILabel() const override { return AString(); }
    void GetContexts(int, std::vector<AString>&) const override {}
    long GetContextID(const AString&) const override;
    AString GetContextName(long) const override { return AString(); }
    bool IsExpressionAffectedByMinorEdits(BrevixCommand* command, const AString& text) const override;
    bool IsSimContextDataAffectedByMinorEdits(BrevixCommand* command, const SimValueContext& context,
                                              int number) const override;

    // The quantity names of a category in the extractor's own report context; answers the
    // length of the list (nothing is added).
    int GetQuantityNamesInOwnContext(std::vector<AString>& names, const AString& category, int reportType = 0) const;

    // IValueParser
    // An output variable of the solution manager: a new value of its expression (the
    // caller owns it). Any other text: null, with `error` saying so.
    ValueBase* ParseText(const AString& text, int defaultUnits, AString& error) override;
    double GetRealValueAtPoint(const ValueBase*) override { return 0.0; }
    std::complex<double> GetComplexValueAtPoint(const ValueBase*) override { return {0.0, 0.0}; }
    // An output variable's state (of its expression's kind of value), else the state of the
    // text in the extractor's context; always known.
    bool GetValueStateFromText(const AString& text, ValueState& state) override;

    // The state every text without one of its own has: unit class 15, decibel kind 1,
    // parameter type 0.
    static ValueState PlainValueState();

private:
    BaseSolutionManager* m_manager;
    OrvelBaseSimulationSetup* mSimulationSetup;
    SimValueContext m_context;
};
