/*
 * Runs the modal editing of one substrate definition on a working copy: the pages load from that
 * copy, and m_definition is written only at the end of an accepted OnOK. OnInitDialog builds all
 * the pages up front and hides them; the two type-change handlers then switch which dielectric and
 * metal page is visible. OnOK asks the visible pages to validate, has them create new parts,
 * checks those parts' values and copies the result across. OK, Cancel, close and destruction all
 * end in ReleasePages, which must come after the last use of a page.
 */
#include "substrate/SubstrateDefDlg.h"

#include "module/CSDataBlockMgr.h"
#include "substrate/DielecBase.h"

#include <memory>
#include "module/ModuleDesktop.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/materials/Material.h"
#include "platform/mfc/DialogEdits.h"
#include "substrate/DielecDlg.h"
#include "substrate/SubsMetalBaseDlg.h"

namespace {

constexpr const char* kSource = "SubstrateDefDlg";

enum : unsigned {
    IDS_NAME_TAKEN = 38592,  // "Invalid Name or Name already exists."
    IDS_NAME_EMPTY = 38594,  // "Name cannot be empty."
};

// The dielectric kinds: the type box's text, the picture and (CreateDielectricPage) the
// page.
struct KindRow {
    unsigned text;
    UINT bitmap;
};
// The index is the dielectric kind and must agree with the cases of CreateDielectricPage. The
// resource ids do not follow that order: kind 8 has text 38540, while kind 9 has 38536.
constexpr KindRow kKinds[subs::kMaxSubstrateType] = {
    {38528, 1704}, {38529, 1705}, {38530, 1709}, {38531, 1706}, {38532, 1707}, {38533, 1708},
    {38534, 1710}, {38535, 1711}, {38540, 1713}, {38536, 1712}, {38615, 1715},
};

// Pages sit this far from the top-left corner of their group box.
const CPoint kDielectricOffset(5, 12);
const CPoint kMetalOffset(-2, 10);

constexpr UINT kExclamation = MB_ICONEXCLAMATION;

// Puts a page at the offset from the group box's corner, behind `after` in the Tab order,
// as a control of the dialog.
void PlacePage(CDialog& dlg, CDialog& page, int groupId, CPoint offset, const CWnd& after)
{
    // The group's rectangle comes in screen coordinates, but a child window is placed in the
    // client coordinates of its parent, hence the conversion. The offsets are pixels.
    CRect group;
    if (CWnd* box = dlg.GetDlgItem(groupId)) {
        box->GetWindowRect(&group);
        dlg.ScreenToClient(&group);
    }
    page.SetWindowPos(&after, group.left + offset.x, group.top + offset.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // DS_CONTROL lets the Tab key move into and out of the page's own fields as if they were the
    // dialog's.
    page.ModifyStyle(0, DS_CONTROL | WS_TABSTOP);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSubstrateDefDlg, CDialog)
ON_COMMAND(3127, OnIgnoredCommand)
END_MESSAGE_MAP()

CSubstrateDefDlg::CSubstrateDefDlg(CSubstrateDef* definition, CWnd* parent)
    : CDialog(IDD, parent),
      CSubstrateDef(*definition),
      subs::ValueScopeHolder(definition->GetOwnerDesign()),
      CValueValidation(m_valueScope.get()),
      m_definition(definition)
{
    // Bases are built in the order the class lists them, so the value scope exists before
    // CValueValidation receives its pointer and is destroyed after it. As an ordinary member it
    // would be created too late.
    m_type.onSelChange = [this] { OnTypeChange(); };
    m_metalType.onSelChange = [this] { OnMetalTypeChange(); };
}

// Covers a dialog that is destroyed without OK, Cancel or close having run.
CSubstrateDefDlg::~CSubstrateDefDlg() { ReleasePages(); }

int CSubstrateDefDlg::AskUser(CWnd& wnd, const AString& text, UINT style)
{
    if (IDesktop* desktop = GetDesktop()) return desktop->MessageBox(text, AString(), style);
    return wnd.MessageBox(text, AString(), style);
}

CDielecBaseDlg* CSubstrateDefDlg::CreateDielectricPage(int kind, CWnd* parent)
{
    // OnInitDialog uses the result without a null check, so each kind below
    // subs::kMaxSubstrateType needs a case here.
    switch (kind) {
    case 0: return new CDielecMicrostripDlg(parent);
    case 1: return new CDielecStriplineDlg(parent);
    case 2: return new CDielecOffStriplineDlg(parent);
    case 3: return new CDielecCopWaveguideDlg(parent);
    case 4: return new CDielecGrCopWaveguideDlg(parent);
    case 5: return new CDielecSusStriplineDlg(parent);
    case 6: return new CDielecSlotlineDlg(parent);
    case 7: return new CDielecFourLayerDlg(parent);
    case 8: return new CDielecFiveLayerDlg(parent);
    case 9: return new CDielecRectWaveguideDlg(parent);
    case 10: return new CDielecReferenceDlg(parent);
    default: return nullptr;
    }
}

CDielecBaseDlg* CSubstrateDefDlg::GetDielectricPage(int kind) const
{
    // The range is tested before the cast, so -1 (no dielectric part, or no selection) gives null
    // instead of a huge index.
    return kind >= 0 && kind < subs::kMaxSubstrateType ? m_dielecPages[static_cast<size_t>(kind)].get() : nullptr;
}

CSubsMetalBaseDlg* CSubstrateDefDlg::GetMetalPage(int kind) const
{
    return kind >= 0 && kind < 3 ? m_metalPages[static_cast<size_t>(kind)].get() : nullptr;
}

void CSubstrateDefDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_METAL_TYPE, m_metalType);
    DDX_Control(dx, IDC_NAME, m_name);
    DDX_Control(dx, IDC_TYPE, m_type);
    DDX_Control(dx, IDC_PICTURE, m_picture);
}

