// The output-quantity catalogue of a fixed small design (a sub-design, probes, a source,
// an N-port on a net, ports with and without sources) under random filter, harmonic,
// sideband and probe texts, analysis kinds and build modes: building never crashes or hangs,
// and every set keeps the catalogue's rules (unique report names, no empty names from the
// walk, device properties only in modes 6 and 7, ports only in modes 2 and 7).
#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Texts longer than this are cut: the names grow with the product of the harmonic and tone
// counts, and a fuzzer's longest inputs would only measure memory.
constexpr size_t kMaxText = 160;

// Replaces the design's port answers with constants: three ports at 50 ohms, of which only P1 has
// sources. MakeCatalogRequest therefore lists three ports but a single excited one, whatever the
// input is.
class CatalogFuzzDesign : public COrvelSimDesign {
public:
    explicit CatalogFuzzDesign(IProject* project, const wchar_t* name) : COrvelSimDesign(nullptr, project, name, false) {}
    void GetPortNamesAndImpedances(std::vector<AString>& names, std::vector<AComplex>& impedances) override
    {
        names = {L"P1", L"P2", L"p3"};
        impedances.assign(3, AComplex(50.0, 0.0));
    }
    bool PortHasSources(const AString& name) const override { return name == L"P1"; }
};

// Answers the questions MakeCatalogRequest puts to a setup from plain public fields. The entry
// point fills these from the input before it builds, and they stay unchanged between the two
// builds it compares.
class CatalogFuzzSetup : public OrvelBaseSimulationSetup {
public:
    using OrvelBaseSimulationSetup::OrvelBaseSimulationSetup;
    int GetAnalysisKind() override { return kind; }
    AString GetOutputFilterText(int filter) override { return filter >= 0 && filter < 3 ? filters[filter] : AString(); }
    AString GetHarmonicsText() override { return harmonics; }
    void GetMaxHarmonics(std::vector<int>& h) override { h = maxHarmonics; }
    void GetSidebandList(std::vector<AString>& s) override { s = sidebands; }
    bool HasInputNoiseProbe() override { return inputNoise; }
    void GetInputProbeNames(AString& name, AString& netlist, bool& port) override
    {
        name = probes[0];
        netlist = probes[1];
        port = inputIsPort;
    }
    void GetOutputProbeNames(AString& name, AString& netlist) override
    {
        name = probes[2];
        netlist = probes[3];
    }

    int kind = 10;
    AString filters[3];
    AString harmonics;
    std::vector<int> maxHarmonics;
    std::vector<AString> sidebands;
    bool inputNoise = false;
    bool inputIsPort = false;
    AString probes[4];
};

// Member order matters here: the project comes before the designs that take its address, and the
// top design before the manager that points to it. The constructor body then fills designs that
// already exist.
struct CatalogFuzzFixture {
    CatalogFuzzFixture()
    {
        top.SetDynLinkOutputVars(true);
        // The definitions are held through unique_ptr, so the raw pointers handed out stay valid
        // when the vector grows with later calls.
        auto def = [this](const wchar_t* kind, const wchar_t* letter, std::vector<AString> pins) {
            defs.push_back(std::make_unique<CComponentDef>(AString(kind).Lower(), std::move(pins)));
            defs.back()->SetTypeText(kind);
            defs.back()->SetInstancePrefix(letter);
            return defs.back().get();
        };
        const CComponentDef* res = def(L"RES", L"R", {L"1", L"2"});
        CComponentDef* fet = def(L"FET", L"M", {L"d", L"g", L"s"});
        fet->GetDeviceProps().AddText(L"GM", L"");
        // Nets are matched to pins by position: M1 below gets d on "out", g on "in" and s on "0".
        auto place = [](COrvelSimDesign& d, const wchar_t* id, const IComponentDef* c, std::vector<AString> nets) {
            CComponent* placed = d.GetSchematic().AddComponent(id, c);
            for (size_t i = 0; i < nets.size(); ++i) placed->ConnectPin(static_cast<int>(i), nets[i]);
            return placed;
        };
        place(top, L"R1", res, {L"in", L"out"});
        place(top, L"M1", fet, {L"out", L"in", L"0"});
        place(top, L"P1", def(L"VPROBE", L"", {L"1"}), {L"out"})->GetProps().AddText(L"Name", L"Vout");
        place(top, L"3", def(L"IPROBE", L"I", {L"1", L"2"}), {L"in", L"mid"})->GetProps().AddText(L"Name", L"Iin");
        place(top, L"V1", def(L"VDC", L"V", {L"p", L"n"}), {L"mid", L"0"});
        linked.SetOutputVariableNames({L"Gmax"});
        // The component is given a pointer to the fixture's own member, cast first to the
        // interface type that the id stands for, so the two have to live equally long.
        place(top, L"N1", def(L"NPORT", L"S", {L"a:1", L"b"}), {L"out", L"0"})
            ->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&linked));
        place(top, L"2", res, {L"in", L"0"});
        place(sub, L"R9", res, {L"x", L"0"});
        auto* topInstance = dynamic_cast<HierarchyDesignInstanceBase*>(top.CreateDesignInstance(nullptr, nullptr, 0, 0));
        auto* subInstance = dynamic_cast<HierarchyDesignInstanceBase*>(sub.CreateDesignInstance(nullptr, nullptr, 0, 0));
        // The sub-design's instance takes the same name as the component placed as "2" in the top
        // design.
        subInstance->SetInstanceName(L"2");
        topInstance->InsertSubDesignInstance(subInstance);
    }

    CProject project{L"P"};
    std::vector<std::unique_ptr<CComponentDef>> defs;
    CKreltNportDataObject linked;
    CatalogFuzzDesign top{&project, L"Top"};
    CatalogFuzzDesign sub{&project, L"Sub"};
    OrvelSimSolutionMgr manager{&top};
};

