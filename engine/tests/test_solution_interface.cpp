// The engine's data requests for linked components: a design referred to by name answers with
// its own solution (binary form), a component of "Design:Circuit" with its linked data (text
// form); the sweep kind, frequencies and assignments as the engine sends them; the statuses
// of every failure; messages queued while serving posted with the design's context. And the
// undoable switch of the dynamic-link output variables.
#include <gtest/gtest.h>

#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolutionInterface.h"
#include "engine/UpdateDynLinkOutputVarCmd.h"
#include "engine/tests/linked_nport_fixture.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/values/Units.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace linked_testing;

AString Packed(CNetworkDataSolution& solution, bool binary)
{
    CCoSimulationExportVisitor visitor(binary, false);
    EXPECT_TRUE(solution.Accept(&visitor));
    return visitor.m_PackedText;
}

// A solution of the linked design: network data for every key.
class LinkedSolution : public HFSolution {
public:
    const CNetworkDataSolution* GetNetworkDataSolution(const AString& key, long) override
    {
        keys.push_back(key);
        return data.get();
    }
    std::shared_ptr<CNetworkDataSolution> data = TwoPort(0.5);
    std::vector<AString> keys;
};

// The linked design's manager: answers as the test sets and records what it was asked.
class LinkedManager : public HierarchySolutionManager {
public:
    using HierarchySolutionManager::HierarchySolutionManager;
    ISolution* GetISolution(const AString& key, ISolutionDefinition* definition, IDesignInstance* instance,
                            RunStatusType& status, bool simulate) override
    {
        auto* frequency = dynamic_cast<FrequencySolutionDefinition*>(definition);
        asked.push_back({key, frequency ? frequency->GetFrequencies() : std::vector<double>(),
                         frequency ? frequency->GetSweepKind() : -1, instance, simulate});
        if (onAsk) onAsk();
        status = answerStatus;
        return answer;
    }
    struct Asked {
        AString key;
        std::vector<double> frequencies;
        int sweepKind;
        IDesignInstance* instance;
        bool simulate;
    };
    std::vector<Asked> asked;
    RunStatusType answerStatus = kRunStatusSucceeded;
    ISolution* answer = nullptr;
    std::function<void()> onAsk;
};

class SolutionInterfaceTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        top = new COrvelSimDesign(GetProductFactory(), &project, L"Top", false);
        project.AddDesign(top);
        instance = dynamic_cast<COrvelSimDesignInstance*>(top->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        fieldManager = new LinkedManager(nullptr);
        fieldManager->answer = &solution;
        field = new CircuitDesign(&project, L"Field", fieldManager);
        project.AddDesign(field);
        board = new CircuitDesign(&project, L"Board", nullptr);
        project.AddDesign(board);
        board->circuit.AddComponent(L"NP1")->SetInterface(INportEngineData::kInterfaceId,
                                                          static_cast<INportEngineData*>(&linked));
        top->GetSchematic().AddComponent(L"NP2")->SetInterface(INportEngineData::kInterfaceId,
                                                               static_cast<INportEngineData*>(&linked));
        ASSERT_EQ(CComObject<COrvelSolutionInterface>::CreateInstance(&served), S_OK);
        served->AddRef();
        served->SetDesignInstance(instance);
    }
    void TearDown() override
    {
        if (served) served->Release();
        SetupsDesktopTest::TearDown();
    }

    struct Reply {
        HRESULT hr;
        LONG status;
        AString text;
    };
    Reply Export(const std::wstring& design, const std::wstring& component, const std::wstring& sweep,
                 const std::wstring& use, const std::wstring& assignments, const std::wstring& frequencies)
    {
        CComBSTR d(design.c_str()), c(component.c_str()), s(sweep.c_str()), u(use.c_str()), a(assignments.c_str()),
            f(frequencies.c_str());
        BSTR out = nullptr;
        LONG status = -1;
        const HRESULT hr = served->ExportComponentData(d.m_str, c.m_str, s.m_str, u.m_str, a.m_str, f.m_str, &out, &status);
        Reply r{hr, status, out ? AString(std::wstring(out, SysStringLen(out))) : AString()};
        SysFreeString(out);
        return r;
    }
    Reply Resolve(const std::wstring& design, const std::wstring& component, const std::wstring& assignments)
    {
        CComBSTR d(design.c_str()), c(component.c_str()), a(assignments.c_str());
        BSTR out = nullptr;
        LONG status = -1;
        const HRESULT hr = served->ResolveComponentKey(d.m_str, c.m_str, a.m_str, &out, &status);
        Reply r{hr, status, out ? AString(std::wstring(out, SysStringLen(out))) : AString()};
        SysFreeString(out);
        return r;
    }

    CProject project{L"P"};
    COrvelSimDesign* top = nullptr;
    COrvelSimDesignInstance* instance = nullptr;
    LinkedManager* fieldManager = nullptr;
    CircuitDesign* field = nullptr;
    CircuitDesign* board = nullptr;
    LinkedSolution solution;
    LinkedData linked;
    CComObject<COrvelSolutionInterface>* served = nullptr;
};

}  // namespace

