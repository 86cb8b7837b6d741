// Argument arrays of the imported-data operations, given as a block whose items become the
// array's elements: importing it (as a table under a name, or as N-port data when the
// block is named "NPortData") and editing a table and N-port data with it never crash;
// a refused call leaves the design's imported data as it was, and a command that was done
// is one undo step back to it.
#include "tools/fuzz/FuzzBlockInput.h"
#include "script/fuzz/ScriptFuzzInput.h"

#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string State(BaseSolutionManager& manager)
{
    io::CBlock out(L"S");
    manager.WriteImportedData(out);
    return io::WriteBlockText(out);
}

const char kStart[] =
    "{ 'DataTable'\n ColumnNames('F', 'G')\n Row(1, 2)\n} 'DataTable'\n";
const char kStartNport[] =
    "{ 'NPortData'\n { 'SolutionData'\n  ObjectType='Terminal'\n  { 'Ports'\n   Port()\n   Port()\n"
    "  } 'Ports'\n  { 'Frequencies'\n   { 'DataPoint'\n    Frequency=1e9\n    { 'SMatrix'\n"
    "     m=2\n     n=2\n     { 'r0'\n      c(0.5, 0)\n      c(0, 1)\n     } 'r0'\n     { 'r1'\n"
    "      c(1, 0)\n      c(0, 0.5)\n     } 'r1'\n    } 'SMatrix'\n   } 'DataPoint'\n  } 'Frequencies'\n"
    " } 'SolutionData'\n} 'NPortData'\n";

io::CBlock Parsed(const char* text)
{
    io::CBlock block;
    if (!io::ReadBlockText(text, block).ok) std::abort();
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block)) return 0;
    const CComVariant args = fuzz::ScriptArrayOf(block);

    fuzz::ScriptFuzzDesign d;
    BaseSolutionManager* manager = d.design->GetISolutionMgr();
    if (!manager) std::abort();
    // A table "T" and N-port data to edit.
    if (d.Call(17, {fuzz::ScriptArrayOf(Parsed(kStart)), CComVariant(L"T"), CComVariant(0)}) != 0 ||
        d.Call(17, {fuzz::ScriptArrayOf(Parsed(kStartNport)), CComVariant(L""), CComVariant(0)}) != 0 ||
        manager->GetImportedData().size() != 2)
        std::abort();
    const std::wstring nport = manager->GetImportedData().back()->GetName();

    const std::vector<std::vector<CComVariant>> calls = {
        {args, CComVariant(L"New"), CComVariant(1)},
        {CComVariant(L"T"), CComVariant(0), CComVariant(L"f.csv"), CComVariant(L""), args, CComVariant(0)},
        {CComVariant(nport), CComVariant(1), CComVariant(L""), CComVariant(L"N"), args, CComVariant(0)},
    };
    for (const std::vector<CComVariant>& call : calls) {
        const std::string before = State(*manager);
        const long code = d.Call(call.size() == 3 ? 17 : 20, call);
        if (code != 0) {
            if (State(*manager) != before) std::abort();  // a refusal changes nothing
            continue;
        }
        if (!d.design->Undo() || State(*manager) != before) std::abort();
    }
    return 0;
}
