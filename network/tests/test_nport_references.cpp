// Pin references of linked field-solver N-ports: finding the component of a reference,
// the port dialog's choices, and a pin's reference impedances read through the
// component's engine data (solution object or packed text) for its variation key.
#include <gtest/gtest.h>

#include <memory>

#include "krelt_fixtures.h"
#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkQuantityKind.h"
#include "network/PortRenormalizationTools.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/ValueDesign.h"

using namespace nettest;
namespace pr = PortRenormalization;

namespace {

// An engine-data interface whose data object is an ordinary N-port (no field-solver link).
struct PlainEngineData : INportEngineData {
    CNportDataObject object;
    CNportDataObject* GetDataObject() override { return &object; }
    bool GetEngineData(const AString&, EngineData_T<CNetworkDataSolution>&) override { return false; }
};

// A schematic: the field-solver N-port "NPort;NP1" (pins A, B), a component "NPort;NP2"
// offering engine data of a plain N-port, a resistor, and a port on NP1's pin B.
struct NportCircuit {
    CComponentDef nportDef{AString(L"NPort"), {AString(L"A"), AString(L"B")}};
    CComponentDef resDef{AString(L"res"), {AString(L"1"), AString(L"2")}};
    CComponentDef portDef{AString(L"port"), {AString(L"n1")}};
    CCircuit circuit{AString(L"top")};
    CKreltNportDataObject link;
    PlainEngineData plain;
    CComponent* np1 = nullptr;
    CComponent* np2 = nullptr;
    CComponent* r1 = nullptr;
    CComponent* port = nullptr;

    NportCircuit()
    {
        r1 = circuit.AddComponent(AString(L"R1"), &resDef);
        np2 = circuit.AddComponent(AString(L"NP2"), &nportDef);
        np2->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&plain));
        np1 = circuit.AddComponent(AString(L"NP1"), &nportDef);
        np1->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&link));
        port = circuit.AddComponent(AString(L"Port1"), &portDef);
        np1->ConnectPin(0, AString(L"in"));
        np1->ConnectPin(1, AString(L"out"));
        np2->ConnectPin(0, AString(L"out"));
        r1->ConnectPin(0, AString(L"out"));
        port->ConnectPin(0, AString(L"out"));
    }
};

// A two-port with pin impedances at 1 to 4 GHz; pin B's is 60 + f/1e8 - j f/1e9.
std::shared_ptr<CNetworkModalSolution> PinImpedanceSolution()
{
    auto nport = std::make_shared<CNetworkModalSolution>(Ports(2, L"A"), std::vector<int>{1, 1});
    nport->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    for (double f : {1e9, 2e9, 3e9, 4e9}) {
        auto* p = static_cast<CNetworkModalData*>(nport->GetOrCreateDataPoint(f));
        p->SetGammaValue(0, AComplex(0.1, f / 1e8));
        p->SetGammaValue(1, AComplex(0.2, f / 1e8));
        p->SetSMatrix(new ComplexMatrix(RandomMatrix(2, static_cast<unsigned>(f / 1e9), 0.3)), false);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(40 + f / 1e8, 2), 0, 0);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(60 + f / 1e8, -f / 1e9), 1, 1);
    }
    return nport;
}

// A design with a schematic whose variables the component's values may use, and a project
// variable server.
class ScopeDesign : public HierarchyDesignBase, public IValueDesign {
public:
    ScopeDesign() : HierarchyDesignBase(nullptr, nullptr, AString(L"Circuit1")) {}
    VariableServer project;
    IVariableServer* GetProjectVariableServer() override { return &project; }
    IVariableServer* GetEditorVariableServer() override { return nullptr; }
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return nullptr; }
    VariableServer* GetProjectVariables() override { return &project; }
    bool GetParseErrorText(AString&) override { return false; }
};

}  // namespace

