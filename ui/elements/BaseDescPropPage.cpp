/*
 * Shows a property list as grid rows described by a catalogue model, checks what is typed and
 * writes it back. LoadModel and SetPropList supply the two sides, FillGrid has BuildRows lay the
 * rows out, and SetRow writes a single row. An edit comes in through OnGridEvent to CheckRow,
 * which draws the row again through SetRow; ReadGrid later turns the rows into properties. The
 * page owns the SourceParamValue objects that the grid keeps as bare cell data, so rows are
 * emptied through ClearRows. ReadGrid must not run on an unfilled grid, which m_filled guards.
 */
#include "ui/elements/BaseDescPropPage.h"

#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/values/Expression.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/ValueKind.h"
#include "setups/SetupMessageBox.h"

#include <cmath>
#include <cwchar>
#include <memory>
#include <vector>

namespace {

// Shown in place of an empty reference. ReadGrid turns it back into empty text, so the word does
// not reach the property list from such a row.
const wchar_t* const kNone = L"<none>";
// A row without a unit holds one blank as its unit; ReadGrid clears it before joining number and
// unit.
const AString kBlankUnit(L" ");

// The whole text is one number (no unit, no expression).
bool IsPlainNumber(const AString& text, double* number = nullptr)
{
    const AString t = text.Trimmed();
    // Needed on its own: for empty text wcstod stops at the terminator at once, and the test below
    // would pass it as a number.
    if (t.IsEmpty()) return false;
    wchar_t* end = nullptr;
    const double x = std::wcstod(t.c_str(), &end);
    // "1e-3" is read to its end and passes; "2.5mm" stops at the first m and fails.
    if (!end || *end != L'\0') return false;
    if (number) *number = x;
    return true;
}

// An optional sign and at least one digit: "-12" passes, while "+", "3.0" and empty text fail. The
// size of the number is not checked.
bool IsDecimalInteger(const AString& text)
{
    const AString t = text.Trimmed();
    size_t i = (!t.IsEmpty() && (t[0] == L'-' || t[0] == L'+')) ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < L'0' || t[i] > L'9') return false;
    return true;
}

bool IsBlankUnit(const AString& text) { return text.IsEmpty() || text == kBlankUnit; }

// Reads a name no scope knows as a variable, for telling an expression from a number.
class AnyNameAsVariable : public IValueParser {
public:
    Variable* ResolveUnknownName(const AString& name) override
    {
        // Each unknown name gets a variable owned by this parser, so the parser has to outlive a
        // value that refers to one.
        m_names.push_back(std::make_unique<Variable>(name, 0.0, Units::kNoUnit));
        return m_names.back().get();
    }

private:
    std::vector<std::unique_ptr<Variable>> m_names;
};

// Whether the text is a name or an expression as typed, whatever the parser in force makes
// of it (the source dialog's reads a design variable's name as its value).
bool IsNameOrExpression(const AString& text)
{
    // The order of the declarations matters: they are destroyed in reverse, so the parsed value
    // goes first, then the parser scope, and the variables last.
    AnyNameAsVariable names;
    const ValueParserScope parser(&names);
    Value parsed;
    // "2.5" is a constant and answers false; "w" and "2*w" answer true. Text that cannot be parsed
    // answers false as well, so false does not mean that the text is a number.
    return parsed.SetValueText(text, Units::kNoUnit) && (parsed.IsExpression() || !parsed.IsConstant());
}

// Unit kinds without a unit: the unitless kind counts as no unit.
int EffectiveUnitType(int unitType)
{
    return unitType == Units::kUnitless || unitType < 0 ? static_cast<int>(Units::kNoUnitType) : unitType;
}

// A row without a catalogue record gets -1, so callers can compare kinds without testing the
// record first.
int KindOf(const SourceParamEntry* entry) { return entry ? static_cast<int>(entry->Kind) : -1; }

bool IsReferenceKind(int kind)
{
    return kind == static_cast<int>(SourceParamKind::NoiseDataName) ||
           kind == static_cast<int>(SourceParamKind::ModulationName);
}

// The names joined by commas, "<none>" first.
AString NameMenu(const std::vector<AString>& names)
{
    AString menu(kNone);
    for (const AString& n : names) menu += AString(L",") + n;
    return menu;
}

}  // namespace

CBaseDescPropPage::CBaseDescPropPage(UINT templateId, int gridId, int pictureId, int pageKind)
    : CPropertyPage(templateId), m_gridId(gridId), m_pictureId(pictureId), m_pageKind(pageKind)
{
}

