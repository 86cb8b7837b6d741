// An extractor's part of a "SimDataExtractors" block ("LocalVariables", then the host's sweeps
// and point sets) read from text that may be damaged: reading never crashes, a malformed
// variable list leaves the variables as they were, and what is written reads back and writes
// the same again.
#include "extract/OrvelSimDataExtractor.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAndWrite(const io::CBlock& block)
{
    OrvelSimDataExtractor extractor(nullptr);
    extractor.AddLocalVariable(L"kept");
    extractor.DesignFileRead(block);
    std::vector<Variable*> locals;
    extractor.GetVariables(locals);
    for (Variable* v : locals)
        if (!v || extractor.ResolveVariable(v->GetName()) == nullptr) std::abort();
    io::CBlock out(L"Extractor");
    extractor.DesignFileWrite(out);
    if (!out.FindBlock(L"LocalVariables")) std::abort();
    return io::WriteBlockText(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::CheckStableRoundTrip(data, size, ReadAndWrite);
}
