// Packed messages as the engine sends them to a run's progress callback: any text reaches
// Message and GetMessageText. A text that is no packed message is dropped by Message and
// left unchanged by GetMessageText; a packed one comes back as the same message with its
// localised text.
#include "engine/OrvelProgressInterface.h"
#include "platform/host/core/Message.h"
#include "platform/win/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = win::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    CComObject<COrvelProgressInterface>* progress = nullptr;
    if (FAILED(CComObject<COrvelProgressInterface>::CreateInstance(&progress))) std::abort();
    progress->AddRef();

    BSTR packed = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
    if (progress->Message(packed) != S_OK) std::abort();
    BrevixMessage original;
    const bool valid = original.Unpack(AString(text));
    BSTR asked = packed;
    if (progress->GetMessageText(&asked) != S_OK) std::abort();
    if (!valid) {
        if (asked != packed || std::wstring(asked, SysStringLen(asked)) != text) std::abort();
    } else {
        BrevixMessage back;
        if (!back.Unpack(AString(std::wstring(asked, SysStringLen(asked))))) std::abort();
        back.SetMessageText(original.GetMessageText());
        if (!(back == original)) std::abort();
    }
    // A replaced text was freed by the call: only the caller's current one is left.
    SysFreeString(asked);
    if (progress->Release() != 0) std::abort();
    return 0;
}