CBaseDescPropPage::~CBaseDescPropPage() { ClearRows(); }

void CBaseDescPropPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, m_gridId, m_grid);
}

BOOL CBaseDescPropPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_grid.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
    // Set before the first fill; from here on ReadGrid may take the rows as the truth. A list
    // handed over before the window existed was merely stored and is shown now.
    m_filled = true;
    FillGrid();
    return TRUE;
}

BOOL CBaseDescPropPage::DestroyWindow()
{
    // The values are freed while the grid still exists to give their pointers back.
    ClearRows();
    // Without this, a later ReadGrid would find no rows and remove every property from the list.
    m_filled = false;
    return CPropertyPage::DestroyWindow();
}

void CBaseDescPropPage::LoadModel(const AString& keyword, bool refill)
{
    const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(keyword, m_modelClass);
    if (!model) {
        // An unknown keyword is reported and the page keeps the model it had.
        brv::FailAssert("BaseDescPropPage", __LINE__, "pDef");
        return;
    }
    m_model = model;
    if (refill && IsRunning()) FillGrid();
}

void CBaseDescPropPage::SetPicture(UINT bitmapId)
{
    if (m_pageKind == kDiagramPage) m_picture = bitmapId;
}

void CBaseDescPropPage::SetPropList(std::unique_ptr<PropList> list)
{
    // Takes ownership and destroys the old list before the grid is refilled. That is possible
    // because a row stores text and a catalogue record, not a pointer to its property.
    m_list = std::move(list);
    if (IsRunning()) FillGrid();
}

AString CBaseDescPropPage::GetTitle() const
{
    switch (m_pageKind) {
    case kParametersPage: return AString(L"Parameters");
    case kVariablesPage: return AString(L"Variables");
    case kPropertiesPage: return AString(L"Properties");
    case kDiagramPage: return AString(L"Diagram");
    default: return AString();
    }
}

void CBaseDescPropPage::FillGrid()
{
    if (m_pageKind == kDiagramPage) {
        // No rows: the picture is painted over the frame, which takes the grid's place.
        ClearRows();
        CRect rect;
        m_grid.GetWindowRect(&rect);
        if (CWnd* frame = GetDlgItem(m_pictureId)) {
            frame->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
            frame->ShowWindow(SW_HIDE);
        }
        m_grid.MoveWindow(rect.left, rect.top, 0, 0);
        m_grid.ShowWindow(SW_HIDE);
        return;
    }
    if (m_list) {
        // Removed from the list itself, not just left out of the grid, so later readers of the
        // list do not find them either.
        m_list->Remove(AString(L"Name"));
        m_list->Remove(AString(L"primitive"));
    }
    ClearRows();
    BuildRows(m_grid, m_list.get(), m_model, m_propertyRows);
}

void CBaseDescPropPage::ClearRows()
{
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        // The grid holds bare pointers, so the values are deleted here. The cell is set to null at
        // once, so that no dead pointer stays behind until the rows go.
        delete GetRowValue(row);
        m_grid.SetCellData(row, kValueColumn, nullptr);
    }
    m_grid.DeleteAllRows();
}

SourceParamValue* CBaseDescPropPage::GetRowValue(int row) const
{
    // The cast holds because SetRow stores nothing but a SourceParamValue or null in this column.
    // The pointer dies when the row is drawn again or cleared.
    return static_cast<SourceParamValue*>(m_grid.GetCellData(row, kValueColumn));
}

const SourceParamEntry* CBaseDescPropPage::GetRowEntry(int row) const
{
    const SourceParamValue* value = GetRowValue(row);
    return value ? value->GetEntry() : nullptr;
}

void CBaseDescPropPage::GetModulationNames(std::vector<AString>& /*names*/) const {}
void CBaseDescPropPage::GetNoiseNames(std::vector<AString>& /*names*/) const {}

