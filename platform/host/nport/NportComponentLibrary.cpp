#include "platform/host/nport/NportComponentLibrary.h"

#include "platform/mfc/Resources.h"

namespace {

const ControlResource kLinkedModelControls[] = {
    {-1, ControlKind::Static, L"Name"},
    {CLinkedNportModelDlg::kName, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Linked design"},
    {CLinkedNportModelDlg::kDesign, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Number of ports"},
    {CLinkedNportModelDlg::kPorts, ControlKind::Edit, L""},
    {CLinkedNportModelDlg::kCommonReference, ControlKind::CheckBox, L"Common reference pin"},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kLinkedModelTemplate = {CLinkedNportModelDlg::kTemplateId, L"Linked N-port Model",
                                             kLinkedModelControls, TARVIC_COUNT(kLinkedModelControls)};

// The commands that insert linked models, by the model they insert.
constexpr int kKreltModel = 34232;
constexpr int kZarnModel = 34235;
constexpr int kPellowModel = 55543;

}  // namespace

void BaseComponentData::AutoGenerateName(bool unique)
{
    const CNportComponentLibrary& library = GetNportComponentLibrary();
    for (int n = 1;; ++n) {
        const AString name = GetNameBase() + AString::Format(L"%d", n);
        if (!unique || !library.IsNameTaken(name)) {
            SetItemText(name);
            return;
        }
    }
}

bool CDynamicNportDataObject::ShowBaseComponentDialog()
{
    CLinkedNportModelDlg dialog(*this);
    return dialog.DoModal() == IDOK;
}

CLinkedNportModelDlg::CLinkedNportModelDlg(CDynamicNportDataObject& model, CWnd* parent)
    : CDialog(kTemplateId, parent), m_model(model), m_name(model.GetName()), m_design(model.GetLinkedDesign()),
      m_ports(model.GetNumberOfPorts() > 0 ? model.GetNumberOfPorts() : 1), m_common(model.GetCommonReference())
{
}

const DialogResource* CLinkedNportModelDlg::FindTemplate(UINT templateId) const
{
    return templateId == kTemplateId ? &kLinkedModelTemplate : nullptr;
}

void CLinkedNportModelDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kName, m_name);
    DDX_Text(dx, kDesign, m_design);
    DDX_Text(dx, kPorts, m_ports);
    DDX_Check(dx, kCommonReference, m_common);
}

void CLinkedNportModelDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_name.Trim();
    if (m_name.IsEmpty()) {
        MessageBox(AString(L"The model needs a name."), AString(L"Linked N-port Model"));
        return;
    }
    if (m_ports < 1 || m_ports > kMaxPorts) {
        MessageBox(AString::Format(L"The number of ports must be between 1 and %d.", kMaxPorts),
                   AString(L"Linked N-port Model"));
        return;
    }
    m_model.SetName(m_name);
    m_model.SetLinkedDesign(m_design);
    m_model.SetNumberOfPorts(m_ports);
    m_model.SetCommonReference(m_common);
    CDialog::OnOK();
}

const IComponentDef* CNportComponentLibrary::FindDefinition(const AString& name) const
{
    for (const auto& def : m_defs)
        if (def->GetDefName().EqualsNoCase(name)) return def.get();
    return nullptr;
}

std::unique_ptr<CDynamicNportDataObject> CNportComponentLibrary::CreateLinkedModel(int kind)
{
    switch (kind) {
    case kKreltModel: return std::make_unique<CKreltNportDataObject>();
    case kZarnModel: return std::make_unique<CZarnDynamicDataObject>();
    case kPellowModel: return std::make_unique<CPellowDynamicDataObject>();
    default: return nullptr;
    }
}

const CComponentDef* CNportComponentLibrary::CreateComponentDefinition(const CNportDataObject& data)
{
    const int ports = data.GetNumberOfPorts();
    if (ports < 1) return nullptr;
    const AString base = data.GetName().IsEmpty() ? data.GetNameBase() : data.GetName();
    AString name = base;
    for (int n = 2; IsNameTaken(name); ++n) name = base + AString::Format(L"_%d", n);
    std::vector<AString> pins;
    for (int i = 1; i <= ports; ++i) pins.push_back(AString::Format(L"%d", i));
    if (data.GetCommonReference())
        pins.push_back(AString(L"ref"));
    else
        for (int i = 1; i <= ports; ++i) pins.push_back(AString::Format(L"ref%d", i));
    auto def = std::make_unique<CComponentDef>(name, std::move(pins));
    def->SetPortCount(ports);
    def->GetDefaultProps().Add(
        std::make_unique<ButtonProp>(AString(L"Data"), std::unique_ptr<IButtonPropClient>(data.Clone())));
    m_defs.push_back(std::move(def));
    return m_defs.back().get();
}

CNportComponentLibrary& GetNportComponentLibrary()
{
    static CNportComponentLibrary library;
    return library;
}
