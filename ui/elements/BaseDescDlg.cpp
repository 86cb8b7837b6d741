/*
 * Drives a dialog in which the chosen type selects the parameter pages and a default name. The
 * dialog owns the pages while the sheet holds bare pointers to them, so pages leave the sheet
 * before they are destroyed. A new type runs through OnTypeSelected and OnTypeChanged to
 * BuildPages and LoadPages, which give each page a fresh property list and carry over the values
 * whose names match. OK validates the name and rows first, then drops lists and pages; what a
 * subclass needs from them must be read before that.
 */
#include "ui/elements/BaseDescDlg.h"

#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Units.h"
#include "setups/SetupMessageBox.h"

#include <cmath>
#include <cwchar>

int BestDisplayUnit(double si, int unitKind)
{
    std::vector<AString> choices;
    Units::GetTypeChoices(unitKind, choices);
    if (choices.empty()) return Units::kNoUnit;
    if (si == 0) return Units::GetDefaultUnits(unitKind);
    if (unitKind == Units::kUnitless) return Units::kNoUnit;
    // The size alone chooses the unit, so a negative value gets the same one as its positive twin.
    const double x = std::fabs(si);
    int best = choices[0].IsEmpty() ? static_cast<int>(Units::kNoUnit) : Units::GetFullUnitType(choices[0], unitKind);
    double shown = best == Units::kNoUnit ? x : Units::ConvertFromSI(x, best);
    for (size_t i = 1; i < choices.size(); ++i) {
        const int unit = Units::GetFullUnitType(choices[i], unitKind);
        if (unit == Units::kInvalidUnits) continue;
        const double c = Units::ConvertFromSI(x, unit);
        // With mm and um on offer, 0.0025 m shows as 2.5 or 2500: both reach 1, and the smaller,
        // 2.5 mm, wins. A shown value below 1 gives way to the first one that reaches 1.
        if ((shown < 1 && c >= 1) || (shown >= 1 && c >= 1 && c < shown)) {
            best = unit;
            shown = c;
        }
    }
    return best;
}

Value DefaultValueOf(const SourceParamEntry& entry)
{
    // The record's text is read as a number in SI units; a missing text counts as 0, which then
    // takes the kind's default unit.
    const double x = std::wcstod(entry.DefaultText ? entry.DefaultText : L"", nullptr);
    const int unit = BestDisplayUnit(x, entry.UnitKind);
    Value value(unit);
    if (unit == Units::kNoUnit) {
        value.SetValueText(Units::FormatDouble(x, AString()), unit);
    } else {
        value.SetValueText(Units::FormatDouble(Units::ConvertFromSI(x, unit), AString()) + Units::GetUnitString(unit),
                           unit);
    }
    return value;
}

namespace {

// The new property takes the old one's value: a number keeps its value in the new
// property's unit, anything else its text.
void CarryValue(const Property& from, Property& to)
{
    const auto* oldValue = dynamic_cast<const ValueProp*>(&from);
    const auto* newValue = dynamic_cast<const ValueProp*>(&to);
    const ValueBase* parsed = oldValue ? oldValue->GetValueObject() : nullptr;
    const int units = newValue ? newValue->GetDefaultUnits() : static_cast<int>(Units::kNoUnit);
    // The text is copied unchanged when either side is no value property, the old value is not
    // constant, the new property has no unit, or the two units measure different things. An old
    // number without a unit still goes on to the conversion.
    if (!parsed || !parsed->IsConstant() || !newValue || units == Units::kNoUnit ||
        (Units::ConvertToUnitType(parsed->GetUnits()) != Units::ConvertToUnitType(units) &&
         parsed->GetUnits() != Units::kNoUnit)) {
        to.SetText(from.GetText());
        return;
    }
    // The parsed value is in SI: 25 mm carried into a property in um is 0.025 and becomes 25000um.
    // A bare 0.002 carried into mm becomes 2mm.
    to.SetText(Units::FormatDouble(Units::ConvertFromSI(parsed->GetValue(), units), AString()) + Units::GetUnitString(units));
}

}  // namespace

