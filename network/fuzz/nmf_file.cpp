// Model files from users through the NMF reader in both storage modes, and the parsed
// models through compiling: no crash, no read outside the data store, and every data set of
// a memory-mode model ends at the store's end-of-set mark.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network/ENMFData.h"
#include "network/NmfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t messages = 0;
    for (int mode : {kNmfStoreMemory, kNmfStoreFile}) {
        const NmfModelList models = ParseNmfText(text, mode, [&](int, const std::string&) { ++messages; });
        for (const auto& model : models) {
            if (!model)
                __builtin_trap();
            for (const auto* sets : {&model->networkSets, &model->noiseSets})
                for (const NmfDataSetRecord& set : *sets) {
                    if (set.parameterValues.size() != model->parameters.size())
                        __builtin_trap();
                    if (mode == kNmfStoreMemory &&
                        (set.first + set.count >= model->store.size() || model->store[set.first + set.count] != 1e300))
                        __builtin_trap();
                }
        }
    }
    // Text that parses also compiles through the model object's operations.
    CENMFData compiled;
    if (compiled.ReadText(AString::FromUTF8(text)) == 0 && !compiled.GetBlocks().empty()) {
        compiled.Compile();
        const double xs[2] = {0, 1}, values[4] = {1, 2, 3, 4};
        double a = 0, b = 0;
        compiled.InterpolateAt(0.5, 2, xs, values, 0, 1, &a, &b, L"");
    }
    return 0;
}
