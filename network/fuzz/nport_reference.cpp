// Pin references of linked N-ports as a user types them, and the packed data a linked
// N-port serves: the first line is the port's "RefImpedance" text, the rest the packed
// engine data. No crash, no hang; a reference that resolves names a component of the
// schematic and one of its pins, and the pin's data is one value per frequency or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network/PortRenormalizationTools.h"
#include "platform/host/core/Assert.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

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
    const size_t eol = bytes.find('\n');
    const AString reference = AString::FromUTF8(bytes.substr(0, eol));
    const AString packed = eol == std::string_view::npos ? AString() : AString::FromUTF8(bytes.substr(eol + 1));

    CComponentDef def(AString(L"NPort"), {AString(L"A"), AString(L"B")});
    CComponentDef res(AString(L"res"), {AString(L"1"), AString(L"2")});
    CCircuit circuit(AString(L"top"));
    CKreltNportDataObject link;
    EngineData_T<CNetworkDataSolution> served;
    served.packedText = packed;
    link.SetEngineData(AString(), served);
    circuit.AddComponent(AString(L"R1"), &res);
    CComponent* np = circuit.AddComponent(AString(L"NP1"), &def);
    np->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&link));

    AString key, pin;
    const bool split = PortRenormalization::SplitPinReference(reference, key, pin);
    IComponent* component = nullptr;
    const bool found = PortRenormalization::FindNportComponentByReference(
        reference, PortRenormalization::GetCircuitComponents(&circuit), component, pin);
    if (found && (!split || component != np || pin.IsEmpty()))
        __builtin_trap();
    if (!found && component != nullptr)
        __builtin_trap();
    if (found) {
        const std::vector<double> frequencies = {1e9, 2e9, 3e9};
        std::vector<AComplex> values;
        const bool ok = PortRenormalization::GetNportReferenceData(nullptr, AString(), pin, frequencies, component, values);
        if (ok ? values.size() != frequencies.size() : !values.empty())
            __builtin_trap();
        if (np->GetProps().GetPassCount() != 0)
            __builtin_trap();
    }
    return 0;
}