TEST(SolutionRequestTexts, SweepKindsFrequenciesAndAssignments)
{
    struct Kind {
        const wchar_t* sweep;
        const wchar_t* use;
        bool reads;
        int kind;
    };
    const Kind kinds[] = {
        {L"EMDiscreteSweep", L"1", true, 6}, {L"default", L"1", true, 1},  {L"None", L"1", true, 0},
        {L"EMFastSweep", L"0", true, 1},     {L"All", L" 0 ", true, 1},    {L"Any", L"", true, 2},
        {L"All", L"yes", false, 0},          {L"All", L"1.5", false, 0},   {L"All", L"99999999999999999999", false, 0},
    };
    for (const Kind& k : kinds) {
        int kind = -1;
        EXPECT_EQ(COrvelSolutionInterface::ReadSweepKind(k.sweep, k.use, kind), k.reads) << AString(k.use).UTF8();
        if (k.reads) {
            EXPECT_EQ(kind, k.kind) << AString(k.sweep).UTF8() << " " << AString(k.use).UTF8();
        }
    }

    std::vector<double> f;
    EXPECT_TRUE(COrvelSolutionInterface::ReadFrequencies(L" 1e9, 2e9\t3.5e9 ", f));
    EXPECT_EQ(f, (std::vector<double>{1e9, 2e9, 3.5e9}));
    // Reading ends at the first text that is no number.
    EXPECT_TRUE(COrvelSolutionInterface::ReadFrequencies(L"1e9 2GHz 3e9", f));
    EXPECT_EQ(f, (std::vector<double>{1e9}));
    for (const wchar_t* none : {L"", L"  ", L"abc", L"inf", L"nan 1e9"})
        EXPECT_FALSE(COrvelSolutionInterface::ReadFrequencies(none, f)) << AString(none).UTF8();

    Variable w(L"w", L"2mm", Units::kMilliMeter), h(L"h", 1.0), dollar(L"$d", 3.0);
    const std::vector<Variable*> variables{&w, &h, &dollar};
    struct Assignment {
        const wchar_t* text;
        bool parses;
        const wchar_t* parsed;
    };
    const Assignment assignments[] = {
        {L"", true, L""},
        {L"W=3", true, L"w='3mm'"},
        {L"w = '4 mm', h=2; _$d=5", true, L"w='4mm' h='2' $d='5'"},
        {L"h=\"7\"", true, L"h='7'"},
        {L"x=1", false, nullptr},
        {L"w", false, nullptr},
        {L"w=", false, nullptr},
        {L"=3", false, nullptr},
        {L"w='3", false, nullptr},
        {L"w=3furlongs", false, nullptr},
    };
    for (const Assignment& a : assignments) {
        AString parsed(L"old");
        EXPECT_EQ(COrvelSolutionInterface::ParseAssignments(a.text, variables, parsed), a.parses)
            << AString(a.text).UTF8();
        if (a.parses) {
            EXPECT_EQ(parsed, AString(a.parsed)) << AString(a.text).UTF8();
        }
    }
}

