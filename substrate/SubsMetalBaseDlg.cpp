#include "substrate/SubsMetalBaseDlg.h"

#include "platform/host/core/Assert.h"
#include "platform/host/values/Units.h"
#include "substrate/SubsMetal.h"
#include "substrate/SubstrateDefDlg.h"

namespace {

constexpr const char* kSource = "SubsMetalBaseDlg";
constexpr int kTemplates[] = {3144, 3146, 3147};

}  // namespace

CSubsMetalBaseDlg::CSubsMetalBaseDlg(int kind, CWnd* parent) : CDialog(0, parent), m_kind(kind)
{
    m_nIDHelp = static_cast<UINT>(GetTemplateId());
}

CSubsMetalBaseDlg::~CSubsMetalBaseDlg() = default;

int CSubsMetalBaseDlg::GetTemplateId() const
{
    return m_kind >= 0 && m_kind < 3 ? kTemplates[m_kind] : -1;
}

CSubstrateDefDlg* CSubsMetalBaseDlg::GetOwner() const { return dynamic_cast<CSubstrateDefDlg*>(GetParent()); }

void CSubsMetalBaseDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_ROUGHNESS, m_roughness);
    DDX_Control(dx, IDC_ROUGHNESS_UNIT, m_roughnessUnit);
}

BOOL CSubsMetalBaseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_roughness.AttachUnitCombo(&m_roughnessUnit, Units::kLength);
    m_roughness.SetRange(GetOwner(), AString(L"Roughness"), 0.0, 1e30, true, false, true, Units::kAnyUnit);
    m_roughnessUnit.SetNextCtrlID(IDOK);
    // The metals themselves are shown as loaded; only the roughness is edited here.
    for (int id : ControlIds())
        if (id != IDC_ROUGHNESS && id != IDC_ROUGHNESS_UNIT && id > 0) GetDlgItem(id)->EnableWindow(FALSE);
    return FALSE;
}

void CSubsMetalBaseDlg::LoadFromMetal(const CSubsMetalBase* part)
{
    if (!part || part->GetKind() != m_kind) return;
    m_loaded.reset(part->Clone());
    m_roughness.SetValue(part->Roughness());
}

void CSubsMetalBaseDlg::StoreToMetal(CSubsMetalBase* part)
{
    if (!part || part->GetKind() != m_kind) return;
    if (m_loaded) {
        if (auto* list = dynamic_cast<CSubsMetalList*>(part)) {
            list->SetMetals(static_cast<const CSubsMetalList&>(*m_loaded).GetList());
            if (auto* layer = dynamic_cast<CSubsMetalInLayer*>(part))
                layer->SetLayerName(static_cast<const CSubsMetalInLayer&>(*m_loaded).GetLayerName());
        } else if (auto* r = dynamic_cast<CSubsMetalInResistivity*>(part)) {
            auto& loaded = static_cast<CSubsMetalInResistivity&>(*m_loaded);
            r->RS() = loaded.RS();
            r->TS() = loaded.TS();
            r->F() = loaded.F();
        }
    }
    m_roughness.GetValue(part->Roughness());
}

CSubsMetalBase* CSubsMetalBaseDlg::CreateMetal()
{
    CSubstrateDefDlg* owner = GetOwner();
    CSubsMetalBase* part = CreateMetalPart(m_kind, owner);
    StoreToMetal(part);
    return part;
}

bool CSubsMetalBaseDlg::Validate() { return m_roughness.Validate(); }

CSubsMetalBaseDlg* CreateMetalPage(int kind, CWnd* parent)
{
    if (kind < 0 || kind > 2) {
        BRV_ASSERT_TEXT(kSource, false, "0");
        return nullptr;
    }
    auto page = std::make_unique<CSubsMetalBaseDlg>(kind, parent);
    if (!page->Create(static_cast<UINT>(page->GetTemplateId()), parent)) return nullptr;
    return page.release();
}
