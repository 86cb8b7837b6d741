// Stands for the compiler's COM error object (_com_error): an HRESULT and the system's
// text for it.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class _com_error {
public:
    explicit _com_error(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }
    // The system's text for the code; "Unknown error 0x%08X" for a code it does not know.
    const wchar_t* ErrorMessage() const;

private:
    HRESULT m_hr;
    mutable std::wstring m_text;
};
