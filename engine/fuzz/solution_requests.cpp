// The engine's two data requests with every argument from the input: design and component
// names, sweep-kind texts, assignment texts and frequency lists (fields separated by a 0x01
// byte, each cut to a bounded length), against a small project: a design with a solution of
// network data, a design whose circuit holds a linked component, and the served design with
// a linked component of its own. No request crashes; statuses and results agree; a request
// whose frequencies, sweep kind or assignments do not parse is answered with status 1.
#include "engine/OrvelSolutionInterface.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/values/Units.h"
#include "platform/win/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxField = 512;

std::shared_ptr<CNetworkModalSolution> TwoPort()
{
    auto s = std::make_shared<CNetworkModalSolution>(std::vector<AString>{AString(L"P1"), AString(L"P2")},
                                                     std::vector<int>{1, 1});
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    ComplexMatrix S(2, 2);
    S(1, 0) = AComplex(0.5, 0.0);
    S(0, 1) = AComplex(0.5, 0.0);
    s->GetOrCreateDataPoint(1e9)->SetSMatrix(&S, true);
    return s;
}

class FuzzSolution : public HFSolution {
public:
    const CNetworkDataSolution* GetNetworkDataSolution(const AString&, long) override { return data.get(); }
    std::shared_ptr<CNetworkDataSolution> data = TwoPort();
};

class FuzzManager : public HierarchySolutionManager {
public:
    using HierarchySolutionManager::HierarchySolutionManager;
    ISolution* GetISolution(const AString& key, ISolutionDefinition*, IDesignInstance*, RunStatusType& status,
                            bool) override
    {
        // The key decides the answer, so that every branch is reached.
        const size_t n = key.size() % 4;
        status = n == 3 ? kRunStatusStopped : kRunStatusSucceeded;
        return n == 2 ? nullptr : &solution;
    }
    FuzzSolution solution;
};

class FuzzDesign : public HierarchyDesignBase {
public:
    FuzzDesign(IProject* project, const AString& name) : HierarchyDesignBase(nullptr, project, name)
    {
        PropList variables;
        variables.AddValue(AString(L"w"), AString(L"2mm"), Units::kMilliMeter);
        variables.AddValue(AString(L"h"), AString(L"1"));
        circuit.SetVariableLists(std::move(variables), PropList(), PropList());
        SetSolutionManager(new FuzzManager(this));
    }
    ICircuit* GetICircuit() override { return &circuit; }
    CCircuit circuit;
};

class FuzzLinkedData : public INportEngineData {
public:
    FuzzLinkedData()
    {
        variables.AddVariable(L"len", L"3mm", Units::kMilliMeter);
        variables.AddVariable(L"$g", L"2");
        data.object = TwoPort();
    }
    CNportDataObject* GetDataObject() override { return &object; }
    void GetVariables(std::vector<Variable*>& out) override { variables.GetVariables(out); }
    bool GetEngineData(const AString& key, EngineData_T<CNetworkDataSolution>& out) override
    {
        if (key.size() % 3 == 0) return false;
        out = data;
        return true;
    }
    CNportDataObject object;
    VariableServer variables;
    EngineData_T<CNetworkDataSolution> data;
};

struct Bench {
    Bench()
    {
        top = new COrvelSimDesign(nullptr, &project, L"Top", false);
        project.AddDesign(top);
        instance = dynamic_cast<COrvelSimDesignInstance*>(top->CreateDesignInstance(nullptr, nullptr, 0, 0));
        if (!instance) std::abort();
        auto* field = new FuzzDesign(&project, L"Field");
        project.AddDesign(field);
        auto* board = new FuzzDesign(&project, L"Board");
        project.AddDesign(board);
        board->circuit.AddComponent(L"NP1")->SetInterface(INportEngineData::kInterfaceId,
                                                          static_cast<INportEngineData*>(&linked));
        top->GetSchematic().AddComponent(L"NP2")->SetInterface(INportEngineData::kInterfaceId,
                                                               static_cast<INportEngineData*>(&linked));
        if (FAILED(CComObject<COrvelSolutionInterface>::CreateInstance(&served))) std::abort();
        served->AddRef();
        served->SetDesignInstance(instance);
    }

    FuzzLinkedData linked;
    CProject project{L"P"};
    COrvelSimDesign* top = nullptr;
    COrvelSimDesignInstance* instance = nullptr;
    CComObject<COrvelSolutionInterface>* served = nullptr;
};

void Check(HRESULT hr, LONG status, BSTR reply)
{
    const bool known = (status == 0 && hr == S_OK) || (status == 2 && hr == S_FALSE) ||
                       ((status == 1 || status == 3) && hr == E_FAIL);
    if (!known) std::abort();
    if ((status == 0) != (reply != nullptr && SysStringLen(reply) > 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bench* bench = new Bench;  // kept for the process: the harness runs many inputs
    brv::ScopedAssertCapture quiet;

    std::vector<std::wstring> fields;
    std::string field;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0x01) {
            if (field.size() > kMaxField) field.resize(kMaxField);
            fields.push_back(win::Utf8ToWide(field));
            field.clear();
        } else {
            field += static_cast<char>(data[i]);
        }
    }
    fields.resize(6);
    std::vector<BSTR> in;
    for (const std::wstring& f : fields) in.push_back(SysAllocStringLen(f.data(), static_cast<unsigned>(f.size())));

    BSTR packed = nullptr;
    LONG status = -1;
    HRESULT hr = bench->served->ExportComponentData(in[0], in[1], in[2], in[3], in[4], in[5], &packed, &status);
    Check(hr, status, packed);
    std::vector<double> frequencies;
    int kind = 0;
    if ((!COrvelSolutionInterface::ReadFrequencies(AString(fields[5]), frequencies) ||
         !COrvelSolutionInterface::ReadSweepKind(AString(fields[2]), AString(fields[3]), kind)) &&
        status != 1)
        std::abort();
    SysFreeString(packed);

    BSTR reply = nullptr;
    status = -1;
    hr = bench->served->ResolveComponentKey(in[0], in[1], in[4], &reply, &status);
    Check(hr, status, reply);
    std::vector<Variable*> variables;
    bench->linked.GetVariables(variables);
    AString parsed;
    if (!COrvelSolutionInterface::ParseAssignments(AString(fields[4]), variables, parsed) && status != 1) std::abort();
    if (status == 0) {
        // The reply is the complete key: the parsed assignments come first.
        const std::wstring text(reply, SysStringLen(reply));
        if (text.compare(0, parsed.size(), parsed) != 0) std::abort();
    }
    SysFreeString(reply);
    for (BSTR b : in) SysFreeString(b);
    return 0;
}