// Lays the rows out in one of two ways: one row per property in the list's order, or one per
// parameter of the model in the catalogue's order. The second way shows parameters the list lacks,
// with their default, and gives no row to properties the model does not know.
void CBaseDescPropPage::BuildRows(CBrevixGrid& grid, PropList* list, const SourceModelDescriptor* model,
                                  bool propertyRows)
{
    if (grid.GetColumnCount() < 5) grid.SetColumns({L"Property", L"Value", L"Unit", L"_", L"Description"});
    grid.SetColumnLocked(kNameColumn, true);
    grid.SetColumnLocked(kDescriptionColumn, true);
    grid.SetColumnTitle(kButtonColumn, AString(L"         "));
    grid.HideLeftMargin();

    int count = 0;
    if (!model || propertyRows) {
        if (!list) return;
        for (const auto& p : *list) {
            const SourceParamEntry* entry = model ? model->FindParam(p->PropertyName()) : nullptr;
            SetRow(grid, count++, p.get(), entry);
        }
        // Without a model there are no records, hence no buttons or descriptions to show.
        grid.SetColumnHidden(kButtonColumn, !model);
        grid.SetColumnHidden(kDescriptionColumn, !model);
    } else {
        // The parameter table ends at a record whose name is null.
        for (const SourceParamEntry* e = model->GetParams(); e && e->Name; ++e) {
            const Property* p = list ? list->Find(e->GetName()) : nullptr;
            SetRow(grid, count++, p, e);
        }
    }

    // References to noise data and modulation sources go last, in the order they had.
    int moved = 0;
    // After a move the next row has slid into this place, so `row` stays. With A, N, B, C and N a
    // reference, N goes last, B and C are looked at next, and the loop ends at row 3 because 3 + 1
    // reaches 4. Counting the moved rows keeps them from being moved round again.
    for (int row = 0; row + moved < grid.GetRowCount();) {
        if (IsReferenceKind(KindOf(GetRowEntry(row)))) {
            grid.MoveRow(row, grid.GetRowCount() - 1);
            ++moved;
        } else {
            ++row;
        }
    }

    if (grid.GetRowCount() > 0) {
        grid.SetFocusCell(0, kValueColumn);
        grid.EnsureRowVisible(0);
    }
    // Each column as wide as its widest text; the unit column twice that.
    for (int column = 0; column < grid.GetColumnCount(); ++column) {
        size_t widest = grid.GetColumnTitle(column).size();
        for (int row = 0; row < grid.GetRowCount(); ++row) widest = std::max(widest, grid.GetCellText(row, column).size());
        // Seven per character and eight to spare: the title "Description" with 11 characters gives
        // 85.
        const int width = static_cast<int>(widest) * 7 + 8;
        grid.SetColumnWidth(column, column == kUnitColumn ? 2 * width : width);
    }
}

