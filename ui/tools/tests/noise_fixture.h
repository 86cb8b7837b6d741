// A saved project with a design "Amp" (components R1, R2 and Q1 on its schematic) and a
// linear network analysis "LNA1", and result files of a noise analysis for its solved
// variation: the noise output devices, the contributor topology (R1 thermal, R2 thermal,
// Q1 shot and flicker) and the contribution array over three frequencies, at one point per
// combination of optional other sweeps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/tests/ProductDesignHelpers.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/LNASetup.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "soldata/tests/smallsig_fixture.h"

namespace noisetest {

using namespace sdfw;

struct NoiseShape {
    std::vector<double> frequencies{1e9, 2e9, 4e9};
    std::vector<std::string> devices{"V(out)", "I(Probe)"};
    // Outputs E of the contribution array (devices unless set otherwise).
    int outputs = -1;
    std::vector<std::string> components{"R1", "R2", "Q1"};
    std::vector<std::string> topologies{"resistor", "resistor", "bjt"};
    std::vector<int32_t> contributorComponents{0, 1, 2, 2};
    std::vector<std::string> sources{"thermal", "thermal", "shot", "flicker"};
    std::vector<std::pair<std::string, std::vector<double>>> grid;  // other sweeps
    // Density at point p, frequency f, output o, contributor c.
    std::function<double(size_t p, size_t f, int o, int c)> density = [](size_t p, size_t f, int o, int c) {
        return 1000.0 * double(p) + 100.0 * double(f) + 10.0 * o + c + 1;
    };
};

inline bytes NoiseFile(const NoiseShape& s)
{
    smallsig::Shape shape;
    shape.frequencies = s.frequencies;
    shape.grid = s.grid;
    shape.noiseOutputNames = s.devices;
    shape.impedances = {{50, 0}, {50, 0}};
    analysis_def a = smallsig::Analysis(shape, 1);
    a.categories.push_back({"SXXD", {txts(s.components), txts(s.topologies)}});
    a.categories.push_back({"SXXI", {ints(s.contributorComponents, true), txts(s.sources)}});
    const uint32_t F = uint32_t(s.frequencies.size());
    const uint32_t E = uint32_t(s.outputs >= 0 ? s.outputs : int(s.devices.size()));
    const uint32_t C = uint32_t(s.sources.size());
    for (size_t p = 0; p < a.subs.size(); ++p) {
        array_def contributions;
        contributions.sizes = {F, E, C};
        for (uint32_t c = 0; c < C; ++c)
            for (uint32_t o = 0; o < E; ++o)
                for (uint32_t f = 0; f < F; ++f) contributions.values.push_back(s.density(p, f, int(o), int(c)));
        a.subs[p].matrices.push_back(smallsig::TableMatrix(L"NCON", contributions));
    }
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(smallsig::Metadata(shape));
    f.analyses.push_back(a);
    return write(f);
}

class NoiseFixture : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("tarvic-noise-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root);
        project.SetFileName(LongFileName(AString((root / "p.tvp").string().c_str())));
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        resistor.SetTypeText(L"Resistor");
        for (const wchar_t* id : {L"R1", L"R2"}) design->GetSchematic().AddComponent(id, &resistor);
        design->GetSchematic().AddComponent(L"Q1");
        auto* lna = product_testing::AddSetup<CLNASetup>(design, instance, L"LNA1");
        setup = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(lna->GetSimSetupID()));
        ASSERT_NE(setup, nullptr);
        ASSERT_NE(setup->GetSolution(), nullptr);
    }
    void TearDown() override
    {
        SetupsDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The setup's variation of the instance, with the result file of the shape in place.
    OrvelSolutionVariation* Solve(const NoiseShape& shape = NoiseShape())
    {
        OrvelBaseSolution* solution = setup->GetSolution();
        OrvelSolutionVariation* variation = solution->GetVariationForInstance(instance, solution->GetVersionID());
        if (!variation)
            variation = dynamic_cast<OrvelSolutionVariation*>(
                solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID()));
        if (!variation) return nullptr;
        variation->UnloadSolutionData();
        const bytes file = NoiseFile(shape);
        std::ofstream out(LongFileName(variation->GetResultsFile().FilePath() + AString(L".sdf")).NativePath(),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return variation;
    }

    std::filesystem::path root;
    CComponentDef resistor{L"res", {L"p", L"n"}};  // outlives the design
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    OrvelSimulationSetup* setup = nullptr;
};

}  // namespace noisetest