TEST(NportReferences, FindComponentByReference)
{
    NportCircuit c;
    const std::vector<IComponent*> all = pr::GetCircuitComponents(&c.circuit);
    ASSERT_EQ(all.size(), 4u);
    struct Case {
        const wchar_t* text;
        const char* instance;  // null: no component
        const wchar_t* pin;
    };
    const Case cases[] = {
        {L"NPort;NP1(A)", "NP1", L"A"},
        {L"\"nport;np1(B)\"", "NP1", L"B"},     // quoted, case ignored for the component
        {L"NPort;NP1(Z)", "NP1", L"Z"},         // the pin is checked when its data is read
        {L"NPort;NP2(A)", nullptr, nullptr},    // engine data of no field-solver N-port
        {L"res;R1(1)", nullptr, nullptr},       // no engine data at all
        {L"NPort;NP9(A)", nullptr, nullptr},    // unknown component
        {L"NPort;NP1", nullptr, nullptr},       // no parentheses
        {L"NPort;NP1(A", nullptr, nullptr},     // missing ")"
        {L"NPort;NP1(A))", nullptr, nullptr},   // extra ")"
        {L"NPort;NP1()", nullptr, nullptr},     // empty pin name
        {L"(A)", nullptr, nullptr},             // empty component name
        {L"NP1(A)", nullptr, nullptr},          // instance name alone
        {L"\"\"", nullptr, nullptr},
        {L"", nullptr, nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(AString(t.text).UTF8());
        IComponent* found = c.r1;
        AString pin(L"stale");
        const bool ok = pr::FindNportComponentByReference(AString(t.text), all, found, pin);
        EXPECT_EQ(ok, t.instance != nullptr);
        if (t.instance) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->GetInstanceName(), AString(t.instance));
            EXPECT_EQ(pin, AString(t.pin));
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_TRUE(pin.IsEmpty());
        }
    }
    // Null entries and an empty list are passed over.
    IComponent* found = nullptr;
    AString pin;
    EXPECT_TRUE(pr::FindNportComponentByReference(AString(L"NPort;NP1(B)"), {nullptr, c.np1}, found, pin));
    EXPECT_FALSE(pr::FindNportComponentByReference(AString(L"NPort;NP1(B)"), {}, found, pin));
}

TEST(NportReferences, CollectChoices)
{
    NportCircuit c;
    std::vector<AString> refs{AString(L"kept")};
    pr::CollectNportPortReferences(&c.circuit, refs);
    EXPECT_EQ(refs, (std::vector<AString>{L"kept", L"NPort;NP1(A)", L"NPort;NP1(B)"}));
    // Every choice resolves to the component it names.
    for (size_t i = 1; i < refs.size(); ++i) {
        IComponent* found = nullptr;
        AString pin;
        EXPECT_TRUE(pr::FindNportComponentByReference(refs[i], pr::GetCircuitComponents(&c.circuit), found, pin));
        EXPECT_EQ(found, c.np1);
    }

    // The port is on NP1's pin B (and on NP2 and R1, which are no field-solver N-ports).
    std::vector<AString> forPort;
    pr::CollectNportPortReferencesForPort(&c.circuit, c.port, forPort);
    EXPECT_EQ(forPort, (std::vector<AString>{L"NPort;NP1(B)"}));
    // On both pins of NP1 (a second port pin on "in").
    c.port->AddPin(AString(L"ref"), AString(L"in"));
    forPort.clear();
    pr::CollectNportPortReferencesForPort(&c.circuit, c.port, forPort);
    EXPECT_EQ(forPort, (std::vector<AString>{L"NPort;NP1(B)", L"NPort;NP1(A)"}));
    // Unconnected port, no circuit, no port: nothing.
    c.port->ConnectPin(0, AString());
    c.port->ConnectPin(1, AString());
    forPort.clear();
    pr::CollectNportPortReferencesForPort(&c.circuit, c.port, forPort);
    pr::CollectNportPortReferencesForPort(nullptr, c.port, forPort);
    pr::CollectNportPortReferencesForPort(&c.circuit, nullptr, forPort);
    pr::CollectNportPortReferences(nullptr, forPort);
    EXPECT_TRUE(forPort.empty());
}