// Writes one row from a property, a catalogue record or both. With both, the property gives name,
// text and unit, and the record the description and the kind of cell. CheckRow uses it to draw a
// row again, so it has to work on a filled row as well as on a new one.
void CBaseDescPropPage::SetRow(CBrevixGrid& grid, int row, const Property* property, const SourceParamEntry* entry)
{
    if (!property && !entry) return;
    if (property && entry && property->PropertyName().CompareNoCase(entry->GetName()) != 0)
        brv::FailAssert("BaseDescPropPage", __LINE__, "0 == pCompProp->PropertyName().CompareNoCase (pProp->GetName())");
    while (row >= grid.GetRowCount()) grid.AddRow();

    const int kind = KindOf(entry);
    const AString name = property ? property->PropertyName() : entry->GetName();
    AString text = property ? property->GetText() : entry->GetDefault();
    grid.SetCellText(row, kNameColumn, name);
    grid.SetCellText(row, kDescriptionColumn, entry ? entry->GetDescription() : AString());

    // The unit type: the value property's own, else the record's (no unit without one).
    int unitType = Units::kNoUnitType;
    if (const auto* valueProp = dynamic_cast<const ValueProp*>(property))
        unitType = EffectiveUnitType(Units::ConvertToUnitType(valueProp->GetDefaultUnits()));
    // The record's unit kind counts only when the property brings no unit of its own.
    if (unitType == Units::kNoUnitType && entry) unitType = EffectiveUnitType(entry->UnitKind);

    const ValueBase* parsed = property ? property->GetValueObject() : nullptr;
    const bool parsedExpression = parsed && (!parsed->IsConstant() || dynamic_cast<const Expression*>(parsed));
    const bool expression = parsedExpression || (property && IsNameOrExpression(property->GetText()));
    AString unit;
    const bool blankUnit = expression || unitType == Units::kNoUnitType;
    grid.SetCellType(row, kUnitColumn, CBrevixGrid::kDropDownCell);
    // With no unit to choose, the cell keeps a single blank choice and is disabled.
    if (blankUnit) {
        grid.SetCellChoices(row, kUnitColumn, kBlankUnit);
        grid.SetCellEnabled(row, kUnitColumn, false);
        unit = kBlankUnit;
    } else {
        grid.SetCellChoices(row, kUnitColumn, Units::GetTypeChoices(unitType));
        grid.SetCellEnabled(row, kUnitColumn, true);
        // A value property reads a bare number in its own unit.
        const auto* valueProp = dynamic_cast<const ValueProp*>(property);
        // The property's unit is used only when it measures what the row shows; otherwise the unit
        // kind's default is.
        const int defaultUnits = valueProp && Units::ConvertToUnitType(valueProp->GetDefaultUnits()) == unitType
                                     ? valueProp->GetDefaultUnits()
                                     : static_cast<int>(Units::GetDefaultUnits(unitType));
        unit = Units::GetUnitString(defaultUnits);
        // A number with its unit shows the number in the unit it was written in.
        double si = 0;
        Units::FullUnitType written = Units::kNoUnit;
        // "25mm" in a property in um is read as 0.025 with mm as the written unit, so the row
        // shows 25 and mm. A bare "25" has no written unit and shows 25 in the default one. Text
        // that cannot be read stays as it is.
        if (Units::TextToFloat(text, si, defaultUnits, &written)) {
            const int shownUnits = written == Units::kNoUnit ? defaultUnits : static_cast<int>(written);
            text = Units::FormatDouble(Units::ConvertFromSI(si, shownUnits), AString());
            unit = Units::GetUnitString(shownUnits);
        }
    }
    // An expression shows its text without units; a single name shows the name, never the
    // value of the variable it names.
    if (parsedExpression && !dynamic_cast<const Variable*>(parsed)) text = parsed->GetValueText();
    if (expression) text = text.Trimmed();

    grid.SetCellType(row, kValueColumn, CBrevixGrid::kTextCell);
    bool button = false;
    double number = 0;
    switch (static_cast<SourceParamKind>(kind)) {
    case SourceParamKind::Integer:
        // A number that is not written as an integer is cut toward zero: "3.7" becomes 3, "-3.7"
        // becomes -3 and "1e3" becomes 1000. Plain digits, names and expressions are left alone.
        if (!IsDecimalInteger(text) && IsPlainNumber(text, &number))
            text = AString::Format(L"%d", static_cast<int>(std::trunc(number)));
        break;
    case SourceParamKind::NoiseDataName:
    case SourceParamKind::ModulationName: {
        std::vector<AString> names;
        if (kind == static_cast<int>(SourceParamKind::NoiseDataName))
            GetNoiseNames(names);
        else
            GetModulationNames(names);
        grid.SetCellType(row, kValueColumn, CBrevixGrid::kDropDownCell);
        grid.SetCellChoices(row, kValueColumn, NameMenu(names));
        // An empty reference shows the menu's first choice instead of a blank cell.
        if (text.IsEmpty()) text = kNone;
        button = true;
        break;
    }
    case SourceParamKind::HarmonicNumber:
        if (text == L"1") text = AString(L"f1");
        break;
    case SourceParamKind::Choice: {
        // For this kind the record's range is a list of words separated by blanks, while the grid
        // wants commas: "a b c" becomes "a,b,c". The kind was taken from the record, so `entry` is
        // set here.
        AString words = entry->GetRange().Trimmed();
        words.Replace(L" ", L",");
        grid.SetCellType(row, kValueColumn, CBrevixGrid::kDropDownCell);
        grid.SetCellChoices(row, kValueColumn, words);
        break;
    }
    case SourceParamKind::FileName:
    case SourceParamKind::WaveformPointList:
    case SourceParamKind::IQPointList: button = true; break;
    default: break;
    }
    const bool pointList = kind == static_cast<int>(SourceParamKind::WaveformPointList) ||
                           kind == static_cast<int>(SourceParamKind::IQPointList);
    // The text of a point list is locked, so it can be changed only through the row's button; a
    // property with flag 3 set is locked as well. The button cell itself stays unlocked.
    const bool editable = !pointList && !(property && property->TestPropFlag(3));
    grid.SetCellType(row, kButtonColumn, button ? CBrevixGrid::kButtonCell : CBrevixGrid::kTextCell);
    grid.SetCellEnabled(row, kButtonColumn, button);
    grid.SetCellLocked(row, kButtonColumn, false);

    grid.SetCellText(row, kUnitColumn, unit);
    grid.SetCellText(row, kValueColumn, text);
    // A row drawn again already has a value, which would leak if it were just overwritten.
    // Pointers from an earlier GetRowValue are dead after this.
    delete GetRowValue(row);
    grid.SetCellData(row, kValueColumn, entry ? new SourceParamValue(entry) : nullptr);
    grid.SetCellLocked(row, kValueColumn, !editable);
}

