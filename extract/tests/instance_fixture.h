// A linear network solution whose variations hold result data of a scripted analysis: the
// analysis answers the quantities "K" (real), "S(2,1)" and "S11" (complex) for any variation, records
// the variations it is asked for, and has oscillation frequencies where the sweep "w" exceeds
// 1.5. The solution's extractor is one whose analysis kind and Monte Carlo trials a test
// chooses; the contexted extractor classifies through a table the test fills.
#pragma once

#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSimDataExtractorCU.h"
#include "extract/OrvelSolutionInstance.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/tests/ProductDesignHelpers.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_samples.h"
#include "resultfile/testsupport/sdf_writer.h"
#include "setups/AnalysisKind.h"
#include "setups/LNASetup.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/subsweep_fixture.h"

namespace insttest {

// What the scripted analysis was asked, by all its objects.
struct Calls {
    std::vector<Variation> real;     // variations of GetRealCurve, in order
    std::vector<Variation> complex;  // of GetComplexCurve
    std::vector<AString> complexNames;  // the quantities of GetComplexCurve
    std::vector<std::vector<double>> realX;  // the x lists of GetRealCurve
    int oscillation = 0;
    bool complexWithoutX = false;  // GetComplexCurve gives no x values
    // Whether the data hold "K" and "S(2,1)" at x for the variation's w (null: everywhere);
    // the curves leave out the x values they do not hold.
    std::function<bool(double w, double x)> holds;
    // Transient reads: the data's time span and point count, the decimated reads (lower,
    // upper, step) and the settings the data were told.
    double spanStart = 0.0, spanEnd = 1e-6;
    int sweepPoints = 1000;
    std::vector<std::vector<double>> decimated;
    std::vector<std::vector<double>> spectrum;  // start, end, harmonics, samples, method
    std::vector<int> cycles;
    // Node voltages "V(node)": value per GHz of the frequency asked.
    std::map<AString, std::complex<double>> voltages;
    void Clear() { *this = Calls(); }
};
inline Calls& Asked()
{
    static Calls calls;
    return calls;
}

inline double Lookup(const Variation& v, const wchar_t* name, double otherwise = 0.0)
{
    auto it = v.find(AString(name));
    return it == v.end() ? otherwise : it->second;
}

class ScriptedAnalysis : public OrvelSolutionBaseData {
public:
    using OrvelSolutionBaseData::OrvelSolutionBaseData;
    bool GetQuantityInfo(const AString&, const AString& quantity, bool& complex, AString&) override
    {
        complex = quantity == AString(L"S(2,1)") || quantity == AString(L"S11");
        return complex || quantity == AString(L"K");
    }
    // y = 100 w + x at each x asked (1, 2, 3 when none is asked).
    int GetRealCurve(const AString&, const AString& quantity, const Variation& variation, const AString&,
                     const std::vector<double>& xValues, std::vector<double>& xOut, std::vector<double>& yOut) override
    {
        Asked().real.push_back(variation);
        Asked().realX.push_back(xValues);
        xOut.clear();
        yOut.clear();
        if (quantity != AString(L"K")) return 0;
        const std::vector<double> xs = xValues.empty() ? std::vector<double>{1, 2, 3} : xValues;
        for (double x : xs) {
            if (Asked().holds && !Asked().holds(Lookup(variation, L"w"), x)) continue;
            xOut.push_back(x);
            yOut.push_back(100 * Lookup(variation, L"w") + x);
        }
        return static_cast<int>(yOut.size());
    }
    // (w + x) - j x, two imaginary parts at most.
    int GetComplexCurve(const AString&, const AString& quantity, const Variation& variation, const AString&,
                        const std::vector<double>& xValues, std::vector<double>& xOut, std::vector<double>& reOut,
                        std::vector<double>& imOut) override
    {
        Asked().complex.push_back(variation);
        Asked().complexNames.push_back(quantity);
        xOut.clear();
        reOut.clear();
        imOut.clear();
        if (quantity.Match(AString(L"V(*)"))) {
            const auto node = Asked().voltages.find(quantity.Mid(2, quantity.GetLength() - 3));
            if (node == Asked().voltages.end()) return 0;
            for (double x : xValues) {
                xOut.push_back(x);
                reOut.push_back(node->second.real() * x / 1e9);
                imOut.push_back(node->second.imag() * x / 1e9);
            }
            return 1;
        }
        if (quantity != AString(L"S(2,1)") && quantity != AString(L"S11")) return 0;
        const std::vector<double> xs = xValues.empty() ? std::vector<double>{1, 2, 3} : xValues;
        for (double x : xs) {
            if (Asked().holds && !Asked().holds(Lookup(variation, L"w"), x)) continue;
            if (!Asked().complexWithoutX) xOut.push_back(x);
            reOut.push_back(Lookup(variation, L"w") + x);
            if (imOut.size() < 2) imOut.push_back(-x);
        }
        return 1;
    }
    void GetTimeSpan(const AString&, const AString&, const AString&, double& start, double& stop) override
    {
        start = Asked().spanStart;
        stop = Asked().spanEnd;
    }
    int GetSweepPointCount(const AString&, const AString&, const AString&) override { return Asked().sweepPoints; }
    // y = x at the lower and upper limits.
    int GetDecimatedCurve(const AString&, const AString&, const Variation&, const AString&, const std::vector<double>&,
                          std::vector<double>& xOut, std::vector<double>& yOut, double a, double b, double c) override
    {
        Asked().decimated.push_back({a, b, c});
        xOut = {a, b};
        yOut = {a, b};
        return 2;
    }
    void SetTransientSpectrumSettings(double start, double stop, int harmonics, int samples, int method) override
    {
        Asked().spectrum.push_back({start, stop, double(harmonics), double(samples), double(method)});
    }
    void SetHarmonicCycles(int cycles) override { Asked().cycles.push_back(cycles); }
    int GetOscillationFrequencies(const Variation& variation, std::vector<double>& values) override
    {
        ++Asked().oscillation;
        values.clear();
        const double w = Lookup(variation, L"w");
        if (w > 1.5) values = {w * 1e9, 7e9};
        return static_cast<int>(values.size());
    }
};

inline OrvelSolutionBaseData* MakeScripted(int index, orvel::sdf_reader_interface* reader)
{
    return new ScriptedAnalysis(index, reader, kAnalysisLNA);
}

// The data extractor of the tests: a chosen analysis kind and Monte Carlo trials.
class TestExtractor : public OrvelSimDataExtractor {
public:
    using OrvelSimDataExtractor::OrvelSimDataExtractor;
    int GetAnalysisKind() const override { return kind >= 0 ? kind : OrvelSimDataExtractor::GetAnalysisKind(); }
    void GetMonteCarloValues(TrialTable& table) const override { table = trials; }
    int kind = -1;
    TrialTable trials;
};

// The contexted extractor of the tests: classifies by a table (name -> parameter type, unit type).
class TestCU : public OrvelSimDataExtractorCU {
public:
    using OrvelSimDataExtractorCU::OrvelSimDataExtractorCU;
    bool ClassifyQuantity(const AString& name, int, int& parameterType, int& unitType, int& dbKind) const override
    {
        auto it = known.find(name);
        if (it == known.end()) return false;
        parameterType = it->second.first;
        unitType = it->second.second;
        dbKind = 1;
        return true;
    }
    std::map<AString, std::pair<int, int>> known{{AString(L"K"), {1, 15}},
                                                 {AString(L"S(2,1)"), {2, 15}},
                                                 {AString(L"Missing"), {1, 15}},
                                                 {AString(L"Zo(P1)"), {2, 1}}};
};

// A host-side setup whose catalogue of named output variables a test chooses (the built
// catalogue while the test has chosen none).
class CatalogueSetup : public OrvelSimulationSetup {
public:
    CatalogueSetup(OrvelSolutionMgr* manager, const AString& name, const OutputVariableMap& outputs)
        : OrvelSimulationSetup(manager, name), m_outputs(outputs)
    {
    }
    const CannedOutputs& GetCatalogOutputVariables() override
    {
        return m_outputs.empty() ? OrvelSimulationSetup::GetCatalogOutputVariables() : m_outputs;
    }

private:
    const OutputVariableMap& m_outputs;
};

class InstanceTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        previous = FindSolutionDataClass("LNA");
        RegisterSolutionDataClass("LNA", &MakeScripted);
        Asked().Clear();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        PropList vars;
        vars.AddValue(AString(L"w"), AString(L"2"));
        vars.AddValue(AString(L"len"), AString(L"3"));
        design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
        design->GetSolutionMgr()->SetSetupMaker(
            [this](OrvelSolutionMgr* m, const AString& name) { return new CatalogueSetup(m, name, outputs); });
        setup = product_testing::AddSetup<CLNASetup>(design, instance, L"LNA1");
        setup->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
        host = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        ASSERT_NE(host, nullptr);
        solution = host->GetSolution();
        ASSERT_NE(solution, nullptr);
        extractor = new TestExtractor(design->GetSolutionMgr(), solution);
        solution->SetDataExtractor(extractor);
        cu = std::make_unique<TestCU>(solution);
        file = MakeFile();
    }
    void TearDown() override
    {
        cu.reset();
        design->GetSolutionMgr()->SetSetupMaker(nullptr);
        RegisterSolutionDataClass("LNA", previous);
        SetupsDesktopTest::TearDown();
    }

    static sdfw::bytes MakeFile() { return sdfw::single_point_file("LNA"); }

    // The variation of (key, version), with result data when asked.
    OrvelSolutionVariation* AddVariation(const wchar_t* key, long version, bool withData = true)
    {
        auto* v = static_cast<OrvelSolutionVariation*>(solution->CreateSolutionVariation(AString(key), version));
        if (v && withData) {
            auto data = std::make_unique<OrvelSolutionData>(AString(L"scripted.sdf"));
            EXPECT_TRUE(data->Load(orvel::open_sdf_reader(file.data(), file.size())));
            v->SetSolutionData(std::move(data));
        }
        return v;
    }
    std::vector<IContextedSolutionInstance*> Instances(const IDerivedDataDefinition& d, long version)
    {
        std::vector<IContextedSolutionInstance*> out;
        cu->GetSolutionInstances(out, &d, version);
        return out;
    }
    static PointsetLoadRequest Request(const ReportTypeSolutionDefinition& d, std::set<long> ids,
                                       const SubsweepVector& subsweeps)
    {
        return PointsetLoadRequest(std::make_unique<PointsetExtendedLoadInfo>(
            std::unique_ptr<IClonableDefinition>(d.Clone()), std::move(ids), subsweeps));
    }
    static AString NameOf(const void* x, long id) { return static_cast<const OrvelSimDataExtractor*>(x)->GetQuantity(id); }
    // Loads through the instance into records.
    bool Load(IContextedSolutionInstance* inst, const ReportTypeSolutionDefinition& d, std::set<long> ids,
              const SubsweepVector& subsweeps, std::vector<CurveRecord>& records)
    {
        CurveRecordSink sink(records, &NameOf, extractor);
        PointsetLoadRequest request = Request(d, std::move(ids), subsweeps);
        bool decimated = true;
        const CSolutionDataDensity none;
        return inst->LoadPointSetData(&decimated, &none, &sink, request, nullptr);
    }
    static std::vector<double> Doubles(const Column* c)
    {
        const DoubleColumn* d = c ? c->GetDoubleColumn() : nullptr;
        return d ? d->GetValues() : std::vector<double>();
    }

    SolutionDataMaker previous = nullptr;
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    CLNASetup* setup = nullptr;
    OrvelSimulationSetup* host = nullptr;
    OrvelBaseSolution* solution = nullptr;
    TestExtractor* extractor = nullptr;  // the solution's
    std::unique_ptr<TestCU> cu;
    sdfw::bytes file;
    OutputVariableMap outputs;  // the setup's named output variables (none: its own catalogue)
};

}  // namespace insttest
