#include "ui/elements/SourceDlg.h"

#include "module/CSCircuit.h"
#include "netlist/CSPort.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/OrvelSimSource.h"
#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Units.h"
#include "platform/mfc/DialogEdits.h"
#include "setups/SetupMessageBox.h"
#include "ui/elements/SourcePointListDlgs.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <cstdint>

namespace {

struct TypeEntry {
    const wchar_t* text;
    int kind;
};
const TypeEntry kPowerTypes[] = {{L"IQ Source", 12}, {L"Sinusoidal", 2}};
const TypeEntry kVoltageTypes[] = {
    {L"DC", 1}, {L"IQ Source", 12}, {L"Pulse (time points)", 5}, {L"Piecewise Linear", 9}, {L"Sinusoidal", 2}};
const TypeEntry kCurrentTypes[] = {{L"DC", 1}, {L"Pulse (time points)", 5}, {L"Piecewise Linear", 9}, {L"Sinusoidal", 2}};

bool IsNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Merges every property of `from` into `into` (a property of the same name is replaced).
void MergeInto(PropList& into, const PropList& from) { from.GetAllProps(into); }

// The side list of the parameter page that holds a property of a source of that kind: the
// noise data of every kind, the waveform points of a piecewise source, the IQ samples of an
// IQ source; none for the others (they are the grid's).
enum SideList { kNoSideList, kNoiseList, kWaveformList, kIQList };
SideList SideListOf(const AString& name, int kind)
{
    if (name.EqualsNoCase(AString(L"noisefile")) || name.EqualsNoCase(AString(L"noisedata"))) return kNoiseList;
    if (kind == 9) return kWaveformList;
    if (kind == 12) return kIQList;
    return kNoSideList;
}

// Whether the list holds a waveform point ("t1", "v1", ...: letters and a number).
bool HasWaveformPoints(const PropList& list)
{
    for (const auto& p : list) {
        const AString& name = p->PropertyName();
        size_t digits = name.size();
        while (digits > 0 && std::iswdigit(name[digits - 1])) --digits;
        if (digits == 1 && digits < name.size() && std::wcschr(L"tTvViIpP", name[0])) return true;
    }
    return false;
}

}  // namespace

// The page ---------------------------------------------------------------------------------

CSourcePropPage::CSourcePropPage(int pageKind, CCSSource* source)
    : CBaseDescPropPage(IDD, IDC_GRID, IDC_PICTURE, pageKind), m_source(source)
{
    m_propertyRows = pageKind != kParametersPage;
}

void CSourcePropPage::SetPropList(std::unique_ptr<PropList> list)
{
    CBaseDescPropPage::SetPropList(std::move(list));
    PropList* own = GetPropList();
    if (!own) return;
    if (const Property* primitive = own->Find(AString(L"primitive"))) LoadModel(primitive->GetText(), false);
    // A placed "vpwl" keeps its points in the side list as a port's "vspwl" does.
    const int kind = m_source ? CSourceDlg::EntryKindOf(m_source->GetPrimitive()) : 0;
    for (const auto& p : *own) {
        PropList* side = nullptr;
        switch (SideListOf(p->PropertyName(), kind)) {
        case kNoiseList: side = &m_noise; break;
        case kWaveformList: side = &m_waveform; break;
        case kIQList: side = &m_iq; break;
        case kNoSideList: break;
        }
        if (side) side->Add(std::unique_ptr<Property>(p->Clone()));
    }
}

void CSourcePropPage::SetRow(CBrevixGrid& grid, int row, const Property* property, const SourceParamEntry* entry)
{
    CBaseDescPropPage::SetRow(grid, row, property, entry);
    if (!entry || entry->Kind != SourceParamKind::NoiseDataName || row >= grid.GetRowCount()) return;
    // The noise row edits the source's noise data through its button; the cell keeps the
    // name of a noise block the source refers to, so that writing the rows back keeps it.
    grid.SetCellType(row, kValueColumn, CBrevixGrid::kTextCell);
    grid.SetCellText(row, kValueColumn, property ? property->GetText() : AString());
    grid.SetCellEnabled(row, kValueColumn, false);
}

