// A design with ports whose setups' host-side setups answer from quantity sets and settings the
// test chooses, so that the extractor's classification and lists can be driven per analysis kind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/QuantityCatalog.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/tests/ProductDesignHelpers.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Report.h"
#include "platform/host/design/ReportCategories.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace quantity_lists_test {

// What the host-side setups answer: quantity sets by kind, named output variables, settings.
struct SetupAnswers {
    // Keyed by QuantityCatalog::Index(kind), not by the kind itself, so a test must fill it
    // through the same index for GetQuantitySet to find the entry.
    std::map<int, QuantitySet> sets;
    OutputVariableMap outputs;
    bool noise = false;
    bool groupDelay = false;
    bool frequencySweepGuess = false;
    std::vector<SweepDefinition> sweeps;
};

// Reads the fixture's SetupAnswers by reference at each call, so a test may still change the
// answers after the setup has been made. The answers must outlive the setup.
class AnsweringSetup : public OrvelSimulationSetup {
public:
    AnsweringSetup(OrvelSolutionMgr* manager, const AString& name, const SetupAnswers& answers)
        : OrvelSimulationSetup(manager, name), m_answers(answers)
    {
    }
    const QuantitySet& GetQuantitySet(int kind) override
    {
        auto it = m_answers.sets.find(QuantityCatalog::Index(kind));
        // A kind the test gave no set answers the empty m_none. Both branches name objects that
        // live on after the call, so the returned reference stays valid.
        return it == m_answers.sets.end() ? m_none : it->second;
    }
    const CannedOutputs& GetCatalogOutputVariables() override { return m_answers.outputs; }
    bool IsNoiseEnabled() override { return m_answers.noise; }
    bool IsGroupDelayEnabled() override { return m_answers.groupDelay; }
    bool UsesFrequencySweepInitialGuess() override { return m_answers.frequencySweepGuess; }
    std::vector<const SweepDefinition*> GetSweepDefinitions() const override
    {
        std::vector<const SweepDefinition*> out;
        // The pointers lead into m_answers.sweeps itself, so they hold only until the test next
        // adds to or clears that vector.
        for (const SweepDefinition& d : m_answers.sweeps) out.push_back(&d);
        return out;
    }

private:
    const SetupAnswers& m_answers;
    const QuantitySet m_none;
};

class QuantityListsTest : public SetupsDesktopTest {
public:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        // Has to be in place before the first AddSetup, so that the host-side setups are
        // AnsweringSetup objects bound to this fixture's answers.
        design->GetSolutionMgr()->SetSetupMaker([this](OrvelSolutionMgr* m, const AString& name) {
            return new AnsweringSetup(m, name, answers);
        });
    }
    void TearDown() override
    {
        // The maker captures this fixture, so it is taken out of the manager before the rest is
        // torn down.
        design->GetSolutionMgr()->SetSetupMaker(nullptr);
        SetupsDesktopTest::TearDown();
    }

    void PlacePort(const AString& name, const AString& number)
    {
        product_testing::PlacePort(design, name.c_str(), number.c_str());
    }
    // Ports Port1 .. PortN, numbered 1 .. N.
    void PlacePorts(int n)
    {
        for (int i = 1; i <= n; ++i) PlacePort(AString::Format(L"Port%d", i), AString::Format(L"%d", i));
    }

    // The extractor of the default solution of a new setup of that kind.
    template <class Setup>
    OrvelSimDataExtractor* AddSetup(const wchar_t* name)
    {
        // The setup's id links the two sides: the solution manager finds the host-side setup by
        // it, and that one's solution holds the extractor. A missing link gives null, which the
        // test has to check.
        Setup* setup = product_testing::AddSetup<Setup>(design, instance, name);
        auto* host = dynamic_cast<OrvelSimulationSetup*>(
            design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        OrvelBaseSolution* solution = host ? host->GetSolution() : nullptr;
        return solution ? solution->GetDataExtractor() : nullptr;
    }

    static QuantitySet Names(std::initializer_list<const wchar_t*> names)
    {
        QuantitySet set;
        // Each name stands for itself: Names({L"A", L"B"}) gives A -> A and B -> B, and a repeated
        // name leaves one entry.
        for (const wchar_t* n : names) set[AString(n)] = AString(n);
        return set;
    }
    // The ids of a list of category names (0 for a name of no category).
    static std::vector<int> Ids(const std::vector<AString>& names)
    {
        std::vector<int> ids;
        for (const AString& name : names) {
            int id = rep::GetCategoryID(name);
            // Custom categories are tried only while the id is still 0, so a built-in id is kept
            // and the first custom match wins. One id is pushed per name, so positions in the
            // result match those in the list.
            for (const rep::Registration& r : rep::GetCustomCategories())
                if (id == 0 && r.second == name) id = r.first;
            ids.push_back(id);
        }
        return ids;
    }

    // Declared before the project, so destroyed after it: the setups of the project's design refer
    // to these answers.
    SetupAnswers answers;
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
};

}  // namespace quantity_lists_test
