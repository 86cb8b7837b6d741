/*
 * Carries option values by name between an option set and the fields of a page. Opening the page
 * and the reload command both run the derived page's LoadFromOptions; confirming reads the
 * controls first and then runs its StoreOptions. The LoadOption and StoreOption overloads serve
 * those two overrides and answer false for a null set, so calls can follow one another unchecked.
 */
#include "ui/setup/AnalysisOptionsPage.h"

#include "platform/host/core/I18n.h"
#include "setups/AnalysisOptions.h"

BEGIN_MESSAGE_MAP(CAnalysisOptionsPage, CPropertyPage)
ON_COMMAND(CAnalysisOptionsPage::ID_RELOAD_OPTIONS, OnReloadOptions)
END_MESSAGE_MAP()

BOOL CAnalysisOptionsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    LoadFromOptions();
    return TRUE;
}

void CAnalysisOptionsPage::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A view-only page still has to read its controls and is still confirmed; only the writing is
    // left out.
    if (!m_viewOnly)
        StoreOptions();
    CPropertyPage::OnOK();
}

bool CAnalysisOptionsPage::LoadOption(const CAnalysisOptions* options, const wchar_t* name, bool& field)
{
    return options && options->GetValue(AString(name), field);
}

bool CAnalysisOptionsPage::LoadOption(const CAnalysisOptions* options, const wchar_t* name, int& field)
{
    return options && options->GetValue(AString(name), field);
}

bool CAnalysisOptionsPage::LoadOption(const CAnalysisOptions* options, const wchar_t* name, double& field)
{
    return options && options->GetValue(AString(name), field);
}

bool CAnalysisOptionsPage::LoadOption(const CAnalysisOptions* options, const wchar_t* name, AString& field)
{
    CString text;
    if (!options || !options->GetValue(AString(name), text))
        return false;
    // The field is assigned only after the read succeeded, so a failed one leaves its text alone.
    field = i18n::AStr(text);
    return true;
}

bool CAnalysisOptionsPage::LoadOption(const CAnalysisOptions* options, const wchar_t* name, Value& field)
{
    return options && options->GetValue(AString(name), field);
}

bool CAnalysisOptionsPage::LoadReplacedOption(const CAnalysisOptions* options, const wchar_t* olderName, double& field)
{
    // Only an override counts, so a table default of the older option cannot displace the field's
    // value. A later LoadOption on the same field would overwrite the number taken here.
    const CAnalysisOptions::OptionValue* older = options ? options->FindOverride(AString(olderName)) : nullptr;
    double number = 0;
    if (!older || !older->GetValueText().IsNumber(number))
        return false;
    field = number;
    return true;
}

bool CAnalysisOptionsPage::StoreOption(CAnalysisOptions* options, const wchar_t* name, bool value, bool force)
{
    return options && options->SetValue(AString(name), value, force);
}

bool CAnalysisOptionsPage::StoreOption(CAnalysisOptions* options, const wchar_t* name, int value, bool force)
{
    return options && options->SetValue(AString(name), value, force);
}

bool CAnalysisOptionsPage::StoreOption(CAnalysisOptions* options, const wchar_t* name, double value, bool force)
{
    return options && options->SetValue(AString(name), value, force);
}

bool CAnalysisOptionsPage::StoreOption(CAnalysisOptions* options, const wchar_t* name, const AString& value,
                                       bool force)
{
    return options && options->SetValue(AString(name), CString(i18n::CStr(value)), force);
}

bool CAnalysisOptionsPage::StoreOption(CAnalysisOptions* options, const wchar_t* name, const Value& value, bool force)
{
    return options && options->SetValue(AString(name), value, force);
}

void SelectComboEntryByValue(CComboBox& combo, const AString& value)
{
    // The match is by prefix: "Dev" would select "Device". An empty value would fit every entry,
    // so it skips the search.
    if (!value.empty() && combo.SelectString(-1, value) != CB_ERR)
        return;
    // Clearing the selection also clears the edit text, so the value has to be set afterwards.
    combo.SetCurSel(-1);
    combo.SetWindowText(value);
}

AString MatchListEntry(const AString& text, const wchar_t* const* entries, int count)
{
    // The whole text must match here, unlike in SelectComboEntryByValue: "device" becomes
    // "Device", "dev" stays "dev".
    for (int i = 0; i < count; ++i)
        if (text.EqualsNoCase(AString(entries[i])))
            return AString(entries[i]);
    return text;
}
