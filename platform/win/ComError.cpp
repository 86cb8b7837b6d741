/*
 * Turns an HRESULT into readable text by a linear search of a fixed table, with a formatted
 * fallback for a code the table lacks. Table texts are literals, but the fallback is stored in the
 * error object.
 */
#include "platform/win/ComError.h"

#include "platform/win/ComBridge.h"

#include <cstdio>

namespace {

struct ErrorText {
    HRESULT hr;
    const wchar_t* text;
};

constexpr ErrorText kTexts[] = {
    {S_OK, L"The operation completed successfully."},
    {E_NOTIMPL, L"Not implemented"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_POINTER, L"Invalid pointer"},
    {E_FAIL, L"Unspecified error"},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, L"The parameter is incorrect."},
    {CLASS_E_NOAGGREGATION, L"Class does not support aggregation (or class object is remote)"},
    {REGDB_E_CLASSNOTREG, L"Class not registered"},
    {CO_E_CLASSSTRING, L"Invalid class string"},
    {CO_E_SERVER_EXEC_FAILURE, L"Server execution failed"},
    {RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."},
    {RPC_E_TIMEOUT, L"This operation returned because the timeout period expired."},
    {RPC_E_SERVERFAULT, L"The server threw an exception."},
    {RPC_E_INVALIDMETHOD, L"The method called does not exist on the server."},
    {RPC_E_INVALID_DATA, L"The data passed to the call is not valid."},
};

} // namespace

const wchar_t* _com_error::ErrorMessage() const
{
    for (const ErrorText& t : kTexts)
        if (t.hr == m_hr) return t.text;
    // The longest result is 24 characters, 16 of prefix and eight hex digits, plus the terminator.
    wchar_t buf[40];
    std::swprintf(buf, 40, L"Unknown error 0x%08X", static_cast<unsigned>(m_hr));
    // The local buffer ends with this call, so the text moves to the mutable member; the returned
    // pointer is good no longer than the object.
    m_text = buf;
    return m_text.c_str();
}
