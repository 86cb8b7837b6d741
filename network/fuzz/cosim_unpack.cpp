// Packed network solutions from the engine or N-port data objects, unpacked: no crash, no
// hang, no huge allocation; a solution unpacked from the record form packs again into a
// string that unpacks into the same shape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkDataSolution.h"
#include "platform/host/core/Assert.h"

namespace {

std::unique_ptr<CNetworkDataSolution> Unpack(const AString& text)
{
    BSTR b = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
    std::unique_ptr<CNetworkDataSolution> s(UnpackNetworkSolution(b));
    SysFreeString(b);
    return s;
}

void Exercise(const AString& text)
{
    std::unique_ptr<CNetworkDataSolution> s = Unpack(text);
    if (!s)
        return;
    std::unique_ptr<CNetworkDataSolution> record(ParsePackedNetworkSolution(text));
    for (bool binary : {false, true})
        for (bool conjugate : {false, true}) {
            CCoSimulationExportVisitor visitor(binary, conjugate);
            s->Accept(&visitor);
        }
    if (record && record->GetMatrixSize() > 0) {
        CCoSimulationExportVisitor visitor(false, false);
        if (!record->Accept(&visitor))
            __builtin_trap();
        std::unique_ptr<CNetworkDataSolution> again = Unpack(visitor.m_PackedText);
        if (!again || again->GetMatrixSize() != record->GetMatrixSize() ||
            again->GetNumFrequencies() != record->GetNumFrequencies())
            __builtin_trap();
    }
    PrepareUnpackedSolution(s.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        brv::SetAssertHandler([](const brv::AssertReport&) { return brv::AssertAnswer::Continue; });
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // As text, and as a string of one character per byte (the binary form's string).
    Exercise(AString::FromUTF8(bytes));
    AString wide(size, L'\0');
    for (size_t i = 0; i < size; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    Exercise(wide);
    return 0;
}