TEST(NportReferences, PinReferenceFromEngineData)
{
    ModuleVisitors visitors;
    NportCircuit c;
    const auto nport = PinImpedanceSolution();
    const std::vector<double> freqs = {1e9, 1.5e9, 2e9};
    std::vector<AComplex> expected;
    for (double f : freqs)
        expected.push_back(nport->FindDataPoint(f, 1e-5, true)->GetQuantityValue(kNQ_PortImpedance, 1, 1));
    ExpectC(expected[1], AComplex(75, -1.5), 1e-6);  // interpolated halfway

    // The component's width is a design variable; its length a product of its own values.
    ScopeDesign design;
    PropList vars;
    vars.AddValue(AString(L"wd"), AString(L"2"));
    design.GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
    design.project.AddVariable(AString(L"$scale"), 3.0);
    c.np1->GetProps().AddValue(AString(L"w"), AString(L"wd*$scale"));
    c.np1->GetProps().AddValue(AString(L"n"), AString(L"4"));
    c.np1->GetProps().AddValue(AString(L"len"), AString(L"n*10"));
    c.np1->GetProps().AddText(AString(L"Label"), AString(L"text"));
    const AString key(L"w='6' n='4' len='40'");

    // The solution object for that key (the nominal entry answers other keys).
    EngineData_T<CNetworkDataSolution> data;
    data.object = nport;
    c.link.SetEngineData(key, data);
    std::vector<AComplex> values;
    ASSERT_TRUE(pr::GetNportReferenceData(&design, AString(), AString(L"b"), freqs, c.np1, values));
    ASSERT_EQ(values.size(), freqs.size());
    for (size_t k = 0; k < freqs.size(); ++k)
        ExpectC(values[k], expected[k]);
    EXPECT_EQ(c.link.GetRequestedKeys(), (std::vector<AString>{key}));
    EXPECT_EQ(c.np1->GetProps().GetPassCount(), 0);

    // Served as packed text by the linked N-port: unpacked (checked) and interpolated.
    CCoSimulationExportVisitor pack(false, false);
    ASSERT_TRUE(nport->Accept(&pack));
    EngineData_T<CNetworkDataSolution> packed;
    packed.packedText = pack.m_PackedText;
    c.link.SetEngineData(key, packed);
    values.clear();
    {
        brv::ScopedAssertCapture capture;
        ASSERT_TRUE(pr::GetNportReferenceData(&design, AString(), AString(L"B"), freqs, c.np1, values));
        EXPECT_EQ(capture.Count(), 0u);
    }
    ASSERT_EQ(values.size(), freqs.size());
    for (size_t k = 0; k < freqs.size(); ++k)
        ExpectC(values[k], expected[k], 1e-9);

    // Without a design the component's own scope still reads its values, "w" does not; the
    // N-port has no data for that key.
    values.clear();
    brv::ScopedAssertCapture capture;
    EXPECT_FALSE(pr::GetNportReferenceData(nullptr, AString(), AString(L"B"), freqs, c.np1, values));
    EXPECT_TRUE(capture.Has("!\"No data\"", "PortRenormalizationTools"));
    EXPECT_EQ(c.link.GetRequestedKeys().back(), AString(L"w='wd*$scale' n='4' len='40'"));
}

TEST(NportReferences, PinReferenceFailures)
{
    ModuleVisitors visitors;
    NportCircuit c;
    const auto nport = PinImpedanceSolution();
    CCoSimulationExportVisitor pack(false, false);
    ASSERT_TRUE(nport->Accept(&pack));
    const std::wstring text(pack.m_PackedText.c_str());
    const std::vector<double> freqs = {1e9, 2e9};

    struct Case {
        const char* what;
        IComponent* component;
        const wchar_t* pin;
        std::shared_ptr<CNetworkDataSolution> object;
        AString packed;
        const char* assertion;
    };
    const Case cases[] = {
        {"no engine data", c.np1, L"A", nullptr, AString(), "!\"No data\""},
        {"component without the interface", c.r1, L"1", nullptr, AString(), "!\"No data\""},
        {"no component", nullptr, L"A", nullptr, AString(), "!\"No data\""},
        {"damaged packed text", c.np1, L"A", nullptr, AString(L"A(1, 2, 'x', -1)"), "pNDS"},
        {"truncated packed text", c.np1, L"A", nullptr, AString(text.substr(0, text.size() / 3)), "ndsol"},
        {"unknown pin", c.np1, L"C", nport, AString(), "data"},
        {"data without points", c.np1, L"A", std::make_shared<CNetworkModalSolution>(Ports(2), std::vector<int>{1, 1}),
         AString(), "data"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        EngineData_T<CNetworkDataSolution> data;
        data.object = t.object;
        data.packedText = t.packed;
        c.link.SetEngineData(AString(), data);
        std::vector<AComplex> values(3, AComplex(1, 1));
        brv::ScopedAssertCapture capture;
        EXPECT_FALSE(pr::GetNportReferenceData(nullptr, AString(), AString(t.pin), freqs, t.component, values));
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(capture.Has(t.assertion, "PortRenormalizationTools"));
        EXPECT_EQ(c.np1->GetProps().GetPassCount(), 0);
    }
}
