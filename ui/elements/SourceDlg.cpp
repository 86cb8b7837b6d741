#include "ui/elements/SourceDlg.h"

#include "netlist/CSPort.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/OrvelSimSource.h"
#include "netlist/SourceModelCatalog.h"

#include <algorithm>
#include <memory>

namespace {

struct KindEntry {
    const wchar_t* display;
    const wchar_t* suffix;
};
const KindEntry kKinds[] = {
    {L"DC", L"sdc"}, {L"Sinusoidal", L"ssin"}, {L"PulseTime", L"spulse"}, {L"Piecewise", L"spwl"}, {L"IQ", L"ssiq"},
};

// Properties the dialog does not show as parameters: the name, the model keyword, the
// templates and buttons.
bool IsShownParameter(const Property& p)
{
    const AString name = p.PropertyName();
    if (p.GetKind() == Property::kButton) return false;
    if (name.EqualsNoCase(AString(L"Name")) || name.EqualsNoCase(AString(L"primitive"))) return false;
    return !(name.GetLength() > 7 && name.Right(7).EqualsNoCase(AString(L"Netlist")));
}

bool IsNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

}  // namespace

CSourceDlg::CSourceDlg(CCSSource* source, CWnd* parent) : CDialog(IDD, parent), m_source(source) {}

AString CSourceDlg::KeywordOf(const AString& kindDisplayName, wchar_t polarityLetter)
{
    for (const KindEntry& k : kKinds)
        if (kindDisplayName.EqualsNoCase(AString(k.display))) return AString(1, polarityLetter) + k.suffix;
    return AString();
}

BOOL CSourceDlg::OnInitDialog()
{
    if (m_source) {
        SetWindowText(GetWindowText() + L" : " + m_source->GetName());
        m_name = m_source->GetName();
        m_keyword = m_source->GetPrimitive();
        m_kind = COrvelSimSource::GetKindCode(m_keyword.Lower()) ? COrvelSimSource::GetKindDisplayName(m_keyword.Lower())
                                                                  : AString();
        if (const PropList* list = m_source->GetEditProperties()) {
            for (const auto& p : *list) {
                if (!IsShownParameter(*p) || !m_source->FindProperty(p->PropertyName())) continue;
                if (!m_params.IsEmpty()) m_params += L"; ";
                m_params += p->PropertyName() + AString(L"=") + p->GetText();
                m_shown.push_back(p->PropertyName());
            }
        }
    }
    if (auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SOURCE_KIND))) {
        kinds->ResetContent();
        for (const KindEntry& k : kKinds) kinds->AddString(AString(k.display));
        const int index = kinds->FindStringExact(m_kind);
        if (index != CB_ERR) kinds->SetCurSel(index);
    }
    return CDialog::OnInitDialog();
}

void CSourceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SOURCE_NAME, m_name);
    DDX_CBString(dx, IDC_SOURCE_KIND, m_kind);
    DDX_Text(dx, IDC_SOURCE_PARAMS, m_params);
}

bool CSourceDlg::Refuse(int control, const AString& text)
{
    MessageBox(text, GetWindowText(), 0);
    if (CWnd* item = GetDlgItem(control)) GotoDlgCtrl(item);
    return false;
}