// A plain design name: the design's own solution for the complete key and the frequencies,
// in binary form.
TEST_F(SolutionInterfaceTest, ADesignByNameAnswersWithItsSolutionInBinaryForm)
{
    const Reply r = Export(L"Field", L"", L"EMDiscreteSweep", L"1", L"w=3", L"1e9 2e9");
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, Packed(*solution.data, true));
    ASSERT_EQ(fieldManager->asked.size(), 1u);
    const LinkedManager::Asked& asked = fieldManager->asked[0];
    EXPECT_EQ(asked.key, AString(L"w='3mm' h='1'"));
    EXPECT_EQ(asked.frequencies, (std::vector<double>{1e9, 2e9}));
    EXPECT_EQ(asked.sweepKind, 6);
    EXPECT_EQ(asked.instance, nullptr);
    EXPECT_TRUE(asked.simulate);
    EXPECT_EQ(solution.keys, (std::vector<AString>{AString(L"w='3mm' h='1'")}));

    // "default" is not a kind of the table, and a useSweepKind of 0 makes any kind the default.
    Export(L"Field", L"", L"default", L"1", L"", L"1e9");
    Export(L"Field", L"", L"EMFastSweep", L"0", L"", L"1e9");
    EXPECT_EQ(fieldManager->asked[1].sweepKind, 1);
    EXPECT_EQ(fieldManager->asked[2].sweepKind, 1);
    EXPECT_EQ(fieldManager->asked[2].key, AString(L"w='2mm' h='1'"));
}

// "Design:Circuit": the component of that design's circuit answers with its data in text form.
TEST_F(SolutionInterfaceTest, ACircuitComponentAnswersWithItsLinkedDataInTextForm)
{
    linked.data.object = TwoPort(0.25);
    const Reply r = Export(L"Proj:Board", L"NP1", L"Default", L"1", L"len=5", L"1e9");
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, Packed(*linked.data.object, false));
    EXPECT_EQ(linked.keys, (std::vector<AString>{AString(L"len='5mm'")}));
    EXPECT_TRUE(fieldManager->asked.empty());

    // Data that come packed already are handed on as they are.
    linked.data.packedText = L"packed by the link";
    EXPECT_EQ(Export(L"Proj:Board", L"NP1", L"Default", L"1", L"", L"1e9").text, AString(L"packed by the link"));

    // No data for the variation: status 3.
    linked.data = EngineData_T<CNetworkDataSolution>();
    const Reply none = Export(L"Proj:Board", L"NP1", L"Default", L"1", L"", L"1e9");
    EXPECT_EQ(none.hr, E_FAIL);
    EXPECT_EQ(none.status, 3);
    EXPECT_TRUE(none.text.IsEmpty());
}

TEST_F(SolutionInterfaceTest, RequestsThatCannotBeServedAnswerTheirStatus)
{
    struct Case {
        const char* what;
        std::wstring design, component, sweep, use, assignments, frequencies;
        HRESULT hr;
        LONG status;
    };
    const Case cases[] = {
        {"no design name", L"", L"", L"Default", L"1", L"", L"1e9", E_FAIL, 1},
        {"no frequencies", L"Field", L"", L"Default", L"1", L"", L"", E_FAIL, 1},
        {"frequencies that do not read", L"Field", L"", L"Default", L"1", L"", L"many", E_FAIL, 1},
        {"useSweepKind no integer", L"Field", L"", L"Default", L"maybe", L"", L"1e9", E_FAIL, 1},
        {"unknown design", L"Nowhere", L"", L"Default", L"1", L"", L"1e9", E_FAIL, 1},
        {"unknown circuit design", L"P:Nowhere", L"NP1", L"Default", L"1", L"", L"1e9", E_FAIL, 1},
        {"unknown component", L"P:Board", L"NP9", L"Default", L"1", L"", L"1e9", E_FAIL, 1},
        {"three parts", L"P:Board:X", L"NP1", L"Default", L"1", L"", L"1e9", E_FAIL, 1},
        {"variable the design lacks", L"Field", L"", L"Default", L"1", L"w=1 depth=2", L"1e9", E_FAIL, 1},
        {"variable the link lacks", L"P:Board", L"NP1", L"Default", L"1", L"w=1", L"1e9", E_FAIL, 1},
        {"value that does not parse", L"Field", L"", L"Default", L"1", L"w=2parsecs", L"1e9", E_FAIL, 1},
    };
    for (const Case& c : cases) {
        const Reply r = Export(c.design, c.component, c.sweep, c.use, c.assignments, c.frequencies);
        EXPECT_EQ(r.hr, c.hr) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(r.text.IsEmpty()) << c.what;
    }
    // None of them reached the linked design's manager.
    EXPECT_TRUE(fieldManager->asked.empty());

    // A stopped run of the linked design: status 2 with S_FALSE; no solution, or one without
    // network data: status 3.
    fieldManager->answerStatus = kRunStatusStopped;
    Reply r = Export(L"Field", L"", L"Default", L"1", L"", L"1e9");
    EXPECT_EQ(r.hr, S_FALSE);
    EXPECT_EQ(r.status, 2);
    fieldManager->answerStatus = kRunStatusFailed;
    fieldManager->answer = nullptr;
    {
        brv::ScopedAssertCapture capture;
        r = Export(L"Field", L"", L"Default", L"1", L"", L"1e9");
        EXPECT_EQ(capture.Count("solution"), 1u);
    }
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.status, 3);
    fieldManager->answer = &solution;
    solution.data.reset();
    r = Export(L"Field", L"", L"Default", L"1", L"", L"1e9");
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.status, 3);

    // A null status cannot be answered.
    CComBSTR d(L"Field"), e(L""), f(L"1e9");
    EXPECT_EQ(served->ExportComponentData(d.m_str, e.m_str, e.m_str, e.m_str, e.m_str, f.m_str, nullptr, nullptr),
              E_POINTER);
    EXPECT_EQ(served->ResolveComponentKey(d.m_str, e.m_str, e.m_str, nullptr, nullptr), E_POINTER);
}