CBaseDescDlg::CBaseDescDlg(UINT templateId, int pageAreaId, int typeComboId, int nameEditId, CWnd* parent)
    : CDialog(templateId, parent), m_pageAreaId(pageAreaId), m_typeComboId(typeComboId), m_nameEditId(nameEditId)
{
}

CBaseDescDlg::~CBaseDescDlg()
{
    // The sheet has to let go of its bare pointers before the pages are destroyed.
    m_sheet.RemoveAllPages();
    m_pages.clear();
}

void CBaseDescDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, m_typeComboId, m_typeCombo);
    DDX_Control(dx, m_nameEditId, m_nameEdit);
}

BOOL CBaseDescDlg::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that binds the type box and the
    // name edit used below.
    CDialog::OnInitDialog();
    m_typeCombo.onSelChange = [this] { OnTypeSelected(); };
    m_nameEdit.onLeave = [this] { OnNameLeft(); };
    m_typeCombo.SetCurSel(m_type);
    if (CWnd* area = GetDlgItem(m_pageAreaId)) {
        CRect rect;
        area->GetWindowRect(&rect);
        m_pageAreaOffset = CPoint(rect.left, rect.top);
    }
    m_resizer = std::make_unique<CDlgItemResizer>();
    m_resizer->Attach(this);
    m_resizer->Add(AString(L"Ok"), IDOK, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY);
    m_resizer->Add(AString(L"Cancel"), IDCANCEL, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY);
    return TRUE;
}

void CBaseDescDlg::SetName(const AString& name)
{
    m_name = name;
    // Before the dialog runs there is no edit to write to; the name is then only remembered.
    if (IsRunning()) m_nameEdit.SetWindowText(name);
}

CBaseDescPropPage* CBaseDescDlg::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

CBaseDescPropPage* CBaseDescDlg::FindPage(int pageKind) const
{
    for (const auto& page : m_pages)
        if (page->GetPageKind() == pageKind) return page.get();
    return nullptr;
}

CBaseDescPropPage* CBaseDescDlg::AddPage(int pageKind)
{
    std::unique_ptr<CBaseDescPropPage> page = CreatePage(pageKind);
    if (!page) return nullptr;
    // The sheet gets the bare pointer and m_pages the ownership. Moving the unique_ptr does not
    // move the page, so the sheet's pointer stays good. The tab titles follow at the next
    // BuildPages.
    m_sheet.AddPage(page.get());
    m_pages.push_back(std::move(page));
    return m_pages.back().get();
}

void CBaseDescDlg::RemovePages()
{
    m_sheet.RemoveAllPages();
    m_pages.clear();
    m_titles.clear();
}

void CBaseDescDlg::BuildPages()
{
    m_autoName = IsDefaultName(m_openingName, m_openingKeyword);
    // The sheet's window is made once, and not before the dialog runs and has a page to show;
    // later type changes reuse it.
    if (!m_sheet.HasWindow() && !m_pages.empty() && IsRunning()) {
        m_sheet.EnableStackedTabs(FALSE);
        m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
    }
    m_titles.clear();
    for (const auto& page : m_pages) m_titles.push_back(page->GetTitle());
    LayOutSheet();
}

