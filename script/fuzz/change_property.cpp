// Property change blocks of the design scripting object (ChangeProperty), given as a block
// whose items become the argument array's elements: playing one back never crashes; a
// refused block leaves every property and variable as it was, and a change that was done is
// one undo step back to them.
#include "tools/fuzz/FuzzBlockInput.h"
#include "script/fuzz/ScriptFuzzInput.h"

#include "platform/host/schematic/Schematic.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string State(COrvelSimDesign& design, CProject& project)
{
    io::CBlock circuit(L"Circuit");
    design.GetSchematic().WriteToBlock(circuit);
    std::string state = io::WriteBlockText(circuit);
    std::vector<Variable*> variables;
    project.ProjectVariables().GetVariables(variables);
    for (const Variable* v : variables) state += v->GetName().UTF8() + "=" + v->GetValueText().UTF8() + "\n";
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const CComVariant args = fuzz::ScriptArrayOf(block);

    fuzz::ScriptFuzzDesign d;
    d.project.ProjectVariables().AddVariable(L"$len", L"3");
    PropList variables;
    variables.AddValue(L"w", L"2");
    d.design->GetSchematic().SetVariableLists(std::move(variables), PropList(), PropList());
    for (const wchar_t* name : {L"R1", L"C1"}) {
        CComponent* c = d.design->GetSchematic().AddComponent(name);
        c->GetProps().AddValue(L"R", L"50");
        c->GetProps().AddText(L"Note", L"plain");
    }

    const std::string before = State(*d.design, d.project);
    DISPID id = 0;
    if (FAILED(d.script->GetIDsOfNames(L"ChangeProperty", &id))) std::abort();
    const long code = d.Call(id, {args});
    if (code != 0) {
        if (State(*d.design, d.project) != before) std::abort();  // a refusal changes nothing
    } else if (!d.design->Undo() || State(*d.design, d.project) != before) {
        std::abort();
    }
    return 0;
}
