// The base items of a "SimSetup" block that may be damaged, with its output-node lists,
// load-pull settings and sweep blocks: reading never crashes or leaks, and what a setup
// read writes reads back and writes the same again.
#include "setups/fuzz/SetupRoundTrip.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "setups/OrvelSimSetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A kind that writes what every kind writes: the base items, its name and its sweeps.
class FuzzSetup : public COrvelSimSetup {
public:
    using COrvelSimSetup::COrvelSimSetup;
    MUndoableObject* Clone() override { return nullptr; }
    void Assign(MUndoableObject*) override {}
    void GetNetlistText(AString&) override {}
    AString GetNetlistKeyword() override { return AString(L".DC"); }
    bool Write(io::CBlock& block) override
    {
        io::CBlock own(GetItemName());
        WriteBaseItems(own);
        own << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
        WriteSweepDefinitions(own);
        block << own;
        return true;
    }
    io::ReadError ReadFromBlock(const io::CBlock& block) override
    {
        COrvelSimSetup::ReadFromBlock(block);
        AString name;
        if (const io::CBlock_named_value* item = block.FindValue(AString(L"Name")))
            item->Value().Query(name);
        SetName(name);
        return ReadSweepDefinitions(block);
    }
};

std::string ReadAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    FuzzSetup setup(&design, design.GetSetupMgr());
    setup.ReadFromBlock(block);
    std::vector<SweepDefinition*> sweeps;
    setup.GetSweepDefinitions(sweeps);
    setup.SetSweepDefinitions(sweeps);
    io::CBlock out(L"SimSetups");
    setup.Write(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckSetupRoundTrip(data, size, ReadAndWrite);
}