// A request for the served design itself, or for a design that takes part in a request
// further out (whose run waits on it), is answered from the solutions there are: running it
// again would never end.
TEST_F(SolutionInterfaceTest, ADesignBeingServedIsNeverRunAgainFromARequest)
{
    // While the field design runs for the top design's request, its engine asks for it again.
    CComObject<COrvelSolutionInterface>* inner = nullptr;
    ASSERT_EQ(CComObject<COrvelSolutionInterface>::CreateInstance(&inner), S_OK);
    inner->AddRef();
    inner->SetDesignInstance(instance);
    LONG innerStatus = -1;
    bool askedAgain = false;
    fieldManager->onAsk = [&]() {
        if (askedAgain) return;
        askedAgain = true;
        CComBSTR d(L"Field"), e(L""), s(L"Default"), u(L"1"), f(L"1e9");
        BSTR out = nullptr;
        inner->ExportComponentData(d.m_str, e.m_str, s.m_str, u.m_str, e.m_str, f.m_str, &out, &innerStatus);
        SysFreeString(out);
    };
    const Reply r = Export(L"Field", L"", L"Default", L"1", L"", L"1e9");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(fieldManager->asked.size(), 2u);
    EXPECT_TRUE(fieldManager->asked[0].simulate);
    EXPECT_FALSE(fieldManager->asked[1].simulate);
    EXPECT_EQ(innerStatus, 0);
    inner->Release();

    // Once the request is over, the design may run again.
    fieldManager->onAsk = nullptr;
    Export(L"Field", L"", L"Default", L"1", L"", L"1e9");
    EXPECT_TRUE(fieldManager->asked.back().simulate);

    // A design asking for itself is never run from its own request.
    brv::ScopedAssertCapture capture;
    Export(L"Top", L"", L"Default", L"1", L"", L"1e9");
    EXPECT_EQ(capture.Count("matching_setup"), 0u);
}