void CSourcePropPage::OnEditButton(int row)
{
    const SourceParamEntry* entry = GetRowEntry(row);
    CCSCircuit* design = m_source ? m_source->GetDesign() : nullptr;
    PropList* side = nullptr;
    PropList listed;  // the points of the row's text, for a dialog without points of its own
    std::unique_ptr<CSourcePointListDlg> dialog;
    switch (entry ? entry->Kind : SourceParamKind::Real) {
    case SourceParamKind::NoiseDataName:
        side = &m_noise;
        dialog = std::make_unique<CSourceNoiseDlg>(side, design, this);
        break;
    case SourceParamKind::WaveformPointList:
        side = &m_waveform;
        // Points given as the row's text ("0 0 1n 1") open as the dialog's rows when the
        // source has none of its own.
        if (!HasWaveformPoints(*side)) {
            std::vector<AString> words;
            for (const AString& word : GetGrid().GetCellText(row, kValueColumn).Split(AString(L" ")))
                if (!word.Trimmed().IsEmpty()) words.push_back(word.Trimmed());
            for (size_t k = 0; k + 1 < words.size(); k += 2) {
                const AString number = AString::Format(L"%zu", k / 2 + 1);
                listed.AddValue(AString(L"t") + number, words[k]);
                listed.AddValue(AString(L"v") + number, words[k + 1]);
            }
        }
        dialog = std::make_unique<CCSSourcePieceDlg>(listed.Empty() ? side : &listed, m_source, this);
        break;
    case SourceParamKind::IQPointList:
        side = &m_iq;
        dialog = std::make_unique<CSourceIQDataDlg>(side, design, this);
        break;
    default: CBaseDescPropPage::OnEditButton(row); break;
    }
    // OK on the list left as it opened changes nothing.
    if (dialog && dialog->DoModal() != IDCANCEL && !IsLeftAsOpened(*dialog)) {
        side->Clear();
        MergeInto(*side, dialog->GetResultList());
    }
    GetGrid().SetFocus();
}

void CSourcePropPage::OnGridEvent(int event, int row, int column)
{
    if (event != CBrevixGrid::kCellActionEvent || column != kButtonColumn) {
        CBaseDescPropPage::OnGridEvent(event, row, column);
        return;
    }
    const SourceParamEntry* entry = GetRowEntry(row);
    if (!entry) return;
    if (entry->Kind != SourceParamKind::FileName) {
        OnEditButton(row);
        return;
    }
    CCSCircuit* design = m_source ? m_source->GetDesign() : nullptr;
    AString chosen;
    if (design && SelectSourceDataFile(this, design->GetIDesignMgr(), GetGrid().GetCellText(row, kValueColumn), chosen))
        GetGrid().SetCellText(row, kValueColumn, chosen);
}

// The dialog -------------------------------------------------------------------------------

CSourceDlg::CSourceDlg(CCSSource* source, CWnd* parent)
    : CBaseDescDlg(IDD, IDC_PAGE_AREA, IDC_TYPE, IDC_NAME, parent), m_source(source)
{
}

AString CSourceDlg::KeywordOf(int kind, wchar_t polarityLetter)
{
    const wchar_t* pattern = L"%csssin";
    switch (kind) {
    case 1: pattern = L"%csdc"; break;
    case 5: pattern = L"%cspulse"; break;
    case 9: pattern = L"%cspwl"; break;
    case 12: pattern = L"%cssiq"; break;
    default: pattern = L"%cssin"; break;
    }
    return AString::Format(pattern, polarityLetter);
}

UINT CSourceDlg::DiagramOf(int kind)
{
    switch (kind) {
    case 1: return 325;
    case 5: return 320;
    case 9: return 321;
    case 12: return 340;
    default: return 324;
    }
}

int CSourceDlg::EntryKindOf(const AString& keyword)
{
    const AString lower = keyword.Lower();
    if (const int kind = COrvelSimSource::GetKindCode(lower)) return kind;
    const int generic = GetSourceKindCode(lower);
    return generic == 1 || generic == 2 || generic == 5 || generic == 9 ? generic : 0;
}

int CSourceDlg::KindAt(int index) const
{
    if (index < 0 || !IsRunning()) return 2;
    CComboBox& types = const_cast<CSourceDlg*>(this)->GetTypeCombo();
    if (index >= types.GetCount()) return 2;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(types.GetItemDataPtr(index)));
}

AString CSourceDlg::GetTypeKeyword(int index) const
{
    if (m_ownModel && index == m_openingType) return m_ownKeyword;
    const int kind = KindAt(index);
    AString keyword = KeywordOf(kind, m_letter);
    if (!TheSourceModelCatalog.FindModel(keyword, AString(L"MH")) && m_letter == L'p') keyword = KeywordOf(kind, L'v');
    if (!TheSourceModelCatalog.FindModel(keyword, AString(L"MH"))) {
        brv::FailAssert("SourceDlg", __LINE__, "pDef");
        return AString();
    }
    return keyword;
}

bool CSourceDlg::IsNameValid(const AString& name)
{
    if (!m_source) return false;
    const Property* current = m_source->FindProperty(AString(L"Name"));
    if (current && current->GetText() == name) return true;
    // A name must be one word of letters, digits and '_' for the netlist.
    if (name.IsEmpty() || !std::all_of(name.begin(), name.end(), IsNameCharacter)) return false;
    CCSSourceMgr* mgr = m_source->GetSourceMgr();
    return mgr && mgr->IsNameFree(name);
}

