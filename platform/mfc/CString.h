// Stands for MFC's narrow string CString (CStringA): a byte string in the narrow code
// page, which is UTF-8 on this platform. Module code converts it with i18n::AStr/CStr.
#pragma once

#include <string>
#include <string_view>

class CString : public std::string {
public:
    CString() = default;
    CString(const char* text) : std::string(text ? text : "") {}
    CString(std::string text) : std::string(std::move(text)) {}
    CString(std::string_view text) : std::string(text) {}

    const char* GetString() const { return c_str(); }
    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
};