// The reply of a resolved key is the complete variation key of the served design's component.
TEST_F(SolutionInterfaceTest, ResolvingAKeyAnswersTheCompleteKeyOfTheLinkedComponent)
{
    Reply r = Resolve(L"Top", L"NP2", L"");
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, AString(L"len='3mm'"));
    r = Resolve(L"anything", L"NP2", L"LEN='7 mm'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, AString(L"len='7mm'"));

    struct Case {
        const char* what;
        std::wstring design, component, assignments;
        LONG status;
    };
    const Case cases[] = {
        {"no design name", L"", L"NP2", L"", 1},
        {"component of another design", L"Top", L"NP1", L"", 1},
        {"no component name", L"Top", L"", L"", 1},
        {"variable the link lacks", L"Top", L"NP2", L"w=1", 1},
        {"assignment that does not parse", L"Top", L"NP2", L"len", 1},
    };
    for (const Case& c : cases) {
        r = Resolve(c.design, c.component, c.assignments);
        EXPECT_EQ(r.hr, E_FAIL) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(r.text.IsEmpty()) << c.what;
    }
    // A component whose data have no variables has an empty key: status 3.
    LinkedData bare;
    bare.variables.RemoveVariable(L"len");
    top->GetSchematic().AddComponent(L"NP3")->SetInterface(INportEngineData::kInterfaceId,
                                                           static_cast<INportEngineData*>(&bare));
    r = Resolve(L"Top", L"NP3", L"");
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.status, 3);
}

// Messages queued while a request is served are posted with the served design's context, in
// order, before the request returns.
TEST_F(SolutionInterfaceTest, MessagesQueuedWhileServingArePostedWithTheDesignsContext)
{
    fieldManager->onAsk = [&]() {
        BrevixMessage first(BrevixMessage::kWarning, 0, 0, 0, 0), second(BrevixMessage::kError, 0, 0, 0, 0);
        first.SetMessageText(L"first");
        second.SetMessageText(L"second");
        Messages().QueuePending(first);
        Messages().QueuePending(second);
    };
    Messages().Clear();
    Export(L"Field", L"", L"Default", L"1", L"", L"1e9");
    EXPECT_EQ(Messages().GetPendingCount(), 0u);
    ASSERT_EQ(Messages().GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const DesktopMessage& m = Messages().GetMessages()[i];
        EXPECT_EQ(m.GetMessage().GetMessageText(), AString(i == 0 ? L"first" : L"second"));
        EXPECT_EQ(m.GetContext().GetProject(), &project);
        EXPECT_EQ(m.GetContext().GetDesignInstance(), static_cast<IDesignEditorInstance*>(instance));
        EXPECT_EQ(m.GetContext().GetEditor(), nullptr);
    }
    // A request that fails posts what was queued all the same.
    BrevixMessage late(BrevixMessage::kInfo, 0, 0, 0, 0);
    late.SetMessageText(L"late");
    Messages().QueuePending(late);
    EXPECT_EQ(Resolve(L"", L"", L"").status, 1);
    EXPECT_EQ(Messages().GetCount(), 3u);
    EXPECT_EQ(Messages().GetPendingCount(), 0u);
}

// The command switches the flag and brings the setups in line at each step; undoing restores
// the value the design had, so setting the value it already had changes nothing either way.
TEST_F(SolutionInterfaceTest, DynamicLinkCommandRunsUndoesAndRedoes)
{
    auto* lna = new CLNASetup(top);
    top->GetSetupMgr()->AttachDataBlock(lna);
    lna->SetName(L"LNA1");
    OrvelSimulationSetup* setup = lna->GetSimulationSetup();
    ASSERT_NE(setup, nullptr);

    for (bool start : {false, true}) {
        for (bool value : {false, true}) {
            top->SetDynLinkOutputVars(start);
            auto* command = new UpdateDynLinkOutputVarCmd(instance, value);
            EXPECT_EQ(command->GetUndoString(), AString(L"UpdateDynLinkOutputVar"));
            EXPECT_EQ(command->GetScriptCommand(), AString(L"UpdateDynLinkOutputVar"));
            EXPECT_EQ(command->GetIProject(), &project);
            std::vector<ScriptArgInfo> arguments;
            command->GetScriptArguments(arguments);
            ASSERT_EQ(arguments.size(), 1u);
            ASSERT_TRUE(top->ExecCommand(command));
            EXPECT_EQ(top->GetDynLinkOutputVars(), value);
            EXPECT_EQ(setup->GetCatalogType(), 7);
            ASSERT_TRUE(top->Undo());
            EXPECT_EQ(top->GetDynLinkOutputVars(), start) << start << value;
            ASSERT_TRUE(top->Redo());
            EXPECT_EQ(top->GetDynLinkOutputVars(), value);
            ASSERT_TRUE(top->Undo());
            EXPECT_EQ(top->GetDynLinkOutputVars(), start);
        }
    }
}
