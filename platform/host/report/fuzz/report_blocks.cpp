// Fuzzes the stored blocks of reports: a solution extractor's sweeps and point sets, a point
// set's sub-sweeps and traces (sim values with their contexts). Any block is read or
// refused with an error; what is read writes back to a block that reads the same.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/core/Block.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/SimValue.h"

namespace {

class Extractor : public HFSimDataExtractor {};

void CheckExtractor(const io::CBlock& block)
{
    Extractor x;
    if (!x.DesignFileRead(block)) return;
    io::CBlock written(L"X");
    if (!x.DesignFileWrite(written)) std::abort();
    Extractor y;
    if (!y.DesignFileRead(written)) std::abort();
    io::CBlock again(L"X");
    y.DesignFileWrite(again);
    if (again != written) std::abort();
}

void CheckPieces(const io::CBlock& block)
{
    AString error;
    if (std::unique_ptr<SimValue> value(SimValue::Read(block, error)); value) {
        io::CBlock b(L"SimValue");
        value->Write(b);
        std::unique_ptr<SimValue> back(SimValue::Read(b, error));
        if (!back || back->GetValueState() != value->GetValueState()) std::abort();
    } else if (error.IsEmpty()) {
        std::abort();
    }
    Subsweep subsweep;
    error.clear();
    if (SolutionPointSet::ReadSubsweep(block, nullptr, subsweep, error)) {
        if (subsweep.values.size() > Sweep::kMaxPoints) std::abort();
    } else if (error.IsEmpty()) {
        std::abort();
    }
    error.clear();
    if (auto set = SolutionPointSet::Read(block, nullptr, error)) {
        io::CBlock b(L"SolutionPointSet");
        set->Write(b);
        if (!SolutionPointSet::Read(b, nullptr, error)) std::abort();
    } else if (error.IsEmpty()) {
        std::abort();
    }
    SimValueContext context;
    (void)context.Read(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    io::CBlock block;
    const bool read = size > 0 && data[0] == 0 ? io::ReadBlockBinary(bytes.substr(1), block).ok
                                               : io::ReadBlockText(bytes, block).ok;
    if (!read) return 0;
    CheckPieces(block);
    CheckExtractor(block);
    // The nested blocks on their own (a point set's sub-sweeps and traces).
    for (auto it = block.begin(); it != block.end(); ++it)
        if (io::CBlock::Item(it)->ItemKind() == io::CBlock_item::kBlock)
            CheckPieces(static_cast<const io::CBlock&>(*io::CBlock::Item(it)));
    return 0;
}