void CBaseDescDlg::LayOutSheet()
{
    if (!m_sheet.HasWindow()) return;
    m_sheet.SetWindowPos(nullptr, m_pageAreaOffset.x, m_pageAreaOffset.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBaseDescDlg::LoadPages(bool carryValues, bool readGrids)
{
    const AString keyword = GetTypeKeyword();
    for (const auto& page : m_pages) {
        // No refill here: the grid must still hold the old type's rows when ReadGrid reads them
        // below. SetPropList fills it once the new list is ready.
        page->LoadModel(keyword, false);
        std::unique_ptr<PropList> list = CreatePropList(page->GetPageKind());
        // Required placeholders take the default of the first page's model.
        const SourceModelDescriptor* first = m_pages.front()->GetModel();
        if (list && first) {
            for (const auto& p : *list) {
                // Only the first five characters count, in either case, so a placeholder with more
                // text after the mark is replaced too.
                if (p->GetText().Left(5).CompareNoCase(AString(L"*req*")) != 0) continue;
                if (const SourceParamEntry* entry = first->FindParam(p->PropertyName())) p->SetText(entry->GetDefault());
            }
        }
        if (carryValues && list && page->GetPropList()) {
            // Takes in what was typed but is not in the old list yet, so that it can be carried
            // over.
            if (readGrids) page->ReadGrid();
            const PropList* old = page->GetPropList();
            for (const auto& p : *list)
                if (const Property* was = old->Find(p->PropertyName())) CarryValue(*was, *p);
        }
        page->SetPropList(std::move(list));
        OnPageLoaded(page.get());
    }
}

void CBaseDescDlg::OnTypeChanged(const AString& /*keyword*/)
{
    BuildPages();
    LoadPages(true, true);
    LayOutSheet();
}

void CBaseDescDlg::OnTypeSelected()
{
    // The name as typed: a name of the user's own stays with the new type, a default
    // name of the type it was made for follows it.
    OnNameLeft();
    // BuildPages sets m_autoName again from the opening name, so the answer is worked out before
    // the type changes and put back afterwards.
    const bool follows = m_name == m_openingName ? IsDefaultName(m_openingName, m_openingKeyword) : m_autoName;
    m_previousType = m_type;
    m_type = m_typeCombo.GetCurSel();
    const AString keyword = GetTypeKeyword();
    OnTypeChanged(keyword);
    m_autoName = follows;
    // Coming back to the type the dialog opened with restores its opening name instead of making a
    // new default.
    if (m_autoName) SetName(keyword == m_openingKeyword ? m_openingName : MakeDefaultName(keyword));
}

void CBaseDescDlg::OnNameLeft()
{
    m_name = m_nameEdit.GetWindowText();
    // Judged by the type in force, which is why OnTypeSelected calls this before it changes
    // m_type.
    m_autoName = IsDefaultName(m_name, GetTypeKeyword());
}

void CBaseDescDlg::ReadAllGrids()
{
    for (const auto& page : m_pages) page->ReadGrid();
}

bool CBaseDescDlg::Validate()
{
    if (IsRunning()) OnNameLeft();
    // An unchanged name is accepted without asking the subclass.
    if (m_name != m_openingName && !IsNameValid(m_name)) {
        ShowSetupMessage(this, IDS_INVALID_NAME, MB_OK);
        return false;
    }
    bool valid = true;
    for (const auto& page : m_pages) {
        if (!page->IsRunning()) continue;
        // The cell being edited is committed (and checked) quietly first.
        page->SetMessages(false);
        const bool stopped = page->GetGrid().EndEditing();
        page->SetMessages(true);
        // An edit that will not end stops the check at once; a bad row only marks the result, so
        // the remaining pages are still checked.
        if (!stopped) return false;
        if (!page->CheckAllRows()) valid = false;
    }
    return valid;
}

void CBaseDescDlg::DropPages(bool ok)
{
    for (const auto& page : m_pages) {
        if (page->IsRunning()) {
            // The qualified calls run the base class's handler directly, whatever a page
            // overrides.
            if (ok)
                page->CPropertyPage::OnOK();
            else
                page->CPropertyPage::OnCancel();
        }
        page->DeletePropList();
    }
    RemovePages();
}

void CBaseDescDlg::OnOK()
{
    if (!Validate()) return;
    DropPages(true);
    CDialog::OnOK();
}

void CBaseDescDlg::OnCancel()
{
    DropPages(false);
    CDialog::OnCancel();
}
