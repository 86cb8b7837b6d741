// The engine's two data requests with every argument from the input: design and component
// names, sweep-kind texts, assignment texts and frequency lists (fields separated by a 0x01
// byte, each cut to a bounded length), against a small project: a design with a solution of
// network data, a design whose circuit holds a linked component, and the served design with
// a linked component of its own. No request crashes; statuses and results agree; a request
// whose frequencies, sweep kind or assignments do not parse is answered with status 1.
#include "engine/OrvelSolutionInterface.h"
#include "engine/tests/linked_nport_fixture.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/win/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace linked_testing;

constexpr size_t kMaxField = 512;

class FuzzSolution : public HFSolution {
public:
    const CNetworkDataSolution* GetNetworkDataSolution(const AString&, long) override { return data.get(); }
    std::shared_ptr<CNetworkDataSolution> data = TwoPort(0.5);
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

struct Bench {
    Bench()
    {
        top = new COrvelSimDesign(nullptr, &project, L"Top", false);
        project.AddDesign(top);
        instance = dynamic_cast<COrvelSimDesignInstance*>(top->CreateDesignInstance(nullptr, nullptr, 0, 0));
        if (!instance) std::abort();
        linked.variables.AddVariable(L"$g", L"2");
        // Some keys have no data.
        linked.onAsk = [](const AString& key) { return key.size() % 3 != 0; };
        project.AddDesign(new CircuitDesign(&project, L"Field", new FuzzManager(nullptr)));
        auto* board = new CircuitDesign(&project, L"Board", nullptr);
        project.AddDesign(board);
        board->circuit.AddComponent(L"NP1")->SetInterface(INportEngineData::kInterfaceId,
                                                          static_cast<INportEngineData*>(&linked));
        top->GetSchematic().AddComponent(L"NP2")->SetInterface(INportEngineData::kInterfaceId,
                                                               static_cast<INportEngineData*>(&linked));
        if (FAILED(CComObject<COrvelSolutionInterface>::CreateInstance(&served))) std::abort();
        served->AddRef();
        served->SetDesignInstance(instance);
    }

    LinkedData linked;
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
    bench->linked.keys.clear();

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
