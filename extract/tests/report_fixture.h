// A circuit design with two ports (P1 number 1, P2 number 2) and design variables, whose
// setups' solutions serve reports: setups of any analysis kind with sweep definitions, and a
// solved variation of the design's instance holding a small-signal result file.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Sweep.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/smallsig_fixture.h"

class ReportFixture : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        SetDesignVariables({{L"w", L"2"}});
    }

    // The design's variables, in order (name, value text).
    void SetDesignVariables(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> variables)
    {
        PropList vars;
        for (const auto& [name, text] : variables) vars.AddValue(AString(name), AString(text));
        design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
    }

    void PlacePort(const wchar_t* name, const wchar_t* number)
    {
        AString out, err;
        ASSERT_TRUE(design->GetScriptModule(L"Port")->RunScriptCommand(
            L"PlacePort", {ScriptArgInfo(AString(), name), ScriptArgInfo(AString(), L"n1")}, out, err))
            << err.UTF8();
        design->GetSchematic().FindComponent(AString(name))->GetProps().ChangeProp(AString(L"pnum"), AString(number));
    }

    // A new setup of that kind with its sweeps (variable, sweep text); answers the setup's
    // default solution.
    template <class Setup>
    OrvelBaseSolution* AddSetup(const wchar_t* name,
                                std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> sweeps = {})
    {
        auto* setup = new Setup(design, true);
        setup->SetName(name);
        setup->SetOwnerDesign(design);
        SetSweeps(*setup, sweeps);
        EXPECT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, setup));
        auto* host = dynamic_cast<OrvelSimulationSetup*>(
            design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        return host ? host->GetSolution() : nullptr;
    }

    static COrvelSimSetup* DataBlockOf(OrvelBaseSolution* solution)
    {
        auto* host = solution ? dynamic_cast<OrvelSimulationSetup*>(solution->GetSimulationSetup()) : nullptr;
        return host ? host->GetSimSetup() : nullptr;
    }

    // The setup's sweep definitions become these (variable, sweep text), in order.
    static void SetSweeps(COrvelSimSetup& setup, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> sweeps)
    {
        std::vector<std::unique_ptr<SweepDefinition>> made;
        std::vector<SweepDefinition*> list;
        for (const auto& [variable, text] : sweeps) {
            made.push_back(std::make_unique<SweepDefinition>(AString(variable), AString(text)));
            list.push_back(made.back().get());
        }
        setup.SetSweepDefinitions(list);  // copies what it does not hold
    }

    // The solution's variation of the instance's current key, holding the result file of
    // `shape` (kept on disk while the fixture lives).
    OrvelSolutionVariation* Solve(OrvelBaseSolution* solution, const smallsig::Shape& shape)
    {
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID()));
        if (!variation) return nullptr;
        files.push_back(std::make_unique<sdfw::temp_file>(smallsig::File(shape)));
        auto data = std::make_unique<OrvelSolutionData>(AString(files.back()->path()));
        EXPECT_TRUE(data->Load());
        variation->SetSolutionData(std::move(data));
        return variation;
    }

    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    std::vector<std::unique_ptr<sdfw::temp_file>> files;
};
