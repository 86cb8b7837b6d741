#include "ui/setup/AnalysisOptionsSheet.h"

#include "platform/host/core/I18n.h"
#include "platform/host/values/Units.h"
#include "setups/AnalysisOptions.h"

AString COptionsPage::GetFieldText(const AString& option) const
{
    if (const auto it = m_fields.find(option); it != m_fields.end())
        return it->second;
    const CAnalysisOptions::OptionValue* value = m_options ? m_options->FindOverride(option) : nullptr;
    if (!value && m_options)
        value = m_options->FindPrototype(option);
    return value ? value->GetValueText() : AString();
}

bool COptionsPage::SetFieldText(const AString& option, const AString& text)
{
    if (m_viewOnly || !m_options || !m_options->FindPrototype(option))
        return false;
    m_fields[option] = text;
    return true;
}

bool COptionsPage::OnOK()
{
    if (m_viewOnly || !m_options)
        return true;
    bool ok = true;
    for (const auto& [name, raw] : m_fields) {
        const CAnalysisOptions::OptionValue* prototype = m_options->FindPrototype(name);
        const AString text = raw.Trimmed();
        bool done = false;
        switch (prototype ? prototype->GetKind() : -1) {
        case CAnalysisOptions::kBoolKind:
            if (text == L"1" || text.EqualsNoCase(L"true") || text.EqualsNoCase(L"yes"))
                done = m_options->SetValue(name, true);
            else if (text == L"0" || text.EqualsNoCase(L"false") || text.EqualsNoCase(L"no"))
                done = m_options->SetValue(name, false);
            break;
        case CAnalysisOptions::kIntKind: {
            double number = 0;
            if (text.IsNumber(number) && number == static_cast<double>(static_cast<int>(number)))
                done = m_options->SetValue(name, static_cast<int>(number));
            break;
        }
        case CAnalysisOptions::kRealKind: {
            double number = 0;
            if (text.IsNumber(number))
                done = m_options->SetValue(name, number);
            break;
        }
        case CAnalysisOptions::kKeyKind:
            done = !text.empty() && m_options->SetValue(name, CString(i18n::CStr(text)));
            break;
        case CAnalysisOptions::kValueKind: {
            Value value(Units::kNoUnit);
            done = value.SetValueText(text, Units::kNoUnit) && m_options->SetValue(name, value);
            break;
        }
        default:
            break;
        }
        ok = ok && done;
    }
    m_fields.clear();
    return ok;
}

bool CAnalysisOptionsSheet::CreateEmbedded(CDialog* parent, int placeholderLeft, int placeholderTop)
{
    if (!parent || m_pages.empty())
        return false;
    m_left = placeholderLeft - 7;
    m_top = placeholderTop - 7;
    for (size_t i = 0; i < m_pages.size(); ++i)
        SetActivePage(static_cast<int>(i));
    SetActivePage(0);
    m_created = true;
    return true;
}

COptionsPage* CAnalysisOptionsSheet::GetActivePage() const
{
    return m_active >= 0 && m_active < static_cast<int>(m_pages.size()) ? m_pages[m_active] : nullptr;
}

bool CAnalysisOptionsSheet::SetActivePage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return false;
    m_active = index;
    m_pages[index]->OnSetActive();
    return true;
}

bool CAnalysisOptionsSheet::OnOK()
{
    if (m_cancelled)
        return true;
    bool ok = true;
    for (COptionsPage* page : m_pages)
        ok = page->OnOK() && ok;
    return ok;
}