BOOL CSubstrateDefDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; they have no window
    // before it.
    CDialog::OnInitDialog();
    // Acts on the working copy and comes before the pages load, so that they show the refreshed
    // parts.
    RefreshFromReferences();
    m_name.SetWindowText(GetName());
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ModifyStyle(0, 0x10000);
    m_bValidationOn = true;
    m_bShowMessages = true;

    // One page and one picture per dielectric kind; a kind the type box refuses gets
    // neither.
    for (int kind = 0; kind < subs::kMaxSubstrateType; ++kind) {
        const auto k = static_cast<size_t>(kind);
        auto picture = std::make_unique<CBitmap>();
        // SelectedKind later reads the row's position back as the kind, so the box must keep the
        // order of insertion; a sorted box would pair texts with the wrong pages.
        if (m_type.AddString(LoadStringById(kKinds[k].text)) < 0) continue;
        std::unique_ptr<CDielecBaseDlg> page(CreateDielectricPage(kind, this));
        page->SetOwner(this);
        // The slot stays null when the window cannot be created, and OnTypeChange then shows no
        // page for that kind.
        if (!page->Create(page->GetTemplateId(), this)) continue;
        page->ShowWindow(SW_HIDE);
        if (picture->LoadBitmap(kKinds[k].bitmap)) m_pictures[k] = std::move(picture);
        PlacePage(*this, *page, IDC_DIELECTRIC_GROUP, kDielectricOffset, m_type);
        // Each page starts from its kind's defaults, and the definition's own part is loaded over
        // them on the matching page only. With kind 1, page 0 shows microstrip defaults and page 1
        // the stored values.
        std::unique_ptr<CDielecBase> defaults(CreateDielectricPart(kind, this));
        defaults->InitDefaults();
        page->LoadFromDielectric(defaults.get());
        if (GetDielectricKind() == kind) page->LoadFromDielectric(GetDielectricPart());
        m_dielecPages[k] = std::move(page);
    }
    // Setting the selection from code sends no change notification, so the handler is called
    // directly. Without a dielectric part the kind is -1: the box shows no selection, and
    // OnTypeChange returns at once.
    m_type.SetCurSel(GetDielectricKind());
    OnTypeChange();

    BRV_ASSERT_TEXT(kSource, !m_metalPages[0] && !m_metalPages[1] && !m_metalPages[2], "mMetalDlgs.size() == 0");
    for (int kind = 0; kind < 3; ++kind) {
        std::unique_ptr<CSubsMetalBaseDlg> page(CreateMetalPage(kind, this));
        if (!page) continue;
        page->ShowWindow(SW_HIDE);
        PlacePage(*this, *page, IDC_METAL_GROUP, kMetalOffset, m_metalType);
        // Unlike the dielectric pages, each metal page receives the definition's metal part,
        // whatever its kind.
        page->LoadFromMetal(GetMetalPart());
        m_metalPages[static_cast<size_t>(kind)] = std::move(page);
    }
    m_metalType.SetCurSel(GetMetalKind());
    OnMetalTypeChange();
    // Recorded after both handlers have chosen their pages; OnOK compares against these to tell
    // whether the user is still on the opening page.
    m_openingMetal = m_currentMetal;
    m_openingDielec = m_currentDielec;

    GotoDlgCtrl(&m_name);
    m_name.SetSel(0, -1);
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

