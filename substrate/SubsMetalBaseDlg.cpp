/*
 * Carries what the three metal pages have in common and builds the page for a metal kind. The base
 * dialog sets up the roughness field with its unit combo, keeps the metals that do not fit the
 * grid, and makes a new part that the derived page fills through StoreToMetal. The grid helpers
 * give the list pages the same column widths and fresh rows.
 */
#include "substrate/SubsMetalBaseDlg.h"

#include "platform/host/core/Assert.h"
#include "platform/host/values/Units.h"
#include "substrate/SubsMetalPages.h"
#include "substrate/SubstrateDefDlg.h"

#include <memory>

namespace {

constexpr const char* kSource = "SubsMetalBaseDlg";

}  // namespace

CSubsMetalBaseDlg::CSubsMetalBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CSubsMetalBaseDlg::~CSubsMetalBaseDlg() = default;

CSubstrateDefDlg* CSubsMetalBaseDlg::GetOwner() const { return dynamic_cast<CSubstrateDefDlg*>(GetParent()); }

void CSubsMetalBaseDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_ROUGHNESS, m_roughness);
    DDX_Control(dx, IDC_ROUGHNESS_UNIT, m_roughnessUnit);
}

BOOL CSubsMetalBaseDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the controls; they cannot be used before it.
    CDialog::OnInitDialog();
    m_roughness.AttachUnitCombo(&m_roughnessUnit, Units::kLength);
    m_roughness.SetRange(GetOwner(), AString(L"Roughness"), 0.0, 1e30, true, false, true, Units::kAnyUnit);
    m_roughnessUnit.SetNextCtrlID(IDOK);
    return FALSE;
}

HBRUSH CSubsMetalBaseDlg::CtlColor(CDC*, UINT ctlColor)
{
    // Static, so the brush handed back outlives the call and is created once.
    static const CBrush hollow = [] {
        CBrush brush;
        brush.CreateStockObject(HOLLOW_BRUSH);
        return brush;
    }();
    return ctlColor == CTLCOLOR_DLG ? &hollow : nullptr;
}

int CSubsMetalBaseDlg::Ask(const AString& text, UINT style) { return CSubstrateDefDlg::AskUser(*this, text, style); }

void CSubsMetalBaseDlg::KeepHiddenMetals(const std::vector<SMetalEntry>& list, size_t shown)
{
    // The clamp keeps short lists valid: five metals with three shown leave two hidden, two metals
    // leave none.
    m_hidden.assign(list.begin() + static_cast<std::ptrdiff_t>(std::min(shown, list.size())), list.end());
}

CSubsMetalBase* CSubsMetalBaseDlg::CreateMetal()
{
    CSubsMetalBase* part = CreateMetalPart(GetKind(), GetOwner());
    StoreToMetal(part);
    return part;
}

bool CSubsMetalBaseDlg::Validate() { return m_roughness.Validate(); }

void subs::SetUpMetalGrid(CBrevixGrid& grid, int rows)
{
    grid.SetBorderStyle(1);
    // Splits the usable width into ten shares, four for the first column and two for each other:
    // 300 pixels give 120, 60, 60 and 60.
    const int c = (grid.GetClientWidth() - 2 * GetSystemMetrics(SM_CXDLGFRAME) - 10 * GetSystemMetrics(SM_CXBORDER) -
                   grid.GetLeftMargin()) /
                  10;
    for (int column = 0; column < grid.GetColumnCount(); ++column) grid.SetColumnWidth(column, column == 0 ? 4 * c : 2 * c);
    grid.SetColumnJustification(2, 1);
    ResizeMetalGrid(grid, rows);
}

void subs::ResizeMetalGrid(CBrevixGrid& grid, int rows)
{
    grid.DeleteAllRows();
    for (int row = 0; row < rows; ++row) grid.AddRow();
}

void subs::FocusMetalCell(CBrevixGrid& grid, int row, int column)
{
    grid.SetFocusCell(row, column);
    grid.SetFocus();
}

CSubsMetalBaseDlg* CreateMetalPage(int kind, CWnd* parent)
{
    std::unique_ptr<CSubsMetalBaseDlg> page;
    switch (kind) {
    case kMetalByMaterial: page = std::make_unique<CSubsMetalInMaterialDlg>(parent); break;
    case kMetalByLayer: page = std::make_unique<CSubsMetalInLayerDlg>(parent); break;
    case kMetalByResistivity: page = std::make_unique<CSubsMetalInResistivityDlg>(parent); break;
    default: BRV_ASSERT_TEXT(kSource, false, "0"); return nullptr;
    }
    // If the window cannot be made, the unique_ptr deletes the page; otherwise release hands it to
    // the caller.
    if (!page->Create(static_cast<UINT>(page->GetTemplateId()), parent)) return nullptr;
    return page.release();
}