bool CSourceDlg::IsDefaultName(const AString& name, const AString& keyword)
{
    return COrvelSimSource::IsDefaultName(name, keyword);
}

AString CSourceDlg::MakeDefaultName(const AString& keyword)
{
    CCSSourceMgr* mgr = m_source ? m_source->GetSourceMgr() : nullptr;
    return mgr ? mgr->MakeDefaultName(keyword) : AString();
}

std::unique_ptr<PropList> CSourceDlg::CreatePropList(int pageKind)
{
    if (pageKind != CBaseDescPropPage::kParametersPage && pageKind != CBaseDescPropPage::kPropertiesPage) return nullptr;
    const PropList* edit = m_source ? m_source->GetEditProperties() : nullptr;
    return edit ? std::make_unique<PropList>(*edit) : std::make_unique<PropList>();
}

std::unique_ptr<CBaseDescPropPage> CSourceDlg::CreatePage(int pageKind)
{
    return std::make_unique<CSourcePropPage>(pageKind, m_source);
}

void CSourceDlg::BuildPages()
{
    const int active = HasSheetWindow() ? GetSheet().GetActiveIndex() : -1;
    RemovePages();
    AddPage(CBaseDescPropPage::kParametersPage);
    AddPage(CBaseDescPropPage::kDiagramPage);
    CBaseDescDlg::BuildPages();
    if (active >= 0) GetSheet().SetActivePage(active);
}

void CSourceDlg::OnPageLoaded(CBaseDescPropPage* page)
{
    if (page && page->GetPageKind() == CBaseDescPropPage::kDiagramPage)
        page->SetPicture(DiagramOf(KeepsOwnModel() ? EntryKindOf(m_ownKeyword) : KindAt(m_type)));
}

void CSourceDlg::OnTypeChanged(const AString& /*keyword*/)
{
    // A type chosen in the box, even the one it opened on, is that entry's own type: the
    // pages follow its model and OK gives the source that model.
    m_ownModel = false;
    CBaseDescDlg::OnTypeChanged(GetTypeKeyword());
}

AString CSourceDlg::RowCells(CSourcePropPage& page, int row)
{
    const CBrevixGrid& grid = page.GetGrid();
    return grid.GetCellText(row, CBaseDescPropPage::kValueColumn) + AString(L"|") +
           grid.GetCellText(row, CBaseDescPropPage::kUnitColumn);
}

void CSourceDlg::KeepUneditedRows(CSourcePropPage& page)
{
    PropList* list = page.GetPropList();
    std::unique_ptr<PropList> opening = CreatePropList(CBaseDescPropPage::kParametersPage);
    if (!list || !opening) return;
    CBrevixGrid& grid = page.GetGrid();
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        const AString name = grid.GetCellText(row, CBaseDescPropPage::kNameColumn);
        const auto shown = m_openingRows.find(name);
        // A row left as it was shown: its property stays as the source has it; an optional
        // one the source lacks stays absent (a required one takes the row's default).
        if (shown == m_openingRows.end() || shown->second != RowCells(page, row)) continue;
        const Property* given = opening->Find(name);
        const SourceParamEntry* entry = page.GetRowEntry(row);
        if (!given && entry && entry->IsRequired) continue;
        list->Remove(name);
        if (given) list->Add(std::unique_ptr<Property>(given->Clone()));
    }
}

BOOL CSourceDlg::OnInitDialog()
{
    CBaseDescDlg::OnInitDialog();
    const int polarity = m_source ? m_source->GetPolarity() : 1;
    const wchar_t* word = L"Voltage";
    const TypeEntry* types = kVoltageTypes;
    size_t count = std::size(kVoltageTypes);
    m_letter = L'v';
    if (polarity == 2) {
        m_letter = L'i';
        word = L"Current";
        types = kCurrentTypes;
        count = std::size(kCurrentTypes);
    } else if (polarity == 3) {
        m_letter = L'p';
        word = L"Power";
        types = kPowerTypes;
        count = std::size(kPowerTypes);
    }
    const AString name = m_source ? m_source->GetName() : AString();
    SetName(name);
    SetDlgItemText(IDC_NAME_LABEL, AString(word) + AString(L" Source &Name"));
    SetDlgItemText(IDC_TYPE_LABEL, AString(word) + AString(L" Source &Type"));

    CComboBox& combo = GetTypeCombo();
    combo.ResetContent();
    // The entry of the source's own model when there is one (a placed "vsin" opens on
    // "Sinusoidal"), else the first; while the type stays, OK keeps the source's model.
    m_ownKeyword = m_source ? m_source->GetPrimitive() : AString();
    const int ownKind = EntryKindOf(m_ownKeyword);
    m_type = 0;
    for (size_t i = 0; i < count; ++i) {
        const int index = combo.AddString(AString(types[i].text));
        combo.SetItemDataPtr(index, reinterpret_cast<void*>(static_cast<std::intptr_t>(types[i].kind)));
        if (types[i].kind == ownKind) m_type = index;
    }
    m_openingType = m_type;
    m_ownModel = !m_ownKeyword.IsEmpty();
    m_previousType = m_type;
    combo.SetCurSel(m_type);
    m_openingName = name;
    m_openingKeyword = GetTypeKeyword();
    BuildPages();
    LoadPages(false, true);
    // The parameter rows as they open, to tell the rows the user edits from the others.
    m_openingRows.clear();
    if (auto* params = dynamic_cast<CSourcePropPage*>(FindPage(CBaseDescPropPage::kParametersPage)))
        for (int row = 0; row < params->GetGrid().GetRowCount(); ++row)
            m_openingRows[params->GetGrid().GetCellText(row, CBaseDescPropPage::kNameColumn)] = RowCells(*params, row);
    return TRUE;
}

