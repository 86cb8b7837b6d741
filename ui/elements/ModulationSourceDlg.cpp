/*
 * Edits a modulation block through copies taken in the constructor, so the grids can change freely
 * until OK turns them back into "name=value" texts for the block. A change of type rebuilds the
 * pages only when it crosses between digital and other types, and the Filter page narrows its
 * property list to the rows its filter uses. Opening has a fixed order: type, pages, stored
 * values, then a snapshot of what the grids say. OK compares against that snapshot to tell edited
 * rows from untouched ones.
 */
#include "ui/elements/ModulationSourceDlg.h"

#include "module/CSDataBlockMgr.h"
#include "netlist/ModulationSource.h"
#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Units.h"

// Blank names fail first. Without a block or a manager there is nothing to compare with, so a name
// that is not blank then passes.
bool CheckDataBlockDialogName(CDialog& dialog, CDataBlock* block, const AString& name)
{
    if (name.Trimmed().empty()) {
        dialog.MessageBox(AString(L"The name must not be empty."), AString(), MB_OK);
        return false;
    }
    CCSDataBlockMgr* manager = block ? block->GetDataBlockMgr() : nullptr;
    if (manager && !manager->IsNameAvailable(block, name)) {
        dialog.MessageBox(AString(L"A data block named '") + name + AString(L"' exists."), AString(), MB_OK);
        return false;
    }
    return true;
}

namespace {

// The position in this table is the type index used by the combo box, m_type and the block, so
// entries cannot be reordered here alone. A list shorter than kTypeCount would still compile and
// leave null texts at the end.
const wchar_t* const kTypeTexts[CModulationSourceDlg::kTypeCount] = {
    L"IS-95",  L"WCDMA", L"CDMA2000", L"GSM",  L"GSM Edge", L"GMSK", L"GFSK", L"PSK",
    L"DQPSK",  L"QAM",   L"IS-54",    L"AM - Sinusoidal",   L"AM - Waveform Input",
    L"FM - Sinusoidal",  L"FM - Waveform Input",            L"PM - Sinusoidal",
    L"PM - Waveform Input",           L"Sinusoidal",        L"Triangular",
    L"Exponential",      L"Sawtooth", L"Pulse",             L"User-defined waveform"};

std::vector<AString> Names(std::initializer_list<const wchar_t*> names)
{
    return std::vector<AString>(names.begin(), names.end());
}

bool Holds(const std::vector<AString>& names, const AString& name)
{
    for (const AString& n : names)
        if (n.EqualsNoCase(name)) return true;
    return false;
}

}  // namespace

// The page ---------------------------------------------------------------------------------

CModSourcePropPage::CModSourcePropPage(int pageKind) : CBaseDescPropPage(IDD, IDC_GRID, IDC_PICTURE, pageKind)
{
    m_modelClass = AString(L"MODULATE");
    m_propertyRows = true;
}

void CModSourcePropPage::DoDataExchange(CDataExchange* dx)
{
    CBaseDescPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILTER, m_filterCombo);
    // The handler holds a plain pointer to the page, which is sound because the combo box is the
    // page's own member. A further data exchange just replaces it with an equal one.
    m_filterCombo.onSelChange = [this] { OnFilterSelected(); };
}

void CModSourcePropPage::SetPropList(std::unique_ptr<PropList> list)
{
    // The kept copy belongs to the old list. If it stayed, the next ApplyFilter would copy the old
    // rows over the new list.
    m_fullList.reset();
    CBaseDescPropPage::SetPropList(std::move(list));
}

AString CModSourcePropPage::GetTitle() const
{
    if (GetPageKind() == kFilterPage) return AString(L"Filter");
    if (GetPageKind() == kChannelMeasPage) return AString(L"Channel Meas");
    return CBaseDescPropPage::GetTitle();
}

void CModSourcePropPage::FillGrid()
{
    // The list must be narrowed before the base class fills the grid from it.
    if (GetPageKind() == kFilterPage) {
        ApplyFilter();
    } else {
        // Without the filter row the grid takes its place.
        CRect combo, grid;
        m_filterCombo.GetWindowRect(&combo);
        GetGrid().GetWindowRect(&grid);
        GetGrid().MoveWindow(grid.left, combo.top, grid.Width(), grid.bottom - combo.top);
        m_filterCombo.ShowWindow(SW_HIDE);
        if (CWnd* label = GetDlgItem(IDC_FILTER_LABEL)) label->ShowWindow(SW_HIDE);
    }
    CBaseDescPropPage::FillGrid();
}

void CModSourcePropPage::OnFilterSelected()
{
    // Stored before the refill, because ApplyFilter goes by m_filter and sets the combo box from
    // it, not the other way round.
    m_filter = m_filterCombo.GetCurSel();
    FillGrid();
}