bool CSourceDlg::ParseParams(std::vector<Param>& params)
{
    std::vector<AString> entries;
    m_params.TokenizeString(AString(L";"), entries);
    for (const AString& entry : entries) {
        if (entry.Trimmed().IsEmpty()) continue;
        const int eq = entry.Find(L'=');
        const AString name = eq < 0 ? entry.Trimmed() : entry.Left(eq).Trimmed();
        const AString text = eq < 0 ? AString() : entry.Mid(eq + 1).Trimmed();
        const bool legal = !name.IsEmpty() && std::all_of(name.begin(), name.end(), IsNameCharacter);
        if (eq < 0 || !legal) {
            return Refuse(IDC_SOURCE_PARAMS, AString(L"Each parameter must be given as name=value, the entries "
                                                     L"separated by ';': '") + entry.Trimmed() + AString(L"'."));
        }
        if (name.EqualsNoCase(AString(L"Name")) || name.EqualsNoCase(AString(L"primitive")) ||
            name.EqualsNoCase(COrvelSimPort::GetTemplatePropertyName())) {
            return Refuse(IDC_SOURCE_PARAMS, AString(L"The parameter '") + name +
                                                 AString(L"' is set by the dialog's other entries."));
        }
        for (const Param& p : params)
            if (p.name.EqualsNoCase(name))
                return Refuse(IDC_SOURCE_PARAMS, AString(L"The parameter '") + name + AString(L"' is given twice."));
        params.push_back(Param{name, text});
    }
    return true;
}

void CSourceDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (!m_source || !m_source->IsEditing()) {
        MessageBox(AString(L"The source cannot be changed here."), GetWindowText(), 0);
        return;
    }
    CCSSourceMgr* mgr = m_source->GetSourceMgr();
    const AString oldName = m_source->GetName();
    AString name = m_name.Trimmed();
    if (name.IsEmpty() || std::any_of(name.begin(), name.end(), [](wchar_t c) { return !IsNameCharacter(c); }))
        return void(Refuse(IDC_SOURCE_NAME, L"The name must be letters, digits and '_', without blanks."));
    if (!name.EqualsNoCase(oldName) && mgr && !mgr->IsNameFree(name))
        return void(Refuse(IDC_SOURCE_NAME, AString(L"The name '") + name +
                                                AString(L"' is taken by another source or data block.")));
    const AString old = m_keyword.Lower();
    const wchar_t letter = m_source->GetPolarity() == 2 ? L'i' : m_source->GetPolarity() == 3 ? L'p' : L'v';
    const AString keyword = KeywordOf(m_kind, letter);
    if (keyword.IsEmpty()) return void(Refuse(IDC_SOURCE_KIND, L"Choose the kind of the source."));
    std::vector<Param> params;
    if (!ParseParams(params)) return;

    // The parameters: those given are set, those left out are deleted (a model default
    // that is not the user's stays), and a new kind brings its model's required ones.
    const bool newKind = !keyword.EqualsNoCase(old);
    PropList given;
    if (newKind) given.AddText(AString(L"primitive"), keyword);
    for (const Param& p : params) given.AddText(p.name, p.text, 1u << CCSSource::kFlagChanged);
    if (newKind) {
        const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(keyword, AString(L"MH"));
        for (const SourceParamEntry* p = model ? model->GetParams() : nullptr; p && p->Name; ++p) {
            if (!p->IsRequired || given.Find(p->GetName()) || m_source->FindProperty(p->GetName())) continue;
            auto prop = std::make_unique<ValueProp>(p->GetName(), p->GetDefault(), Units::GetDefaultUnits(p->UnitKind));
            prop->SetPropFlag(CCSSource::kFlagChanged);
            given.Add(std::move(prop));
        }
    }
    PropList removed;
    for (const AString& shown : m_shown)
        if (!given.Find(shown)) removed.AddText(shown, AString());
    m_source->ApplyProperties(given, nullptr);
    m_source->DeleteProperties(removed, nullptr);

    // A default name follows a new kind unless the user typed a name of his own.
    if (name == oldName && newKind && COrvelSimSource::IsDefaultName(oldName, old) && mgr)
        name = mgr->MakeDefaultName(keyword);
    if (name != oldName) m_source->SetName(name, nullptr);

    AString text;
    PropList probe;
    if (const Property* file = m_source->FindProperty(AString(L"file"))) probe.AddText(file->PropertyName(), file->GetText());
    m_source->GetNetlistTemplate(keyword, text, &probe);
    if (!text.IsEmpty()) m_source->SetNetlistTemplate(COrvelSimPort::GetTemplatePropertyName(), text, nullptr);
    EndDialog(IDOK);
}
