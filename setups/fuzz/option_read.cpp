// Stored option overrides read from a block that may be damaged: every item is read by
// the kind of its option or refused, the set keeps its invariants (one override per
// name, each of its prototype's kind, key and group), and what was read saves, reads
// back and saves the same.
#include "tools/fuzz/FuzzBlockInput.h"
#include "platform/host/core/Assert.h"
#include "setups/AnalysisOptionTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string ReadAndWrite(const io::CBlock& block)
{
    CAnalysisOptions set;
    set.SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount);
    for (const auto& item : block) {
        if (auto* named = dynamic_cast<const io::CBlock_named_value*>(item.get()))
            set.ReadOverride(*named);
    }
    const auto& overrides = set.GetOverrides();
    for (size_t i = 0; i < overrides.size(); ++i) {
        const CAnalysisOptions::OptionValue* prototype = set.FindPrototype(overrides[i]->GetName());
        if (!prototype || prototype->GetKind() != overrides[i]->GetKind() ||
            prototype->GetEngineKey() != overrides[i]->GetEngineKey() ||
            prototype->GetGroup() != overrides[i]->GetGroup())
            std::abort();
        for (size_t j = 0; j < i; ++j) {
            if (overrides[j]->GetName().EqualsNoCase(overrides[i]->GetName()))
                std::abort();
        }
        AString text;
        overrides[i]->GetNetlistText(text);
        if (!text.StartsWith(prototype->GetEngineKey() + L"="))
            std::abort();
    }
    io::CBlock out(L"ModifiedOptions");
    set.WriteOverrides(out);
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock block;
    if (!fuzz::ReadBlockInput(data, size, block))
        return 0;
    const std::string first = ReadAndWrite(block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok)
        std::abort();  // what we write must read back
    if (ReadAndWrite(again) != first)
        std::abort();  // and save the same again
    return 0;
}