// The cut counts bytes before decoding, so a multi-byte character may be split at the end of a
// long text.
AString Text(const std::string& bytes)
{
    return AString::FromUTF8(bytes.substr(0, kMaxText));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and then shared by all later ones, without ever being deleted.
    // Asserts are switched off before the fixture is constructed, so its own set-up is covered
    // too. Everything that varies belongs to the setup created afresh for each input.
    static CatalogFuzzFixture* fixture = [] {
        IgnoreAllAsserts_G(true);
        return new CatalogFuzzFixture;
    }();
    // Bytes 0 to 3 carry the numeric choices read below; the texts start at byte 4.
    if (size < 4) return 0;
    CatalogFuzzSetup setup(&fixture->manager, AString(L"S"));
    setup.kind = data[0] % 12;
    const int mode = data[1] % 10;
    const bool topLevelOnly = data[2] & 1;
    setup.inputNoise = data[2] & 2;
    setup.inputIsPort = data[2] & 4;
    // The low two bits give the number of entries, and each following pair of bits gives one value
    // from 0 to 3. For example 0xE6 has a count of 2, then 1 and 2, so the list is {1, 2}. With
    // three entries the last shift is 6, which still falls inside the byte.
    for (int i = 0; i < (data[3] & 3); ++i) setup.maxHarmonics.push_back((data[3] >> (2 + 2 * i)) & 3);
    // The rest: texts separated by '\n' (three filters, harmonics, sidebands, four probe names).
    std::vector<std::string> texts(1);
    for (size_t i = 4; i < size; ++i) {
        if (data[i] == '\n')
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    // Pads a short input with empty texts and drops surplus ones, so the fixed indices used below
    // always exist.
    texts.resize(10);
    for (int i = 0; i < 3; ++i) setup.filters[i] = Text(texts[i]);
    setup.harmonics = Text(texts[3]);
    Text(texts[4]).TokenizeString(AString(L" "), setup.sidebands, AString::kSkipEmptyTokens);
    for (int i = 0; i < 4; ++i) setup.probes[i] = Text(texts[5 + i]);

    const bool built = setup.BuildQuantityCatalog(mode, topLevelOnly);
    if (!built) std::abort();  // the fixed design always has a circuit and an instance
    // The setup owns this catalogue; the pointer lasts only until the next build.
    const QuantityCatalog* catalog = setup.FindCatalog();
    if (!catalog || catalog->GetMode() != mode) std::abort();
    if (!CatalogMode::HasDeviceProperties(mode) && !catalog->GetSet(kDevicePropertyQuantities).empty()) std::abort();
    if (!CatalogMode::HasPorts(mode) &&
        (!catalog->GetSet(kPortPowerQuantities).empty() || !catalog->GetSet(kTransducerGainQuantities).empty()))
        std::abort();
    // Each set maps a report name to its result name, and neither may be empty, even when the
    // filter, harmonic or probe texts are.
    for (int kind = 0; kind < kQuantitySetCount; ++kind)
        for (const auto& [report, result] : catalog->GetSet(kind))
            if (report.IsEmpty() || result.IsEmpty()) std::abort();
    // A second build of the same answers gives the same catalogue.
    std::vector<std::pair<AString, AString>> first(catalog->GetSet(0).begin(), catalog->GetSet(0).end());
    // Rebuilding clears the setup's catalogues, which leaves the earlier pointer dangling. That is
    // why the first result was copied out beforehand and the second is fetched through the setup.
    setup.BuildQuantityCatalog(mode, topLevelOnly);
    // GetQuantitySet finds the catalogue just rebuilt for the current version. Without one it
    // would build its own in mode 2 or 7, chosen by analysis kind, and the comparison would no
    // longer be between equal modes.
    std::vector<std::pair<AString, AString>> second(setup.GetQuantitySet(0).begin(), setup.GetQuantitySet(0).end());
    if (first != second) std::abort();
    return 0;
}