void CBaseDescPropPage::ShowRowMessage(const AString& text)
{
    // Switching messages off silences the text only; the check still answers false.
    if (m_messages) ShowSetupMessage(this, text, MB_OK);
}

// Checks one row and, for a real or integer parameter, draws it again with number and unit apart.
// Rows without a record pass, and an empty cell fails only when the parameter is required.
bool CBaseDescPropPage::CheckRow(int row)
{
    const SourceParamEntry* entry = GetRowEntry(row);
    SourceParamValue* value = GetRowValue(row);
    if (!entry || !value) return true;
    const AString name = entry->GetName();
    const AString text = m_grid.GetCellText(row, kValueColumn);
    if (text.IsEmpty()) {
        if (!entry->IsRequired) return true;
        ShowRowMessage(AString::Format(LoadStringById(IDS_REQUIRES_VALUE).c_str(), name));
        return false;
    }
    const bool real = entry->Kind == SourceParamKind::Real;
    const bool integer = entry->Kind == SourceParamKind::Integer;
    if (real || integer) {
        const AString unitText = m_grid.GetCellText(row, kUnitColumn);
        int units = Units::GetDefaultUnits(entry->UnitKind);
        // The unit cell decides how a bare number is read; a blank one leaves the parameter's
        // default unit.
        if (!IsBlankUnit(unitText)) units = Units::CalcFullUnitType(Units::GetFullUnitType(unitText, Units::kAnyUnit), units);
        // The value of the parameter's kind, read as every route reads one; a parameter
        // without a unit of its own takes a plain number.
        const int kind = entry->UnitKind == Units::kNoUnitType ? static_cast<int>(Units::kUnitless) : entry->UnitKind;
        Value parsed(units);
        const ValueKindFault fault = ReadValueOfKind(text, kind, units, &parsed);
        // The text reads, but as another kind of quantity, such as a time where a length is
        // wanted.
        if (fault == ValueKindFault::kOtherKind) {
            ShowRowMessage(LoadStringById(IDS_UNIT_TYPE));
            return false;
        }
        if (fault != ValueKindFault::kNone) {
            // The host's parse failure: shown whether or not row messages are on.
            ShowSetupMessage(this, AString::Format(L"Property %s: %s", name, val::GetLastParseError()), MB_OK);
            return false;
        }
        // The row shows the value again, its number and unit apart.
        // A name or an expression stays as typed, without a unit after it.
        const bool expression = IsNameOrExpression(text);
        AString shown = text;
        AString number, scaled;
        if (expression)
            shown = text.Trimmed();
        else if (ReadScaleLetterInSI(text, units, number, scaled))
            shown = number + scaled;  // a scale letter is read in SI units
        else if (parsed.GetExplicitUnits() == Units::kNoUnit && !IsBlankUnit(unitText))
            shown += unitText;
        // Exists just for the redraw; SetRow keeps no pointer to it.
        const ValueProp redraw(m_grid.GetCellText(row, kNameColumn), shown, units);
        SetRow(m_grid, row, &redraw, entry);
        // SetRow has deleted the row's old value, so it is fetched again before the range check
        // uses it.
        value = GetRowValue(row);
        // A name or an expression is not one plain number, so the range and number checks below
        // would not fit it.
        if (expression) return true;
    }
    bool valid = true;
    // Runs for the other kinds of record too, not only for numbers. The checks from here on do not
    // stop at the first failure, so one row can show more than one message.
    if (!value->IsAllowed(text)) {
        ShowRowMessage(AString::Format(LoadStringById(IDS_INVALID_RANGE).c_str(), name, entry->GetRange()));
        valid = false;
    }
    if (integer && !IsDecimalInteger(text)) {
        ShowRowMessage(AString::Format(LoadStringById(IDS_NOT_INTEGER).c_str(), name));
        valid = false;
    }
    if (real && !IsPlainNumber(text)) {
        ShowRowMessage(AString::Format(LoadStringById(IDS_REQUIRES_VALUE).c_str(), name));
        valid = false;
    }
    return valid;
}

bool CBaseDescPropPage::CheckAllRows()
{
    // Goes on after a bad row, so the rest are also checked and redrawn.
    bool all = true;
    for (int row = 0; row < m_grid.GetRowCount(); ++row)
        if (!CheckRow(row)) all = false;
    return all;
}

