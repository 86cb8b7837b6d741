// Stands for the ATL registrar: runs a registration script ("HKCR { Key = s 'value'
// { val Name = s 'x' } }" with NoRemove, ForceRemove and Delete) against the registry.
#pragma once

#include "platform/win/Registry.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace win {

class CRegistrar {
public:
    // "%NAME%" in the script's names and values becomes the value ("%%" is one "%").
    // Replacement happens inside the parsed names and values, so a value can never change
    // the script's structure.
    void AddReplacement(const std::wstring& name, const std::wstring& value);
    void ClearReplacements() { m_replacements.clear(); }

    // The whole script is checked before anything changes: a malformed script or an unknown
    // replacement answers DISP_E_EXCEPTION and leaves the registry as it was.
    HRESULT StringRegister(const std::wstring& script);
    HRESULT StringUnregister(const std::wstring& script);

    // The error of the last failed run, for diagnostics.
    const std::wstring& LastError() const { return m_error; }

private:
    HRESULT Run(const std::wstring& script, bool doRegister);

    std::vector<std::pair<std::wstring, std::wstring>> m_replacements;
    std::wstring m_error;
};

} // namespace win
