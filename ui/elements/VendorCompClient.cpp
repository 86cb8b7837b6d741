#include "ui/elements/VendorCompClient.h"

#include <string>

void CVendorCompClient::PrepareToWriteButtonProp(ButtonProp* button)
{
    if (button) button->SetExtraText(AString());
}

IButtonPropClient* CVendorCompClient::OnClickButton(ButtonProp*)
{
    return nullptr;
}

std::vector<AString> CVendorCompClient::GetModelColumns(const AString& modelList)
{
    std::vector<AString> columns;
    const std::wstring text(modelList.c_str());
    const size_t end = text.find(L';');
    if (end == std::wstring::npos) return columns;
    const std::wstring header = text.substr(0, end);
    size_t start = 0;
    for (;;) {
        const size_t comma = header.find(L',', start);
        AString field(header.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start).c_str());
        field.Trim();
        std::wstring f(field.c_str());
        if (!f.empty() && f.front() == L'"') f.erase(0, 1);
        if (!f.empty() && f.back() == L'"') f.pop_back();
        AString name(f.c_str());
        if (name.CompareNoCase(AString(L"Model")) == 0 || name.CompareNoCase(AString(L"Model Name")) == 0)
            name = AString(L"Model");
        columns.push_back(name);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return columns;
}