// Makes the property list match the grid: changes the properties it has, adds those that now
// differ from their default, and removes those without a kept row. Pages of properties and
// diagrams, and pages without a list or a filled grid, are left alone.
void CBaseDescPropPage::ReadGrid()
{
    if (m_pageKind == kPropertiesPage || m_pageKind == kDiagramPage || !m_list || !m_filled) return;
    std::vector<AString> kept;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        const AString name = m_grid.GetCellText(row, kNameColumn);
        AString text = m_grid.GetCellText(row, kValueColumn);
        AString unit = m_grid.GetCellText(row, kUnitColumn);
        if (unit == kBlankUnit) unit.clear();
        const SourceParamValue* value = GetRowValue(row);
        const SourceParamEntry* entry = value ? value->GetEntry() : nullptr;
        const int kind = KindOf(entry);
        if ((IsReferenceKind(kind) || kind == static_cast<int>(SourceParamKind::FileName)) && text == kNone)
            text.clear();
        // An empty row is not counted as kept, so a property of that name is removed at the end.
        if (text.IsEmpty()) continue;

        // A name is kept as typed, never with a unit after it (the row was checked already).
        const bool expression =
            (!entry || kind == static_cast<int>(SourceParamKind::Real) || kind == static_cast<int>(SourceParamKind::Integer)) &&
            IsNameOrExpression(text);
        Property* existing = m_list->Find(name);
        // A row that still shows its default adds nothing, unless the parameter is required. A
        // property already in the list is written even when its text is back at the default. The
        // test for no record comes before the use of `value`, which is null for such a row.
        const bool write = expression || !entry || !value->Equals(text + unit) || entry->IsRequired || existing;
        if (!write) continue;
        const AString full = expression ? text : text + unit;
        if (existing) {
            // Changes the property in place, so its type and flags stay.
            existing->SetText(full);
        } else {
            std::unique_ptr<Property> added;
            const int unitCode = unit.IsEmpty() ? static_cast<int>(Units::kNoUnit) : Units::GetFullUnitType(unit, Units::kAnyUnit);
            if (kind == static_cast<int>(SourceParamKind::Choice))
                added = std::make_unique<TextProp>(name, text);  // the chosen word of the record's list
            else if (expression || (!unit.IsEmpty() && unitCode != Units::kInvalidUnits))
                added = std::make_unique<ValueProp>(name, full, unit.IsEmpty() ? static_cast<int>(Units::kNoUnit) : unitCode);
            else
                added = std::make_unique<TextProp>(name, text);
            added->SetPropFlag(2);
            m_list->Add(std::move(added));
        }
        kept.push_back(name);
    }
    // Names are gathered first, because removing from the list while walking over it would upset
    // the loop. Properties that had no row in the grid, since the model does not know them, go as
    // well.
    std::vector<AString> gone;
    for (const auto& p : *m_list) {
        bool keep = false;
        for (const AString& k : kept) keep = keep || k.CompareNoCase(p->PropertyName()) == 0;
        if (!keep) gone.push_back(p->PropertyName());
    }
    for (const AString& g : gone) m_list->Remove(g);
}

void CBaseDescPropPage::OnEditButton(int /*row*/) { MessageBox(AString(L"Not yet implemented")); }

void CBaseDescPropPage::OnGridEvent(int event, int row, int column)
{
    if (event == CBrevixGrid::kCellEditedEvent)
        OnCellChanged(row, column);
    else if (event == CBrevixGrid::kCellActionEvent)
        OnCellButton(row, column);
}

bool CBaseDescPropPage::OnCellChanged(int row, int column)
{
    // A new unit is not checked at this point; CheckAllRows and ReadGrid read the unit cell when
    // they run.
    if (column == kValueColumn) return CheckRow(row);
    return true;
}

bool CBaseDescPropPage::OnCellButton(int row, int column)
{
    if (column != kButtonColumn) return true;
    // A row without a record has no kind, so there is nothing its button could open.
    const SourceParamEntry* entry = GetRowEntry(row);
    if (!entry) return false;
    if (entry->Kind == SourceParamKind::FileName) {
        CFileDialog dialog(TRUE, AString(), AString(), 0, AString(), this);
        // The path goes into the cell alone; it reaches the property list with the next ReadGrid.
        // A cancelled dialog leaves the cell as it was.
        if (dialog.DoModal() == IDOK) m_grid.SetCellText(row, kValueColumn, dialog.GetPathName());
        return false;
    }
    OnEditButton(row);
    return false;
}