int CSubstrateDefDlg::SelectedKind() const { return m_type.HasWindow() ? m_type.GetCurSel() : CB_ERR; }

void CSubstrateDefDlg::OnTypeChange()
{
    const int kind = SelectedKind();
    if (kind == CB_ERR) return;
    const auto k = static_cast<size_t>(kind);
    m_picture.SetBitmap(k < m_pictures.size() ? m_pictures[k].get() : nullptr);
    if (m_currentDielec) m_currentDielec->ShowWindow(SW_HIDE);
    m_currentDielec = GetDielectricPage(kind);
    if (m_currentDielec) {
        m_currentDielec->ShowReference();
        m_currentDielec->ShowWindow(SW_SHOW);
    }
    // A reference substrate has no metallization.
    const int show = kind == kReferenceKind ? SW_HIDE : SW_SHOW;
    // While the dialog opens there is no metal page yet, so OnMetalTypeChange repeats the test for
    // a reference substrate when it shows one.
    if (m_currentMetal) m_currentMetal->ShowWindow(show);
    for (int id : {IDC_DIELECTRIC_GROUP, IDC_METAL_GROUP})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(show);
    m_metalType.ShowWindow(show);
    m_picture.ShowWindow(show);
}

void CSubstrateDefDlg::OnMetalTypeChange()
{
    const int kind = m_metalType.HasWindow() ? m_metalType.GetCurSel() : CB_ERR;
    if (kind == CB_ERR) return;
    if (m_currentMetal) m_currentMetal->ShowWindow(SW_HIDE);
    m_currentMetal = GetMetalPage(kind);
    if (m_currentMetal && SelectedKind() != kReferenceKind) m_currentMetal->ShowWindow(SW_SHOW);
}

void CSubstrateDefDlg::OnOK()
{
    const int kind = SelectedKind();
    // A page the dialog opened on, left so, keeps the definition's own part as it is: it is
    // not checked again, and what it shows is not written back.
    const CSubsMetalBase* ownMetal = m_definition->GetMetalPart();
    // All must hold: same page as at opening, a part to keep, and no edits. Switching to another
    // kind and back still counts as kept if the page was left alone.
    const bool metalKept = m_currentMetal && m_currentMetal == m_openingMetal && ownMetal && IsLeftAsOpened(*m_currentMetal);
    const CDielecBase* ownDielec = m_definition->GetDielectricPart();
    const bool dielecKept =
        m_currentDielec && m_currentDielec == m_openingDielec && ownDielec && IsLeftAsOpened(*m_currentDielec);
    // The metal page is hidden for a reference substrate, so the user could not correct a value
    // there.
    if (kind != kReferenceKind && m_currentMetal && !metalKept && !m_currentMetal->Validate()) return;
    if (m_currentDielec && !dielecKept && !m_currentDielec->Validate()) return;
    const AString name = m_name.GetWindowText().Trimmed();
    // A definition without a name could not be named by components nor netlisted.
    if (name.empty()) {
        AskUser(*this, LoadStringById(IDS_NAME_EMPTY), kExclamation);
        GotoDlgCtrl(&m_name);
        return;
    }
    CCSDataBlockMgr* manager = m_definition->GetDataBlockMgr();
    // Without a manager the name is not checked for duplicates.
    if (manager && !manager->IsNameAvailable(m_definition, name)) {
        AskUser(*this, LoadStringById(IDS_NAME_TAKEN), kExclamation);
        return;
    }
    // A kept part is cloned because m_definition still owns the original, which CopyPartsFrom
    // replaces below.
    std::unique_ptr<CDielecBase> dielec(dielecKept       ? ownDielec->Clone()
                                        : m_currentDielec ? m_currentDielec->CreateDielectric()
                                                          : nullptr);
    // The values as the field table reads them (a thickness a length, not a time written
    // as an expression): one it refuses is told, and the dialog stays open.
    if (dielec && !dielecKept)
        if (const AString why = DielectricValueError(GetOwnerDesign(), *dielec); !why.IsEmpty()) {
            AskUser(*this, why, kExclamation);
            return;
        }
    std::unique_ptr<CSubsMetalBase> metal(metalKept       ? ownMetal->Clone()
                                          : m_currentMetal ? m_currentMetal->CreateMetal()
                                                           : nullptr);
    if (metal && !metalKept && kind != kReferenceKind)
        if (const AString why = MetalValueError(GetOwnerDesign(), *metal); !why.IsEmpty()) {
            AskUser(*this, why, kExclamation);
            return;
        }
    // Nothing was changed up to here, so each earlier return leaves both the definition and the
    // working copy as they were.
    SetName(name);
    ClearParts();
    SetMetalPart(metal.release());
    SetDielectricPart(dielec.release());
    m_definition->CopyPartsFrom(*this);
    m_definition->SetName(name);
    ReleasePages();
    CDialog::OnOK();
}