void CModSourcePropPage::ApplyFilter()
{
    // Deleting the fifth entry would lose its text, so the text is kept the first time all five
    // are seen and used to add the entry back for IS95.
    if (m_fifthFilter.IsEmpty() && m_filterCombo.GetCount() >= 5) m_filterCombo.GetLBText(4, m_fifthFilter);
    const bool is95 = GetModel() && GetModel()->GetKeyword().EqualsNoCase(AString(L"IS95"));
    if (is95) {
        if (m_filterCombo.GetCount() != 5 && !m_fifthFilter.IsEmpty()) m_filterCombo.AddString(m_fifthFilter);
    } else {
        if (m_filterCombo.GetCount() == 5) m_filterCombo.DeleteString(4);
        // Filter 4 is gone together with its entry, so the choice falls back to 0 and SetCurSel
        // below gets an index that exists.
        if (m_filter == 4) m_filter = 0;
    }
    m_filterCombo.SetCurSel(m_filter);
    PropList* list = GetPropList();
    if (!list) return;
    // The copy is taken once, before any row is removed, and each call starts again from it. Going
    // from filter 1 to filter 0 thus brings the LPFN row back.
    if (!m_fullList) m_fullList = std::make_unique<PropList>(*list);
    *list = *m_fullList;
    // Of the three filter rows, filter 0 keeps LPFC and LPFN, 1 keeps LPFC, 2 and 3 keep LPFC and
    // LPFR, and 4 keeps none. Another index, such as -1 for no selection, removes nothing.
    std::vector<const wchar_t*> unused;
    switch (m_filter) {
    case 0: unused = {L"LPFR"}; break;
    case 1: unused = {L"LPFN", L"LPFR"}; break;
    case 2:
    case 3: unused = {L"LPFN"}; break;
    case 4: unused = {L"LPFN", L"LPFR", L"LPFC"}; break;
    default: break;
    }
    for (const wchar_t* name : unused) list->Remove(AString(name));
}

// The dialog -------------------------------------------------------------------------------

CModulationSourceDlg::CModulationSourceDlg(CModulationSource* block, CWnd* parent)
    : CBaseDescDlg(IDD, IDC_PAGE_AREA, IDC_TYPE, IDC_NAME, parent), m_block(block)
{
    // Without a block the dialog starts at type 0 and filter 0 with no stored values.
    if (m_block) {
        m_values = m_block->GetValues();
        m_typeIndex = m_block->GetModulationType();
        m_filterIndex = m_block->GetFilter();
    }
}

AString CModulationSourceDlg::GetTypeText(int index)
{
    return index >= 0 && index < kTypeCount ? AString(kTypeTexts[index]) : AString();
}

// The order of the names is the order of the rows. The digital flag matters only for the
// Parameters page, and a kind without names, such as the diagram page, gets an empty list that
// callers can skip.
const std::vector<AString>& CModulationSourceDlg::GetPageNames(int pageKind, bool digital)
{
    static const std::vector<AString> digitalParams =
        Names({L"Nb", L"Br", L"N", L"m", L"Dly", L"BT", L"Iasc", L"Qasc", L"Len", L"Fdev", L"Modi"});
    // Each parameter list is a union over several models. CreatePropList drops the names the
    // chosen model does not have, so a name may be added here without touching the other types.
    static const std::vector<AString> otherParams =
        Names({L"Amp", L"Fmod", L"Td", L"Df", L"Ph", L"Tr", L"Tf", L"Pw", L"Ref", L"Type", L"SR", L"File", L"Sens",
               L"Max", L"Td1", L"Td2", L"Tau1", L"Tau2", L"Off", L"Tstop"});
    static const std::vector<AString> filter = Names({L"LPFC", L"LPFN", L"LPFR"});
    static const std::vector<AString> channel = Names({L"BW1", L"BW2", L"BW3", L"FS1", L"FS2", L"FS3"});
    static const std::vector<AString> none;
    switch (pageKind) {
    case CBaseDescPropPage::kParametersPage: return digital ? digitalParams : otherParams;
    case CBaseDescPropPage::kFilterPage: return filter;
    case CBaseDescPropPage::kChannelMeasPage: return channel;
    default: return none;
    }
}

AString CModulationSourceDlg::GetTypeKeyword(int index) const { return CModulationSource::GetTypeName(index); }

bool CModulationSourceDlg::IsDigitalIndex(int index) const
{
    return CModulationSource::IsDigitalType(GetTypeKeyword(index));
}