void CSourceDlg::OnOK()
{
    if (!m_source || !m_source->IsEditing()) {
        ShowSetupMessage(this, AString(L"The source cannot be changed here."), MB_OK);
        return;
    }
    // OK on the dialog as it opened leaves a source the design holds as it is (a new one is
    // made as the dialog showed it).
    if (IsLeftAsOpened(*this)) {
        const CCSSourceMgr* mgr = m_source->GetSourceMgr();
        if (mgr && mgr->FindSource(m_source->GetName()) != mgr->GetSources().end()) {
            DropPages(false);
            CDialog::OnOK();
            return;
        }
    }
    if (!Validate()) return;
    const AString name = GetName();
    const AString primitive = GetTypeKeyword();
    const bool kept = KeepsOwnModel();
    m_source->SetName(name, nullptr);
    PropList old;
    if (const PropList* committed = m_source->GetProperties()) old = *committed;
    ReadAllGrids();

    PropList fresh;
    auto* params = dynamic_cast<CSourcePropPage*>(FindPage(CBaseDescPropPage::kParametersPage));
    if (kept && params) KeepUneditedRows(*params);
    const int kind = EntryKindOf(primitive);
    if (params) {
        if (kind == 9) MergeInto(fresh, params->GetWaveformList());
        if (kind == 12) MergeInto(fresh, params->GetIQList());
        MergeInto(fresh, params->GetNoiseList());
        if (params->GetPropList()) MergeInto(fresh, *params->GetPropList());
    }
    // Points given in the point list stand for the row's text of them.
    if (kind == 9 && params && HasWaveformPoints(params->GetWaveformList())) fresh.Remove(AString(L"List"));
    fresh.AddText(AString(L"Name"), name);
    fresh.AddText(AString(L"primitive"), primitive);

    // What the source had and the new type does not: gone (templates are written below).
    // While the source keeps its model, only what the dialog showed can have been taken
    // away; the rest stays as it is.
    const SourceModelDescriptor* shown = params ? params->GetModel() : nullptr;
    const int storedKind = EntryKindOf(m_source->GetPrimitive());
    PropList gone;
    for (const auto& p : old) {
        const AString& n = p->PropertyName();
        const bool isTemplate = n.GetLength() > 7 && n.Right(7).EqualsNoCase(AString(L"Netlist"));
        if (p->GetKind() == Property::kButton || isTemplate || fresh.Find(n)) continue;
        if (kept && !(shown && shown->FindParam(n)) && SideListOf(n, storedKind) == kNoSideList) continue;
        gone.AddText(n, AString());
    }
    m_source->DeleteProperties(gone, nullptr);

    if (const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(primitive, AString(L"MH"))) {
        for (const SourceParamEntry* e = model->GetParams(); e && e->Name; ++e)
            if (e->IsRequired && !fresh.Find(e->GetName()))
                fresh.Add(std::make_unique<ValueProp>(e->GetName(), e->GetDefault(), Units::GetDefaultUnits(e->UnitKind)));
    }
    for (const auto& p : fresh) {
        p->SetPropFlag(CCSSource::kFlagChanged);
        if (!p->PropertyName().EqualsNoCase(AString(L"File"))) continue;
        AString text = p->GetText();
        CFileUtilities::SetToBackSlashes(text);
        if (!(text.GetLength() >= 2 && text.front() == L'"' && text.back() == L'"')) text = AString(L"\"") + text + AString(L"\"");
        p->SetText(text);
    }
    m_source->ApplyProperties(fresh, nullptr);

    AString text;
    m_source->GetNetlistTemplate(primitive, text, &fresh);
    if (!text.IsEmpty()) m_source->SetNetlistTemplate(COrvelSimPort::GetTemplatePropertyName(), text, nullptr);
    CBaseDescDlg::OnOK();
}