void CSubstrateDefDlg::OnCancel()
{
    ReleasePages();
    CDialog::OnCancel();
}

void CSubstrateDefDlg::OnClose()
{
    ReleasePages();
    CDialog::OnClose();
}

void CSubstrateDefDlg::ReleasePages()
{
    // Pages destroyed now must not report on their fields.
    m_bValidationOn = false;
    for (auto& page : m_dielecPages) {
        // The window is destroyed while its C++ object is still whole, before the object is freed.
        if (page) page->DestroyWindow();
        page.reset();
    }
    // These only point at pages owned by the array, so they would dangle after the loop.
    m_currentDielec = nullptr;
    m_openingDielec = nullptr;
    // The control must let go of the bitmap before the bitmap is freed.
    m_picture.SetBitmap(nullptr);
    for (auto& picture : m_pictures) picture.reset();
    for (auto& page : m_metalPages) {
        if (page) page->DestroyWindow();
        page.reset();
    }
    m_currentMetal = nullptr;
}

bool CSubstrateDefDlg::CheckValueWithUnit(const AString& text, const AString& unit, const SValueRange& range,
                                          bool show)
{
    // Copies keep the caller's texts unchanged, whatever the validation does with its arguments.
    AString value = text, unitText = unit;
    if (CValueValidation::Validate(value, unitText, range)) return true;
    // Clicking Cancel takes the focus from the field being checked; a message then would get in
    // the way of leaving the dialog. The answer is still false.
    CWnd* focus = CWnd::GetFocus();
    if (show && !(focus && focus == GetDlgItem(IDCANCEL))) ShowError();
    return false;
}

bool CSubstrateDefDlg::CheckValue(const AString& text, const SValueRange& range, bool show)
{
    return CheckValueWithUnit(text, AString(), range, show);
}

void CSubstrateDefDlg::ConvertLayerMetalToMaterial()
{
    CSubsMetalBaseDlg* layerPage = GetMetalPage(kMetalByLayer);
    CSubsMetalBaseDlg* materialPage = GetMetalPage(kMetalByMaterial);
    if (!layerPage || !materialPage) return;
    // Both parts are temporaries on the stack, used only to carry the metals and the roughness
    // from one page to the other.
    CSubsMetalInLayer layer(this);
    layerPage->StoreToMetal(&layer);
    std::vector<SMetalEntry> metals;
    CSubsMetalInMaterial material(this);
    material.SetMetals(layer.GetMetals(metals));
    material.Roughness() = layer.Roughness();
    materialPage->LoadFromMetal(&material);
    // The user's answer put the layer's metals there.
    materialPage->TakeAsEdited();
    // If the dialog opened on the material page, OnOK would otherwise find it left as opened and
    // keep the definition's old metals instead of the converted ones.
    NoteUserChange(*materialPage);
    m_metalType.SetCurSel(kMetalByMaterial);
    OnMetalTypeChange();
}

void CSubstrateDefDlg::ApplyStackupLayer(IStackupLayer* layer)
{
    if (m_currentDielec) m_currentDielec->ApplyStackupLayer(layer);
}

void CSubstrateDefDlg::ApplyMaterialByName(const AString& name)
{
    CMaterialDefMgr* materials = GetMaterialManager();
    const CMaterial* material = materials ? materials->FindMaterial(name) : nullptr;
    // An unknown name, or no page shown, leaves everything as it is.
    if (!material || !m_currentDielec) return;
    m_currentDielec->ApplyMaterial(material, nullptr);
    m_currentDielec->ShowReference();
}