// Null means the page kind has no rows at all, while an empty list means the current type has none
// for it, as when the model is unknown or a Filter page is asked for a type that is not digital.
std::unique_ptr<PropList> CModulationSourceDlg::CreatePropList(int pageKind)
{
    if (pageKind != CBaseDescPropPage::kParametersPage && pageKind != CBaseDescPropPage::kFilterPage &&
        pageKind != CBaseDescPropPage::kChannelMeasPage)
        return nullptr;
    auto list = std::make_unique<PropList>();
    const AString keyword = GetTypeKeyword();
    const bool digital = CModulationSource::IsDigitalType(keyword);
    const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(keyword, AString(L"MODULATE"));
    if (!model || (pageKind != CBaseDescPropPage::kParametersPage && !digital)) return list;
    // Walking the page's names rather than the catalogue's entries fixes the row order, while each
    // row takes its spelling from the catalogue entry.
    for (const AString& name : GetPageNames(pageKind, digital)) {
        const SourceParamEntry* entry = model->FindParam(name);
        if (!entry || entry->GetDescription().EqualsNoCase(AString(L"not used"))) continue;
        std::unique_ptr<Property> prop;
        if (entry->Kind == SourceParamKind::FileName) {
            prop = std::make_unique<TextProp>(entry->GetName(), AString(L"<none>"));
        } else if (entry->Kind == SourceParamKind::Choice) {
            prop = std::make_unique<TextProp>(entry->GetName(), entry->GetDefault());
        } else {
            const Value value = DefaultValueOf(*entry);
            prop = std::make_unique<ValueProp>(entry->GetName(), value.GetValueText(), value.GetDefaultUnits());
        }
        prop->SetPropFlag(2);
        list->Add(std::move(prop));
    }
    return list;
}

std::unique_ptr<CBaseDescPropPage> CModulationSourceDlg::CreatePage(int pageKind)
{
    return std::make_unique<CModSourcePropPage>(pageKind);
}

void CModulationSourceDlg::BuildPages()
{
    const bool digital = IsDigitalIndex(m_type);
    // On opening, both types are equal, so the sheet test alone decides. Later a move from one
    // digital type to another keeps the pages.
    if (HasSheetWindow() && IsDigitalIndex(m_previousType) == digital) return;
    RemovePages();
    AddPage(CBaseDescPropPage::kParametersPage);
    // The Filter page has to come second, because loading and OK reach it as GetPage(1).
    if (digital) {
        AddPage(CBaseDescPropPage::kFilterPage);
        AddPage(CBaseDescPropPage::kChannelMeasPage);
    }
    AddPage(CBaseDescPropPage::kDiagramPage);
    CBaseDescDlg::BuildPages();
}

BOOL CModulationSourceDlg::OnInitDialog()
{
    CBaseDescDlg::OnInitDialog();
    CComboBox& types = GetTypeCombo();
    // Filled in table order, so that the selected position can serve as the type index.
    types.ResetContent();
    for (int i = 0; i < kTypeCount; ++i) types.AddString(AString(kTypeTexts[i]));
    // A type index outside the table opens as type 0. Everything below goes by m_type, so it is
    // set before the pages are built and the values loaded.
    m_type = m_previousType = (m_typeIndex >= 0 && m_typeIndex < kTypeCount) ? m_typeIndex : 0;
    types.SetCurSel(m_type);
    const AString name = m_block ? m_block->GetName() : AString();
    SetName(name);
    m_openingName = name;
    m_openingKeyword = GetTypeKeyword();
    BuildPages();
    LoadStoredValues();
    m_openingType = m_type;
    // Read from the grids as OK reads them, so that a row shown in another form counts
    // as left as it was.
    ReadAllGrids();
    m_openingValues = CollectValues();
    return TRUE;
}

// Reads the property lists, not the grids, so ReadAllGrids has to run first for typed text to be
// included.
std::vector<AString> CModulationSourceDlg::CollectValues() const
{
    std::vector<AString> values;
    const bool digital = IsDigitalIndex(m_type);
    for (int i = 0; i < GetPageCount(); ++i) {
        CBaseDescPropPage* page = GetPage(i);
        const std::vector<AString>& names = GetPageNames(page->GetPageKind(), digital);
        if (names.empty() || !page->GetPropList()) continue;
        for (const auto& p : *page->GetPropList()) {
            if (!Holds(names, p->PropertyName())) continue;
            AString value = p->GetText();
            // The length test keeps a lone quote from counting as both the opening and the closing
            // one. An unquoted path is stored with backslashes and quotes: C:/data/a.txt becomes
            // File="C:\data\a.txt".
            const bool quoted = value.GetLength() >= 2 && value.front() == L'"' && value.back() == L'"';
            if (p->PropertyName().EqualsNoCase(AString(L"File")) && !quoted) {
                CFileUtilities::SetToBackSlashes(value);
                value = AString(L"\"") + value + AString(L"\"");
            }
            values.push_back(p->PropertyName() + AString(L"=") + value);
        }
    }
    return values;
}

// Suppose the block held "Td=1e-9" and the grid opened with "Td=1ns". If the grid still says
// "Td=1ns", the result is "Td=1e-9"; if it now says "Td=2ns", that is kept. A row "Amp=1" that the
// block never held and nobody changed adds nothing.
std::vector<AString> CModulationSourceDlg::KeepUneditedValues(const std::vector<AString>& values) const
{
    const auto nameOf = [](const AString& text) {
        const int eq = text.Find(L'=');
        return eq < 0 ? text : text.Left(eq);
    };
    // Names match whatever their case, and the first match wins. The pointer refers into the list
    // passed in, so it is valid only while that list is unchanged.
    const auto find = [&](const std::vector<AString>& list, const AString& name) -> const AString* {
        for (const AString& text : list)
            if (nameOf(text).EqualsNoCase(name)) return &text;
        return nullptr;
    };
    std::vector<AString> kept;
    for (const AString& text : values) {
        const AString name = nameOf(text);
        const AString* opened = find(m_openingValues, name);
        if (!opened || *opened != text) {
            kept.push_back(text);
            continue;
        }
        if (const AString* stored = find(m_values, name)) kept.push_back(*stored);
    }
    // Stored names missing from the snapshot follow at the end, in their stored order.
    for (const AString& text : m_values)
        if (!find(m_openingValues, nameOf(text))) kept.push_back(text);
    return kept;
}

void CModulationSourceDlg::LoadStoredValues()
{
    // Set before the pages load, since ApplyFilter takes the filter from the page. For types that
    // are not digital, page 1 is the diagram page; CreatePage uses the same class for it, so it
    // too can carry the index until OK.
    if (auto* second = dynamic_cast<CModSourcePropPage*>(GetPage(1))) second->SetFilterIndex(m_filterIndex);
    LoadPages(false, true);
    const bool digital = IsDigitalIndex(m_type);
    const int kinds[] = {CBaseDescPropPage::kParametersPage, CBaseDescPropPage::kFilterPage,
                         CBaseDescPropPage::kChannelMeasPage};
    for (int kind : kinds) {
        CBaseDescPropPage* page = FindPage(kind);
        if (!page || (kind != CBaseDescPropPage::kParametersPage && !digital)) continue;
        // The freshly made list serves as a set of patterns: a stored parameter is put into a
        // clone of the property with its name and so gets the right kind of row. A name the model
        // lacks finds no pattern and gets no row.
        const std::unique_ptr<PropList> fresh = CreatePropList(kind);
        auto stored = std::make_unique<PropList>();
        for (const AString& text : m_values) {
            // Only the first "=" separates, so a value may contain more of them: File="a=b.txt"
            // gives the value "a=b.txt" with its quotes.
            const int eq = text.Find(L'=');
            const AString name = eq < 0 ? text : text.Left(eq);
            const AString value = eq < 0 ? AString() : text.Mid(eq + 1);
            if (!Holds(GetPageNames(kind, digital), name)) continue;
            if (kind == CBaseDescPropPage::kParametersPage) {
                const Property* named = fresh ? fresh->Find(name) : nullptr;
                if (!named || eq < 0) continue;
                std::unique_ptr<Property> copy(named->Clone());
                copy->SetText(value);
                stored->Add(std::move(copy));
            } else {
                stored->AddValue(name, value, Units::kNoUnit, 1u << 2);
            }
        }
        page->SetPropList(std::move(stored));
    }
    LoadPages(true, false);
}

void CModulationSourceDlg::OnOK()
{
    // Nothing has been changed up to here, so a failed check leaves the dialog and the block as
    // they were.
    if (!Validate()) return;
    const AString name = GetName();
    if (m_block && !name.IsEmpty()) m_block->SetName(name);
    m_typeIndex = m_type;
    if (auto* second = dynamic_cast<CModSourcePropPage*>(GetPage(1))) m_filterIndex = second->GetFilterIndex();
    // Brings the typed text into the property lists, which CollectValues reads next.
    ReadAllGrids();
    // While the type stays, what the user left as it opened stays as the block has it.
    m_values = m_type == m_openingType ? KeepUneditedValues(CollectValues()) : CollectValues();
    if (m_block) m_block->SetEditedFlag(true);
    CBaseDescDlg::OnOK();
    // The block gets its values only after the base class has finished. Without a block the result
    // stays in m_values, where GetValueList returns it.
    if (!m_block) return;
    m_block->SetValues(m_values);
    m_block->SetModulationType(m_typeIndex);
    m_block->SetFilter(m_filterIndex);
}
