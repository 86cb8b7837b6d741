/*
 * Walks a circuit instance and its sub-circuits, groups the components it finds by definition name
 * and shows one grid row for each group, with the columns the format dialog leaves in. The groups
 * are gathered on the first fill and kept in m_groups, so a change of format only rebuilds the
 * grid from them. Copy, print and save don't go back to the circuit: they make their text from the
 * grid's cells, so the grid must be filled first and a ticked row stays out of the output. The
 * format dialog's settings decide the columns both when the grid is filled and when text is made.
 */
#include "ui/elements/BillOfMaterialsDlg.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/TokenFileStream.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/PrintDialog.h"
#include "platform/mfc/Clipboard.h"

#include <algorithm>
#include <map>

namespace {

// The order of the pairs matters: OnSave picks text and extension by the 1-based position of the
// chosen pair, so a pair moved or added here has to be matched in its switch.
const wchar_t* const kSaveFilter =
    L"Bill of Materials (*.bom)|*.bom|Text File (*.txt)|*.txt|Spreadsheet File (*.csv)|*.csv||";

// The sub-circuit instance a component of the instance's schematic places, or null.
CCSCircuitItem* SubInstanceOf(CCSCircuitItem* instance, const IComponent* component)
{
    std::vector<IDesignInstance*> subs;
    instance->GetSubDesignInstances(subs);
    // The match is by instance name without regard to case, and the first one wins; instances that
    // are not CCSCircuitItem objects are passed over.
    for (IDesignInstance* sub : subs)
        if (auto* item = dynamic_cast<CCSCircuitItem*>(sub))
            if (item->GetInstanceName().CompareNoCase(component->GetInstanceName()) == 0) return item;
    return nullptr;
}

// The reference designator of a component in a circuit instance: its name there.
AString ReferenceDesignator(const IComponent* component, const CCSCircuitItem*)
{
    return component->GetInstanceName();
}

// The cell of a property column: its distinct values, counted when repeated.
AString PropertyCell(const std::vector<BomOccurrence>& occurrences, const AString& field, const AString& delimiter)
{
    // A component without the property adds nothing, so one value alone in the cell doesn't mean
    // that the whole group has it. With the values 10k, 10k, 22k and a comma as delimiter the cell
    // reads "10k (x 2),22k"; if all three were 10k it would read just "10k", with no count.
    std::map<AString, int, BomNoCaseLess> counts;
    for (const BomOccurrence& o : occurrences) {
        const Property* p = o.component ? o.component->GetProps().Find(field) : nullptr;
        if (p && p->GetKind() != Property::kButton) ++counts[p->GetText()];
    }
    if (counts.empty()) return AString();
    if (counts.size() == 1) return counts.begin()->first;
    AString cell;
    for (const auto& [value, count] : counts) {
        if (!cell.empty()) cell += delimiter;
        cell += count == 1 ? value : AString::Format(L"%s (x %d)", value, count);
    }
    return cell;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBillOfMaterialsDlg, CDialog)
ON_BN_CLICKED(CBillOfMaterialsDlg::IDC_FORMAT, OnFormat)
ON_BN_CLICKED(CBillOfMaterialsDlg::IDC_COPY, OnCopy)
ON_BN_CLICKED(CBillOfMaterialsDlg::IDC_PRINT, OnPrint)
ON_BN_CLICKED(CBillOfMaterialsDlg::IDC_SAVE, OnSave)
END_MESSAGE_MAP()

CBillOfMaterialsDlg::CBillOfMaterialsDlg(CCSCircuitItem* instance, CWnd* parent, IDesktop* desktop)
    : CDialog(IDD, parent), m_instance(instance), m_format(std::make_unique<CBillOfMaterialsFormatDlg>(this, desktop))
{
}

CBillOfMaterialsDlg::~CBillOfMaterialsDlg() = default;

void CBillOfMaterialsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
}

BOOL CBillOfMaterialsDlg::OnInitDialog()
{
    // The base class runs the data exchange that binds m_grid to its control, so this has to come
    // before FillGrid.
    CDialog::OnInitDialog();
    FillGrid();
    // The control's own text is the format string for the instance name, so it is read before it
    // is replaced; a second pass would find no placeholder left.
    const AString caption = GetDlgItemText(IDC_CIRCUIT);
    SetDlgItemText(IDC_CIRCUIT, AString::Format(caption.c_str(), m_instance ? m_instance->GetInstanceName() : AString()));
    return TRUE;
}

void CBillOfMaterialsDlg::CollectComponents(CCSCircuitItem* instance, BomGroups& groups)
{
    CCSCircuit* design = instance ? instance->GetCircuit() : nullptr;
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    if (!circuit) return;
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i) {
        IComponent* component = circuit->GetComponent(i);
        if (!component) continue;
        // A component that places a sub-circuit is not listed itself; the components inside it
        // are, once for each placement.
        if (CCSCircuitItem* sub = SubInstanceOf(instance, component)) {
            // A design placed in itself would never end.
            if (sub != instance && sub->GetCircuit() != design) CollectComponents(sub, groups);
            continue;
        }
        const IComponentDef* def = component->GetDefinition();
        // Components without a definition share the group with the empty key. The occurrence keeps
        // plain pointers, so the groups are good only as long as the circuit's components and
        // instances exist.
        groups[def ? def->GetDefName() : AString()].push_back(BomOccurrence{component, instance});
    }
}

AString CBillOfMaterialsDlg::JoinNames(const std::set<AString, BomNoCaseLess>& names, const AString& delimiter)
{
    AString text;
    for (const AString& name : names) {
        if (!text.empty()) text += delimiter;
        text += name;
    }
    return text;
}

void CBillOfMaterialsDlg::FillGrid()
{
    // Empty groups mean that nothing was collected yet. The property fields are handed to the
    // format dialog here because the column loop below asks it for its fields.
    if (m_groups.empty()) {
        CollectComponents(m_instance, m_groups);
        m_format->AddPropertyFields(m_groups);
    }
    m_grid.DeleteAllRows();
    m_grid.SetColumns({});
    m_grid.AddColumn(AString(L"Exclude"), 60);
    std::vector<AString> shown;
    for (size_t f = 0; f < m_format->GetFieldCount(); ++f) {
        const AString& name = m_format->GetFieldName(f);
        const BomFieldSettings* s = m_format->FindFieldSettings(name);
        // A field without settings gets no column, just like an excluded one. The names in shown
        // follow the order of the columns, which lets the row loop count columns upwards from 1,
        // after the Exclude column.
        if (!s || s->excluded) continue;
        m_grid.SetColumnLocked(m_grid.AddColumn(name, 80), true);
        shown.push_back(name);
    }
    const AString delimiter = m_format->GetRefdesDelimiter();
    for (const auto& [key, occurrences] : m_groups) {
        const int row = m_grid.AddRow();
        // Each fill starts with every row included, so ticks set before a format change are not
        // carried over.
        SetBomCellCheck(m_grid, row, kExcludeColumn, false);
        int column = 1;
        for (const AString& field : shown) {
            AString cell;
            if (field == L"CompName") {
                cell = key;
            } else if (field == L"Description") {
                // A group comes into being only together with its first occurrence, so front() has
                // an element; that component's description stands for the whole group.
                const IComponentDef* def = occurrences.front().component->GetDefinition();
                cell = def ? def->GetDescription() : AString();
            } else if (field == L"Quantity") {
                // Counts placements, while Refdes below merges equal names: R1 in a sub-circuit
                // placed twice gives a quantity of 2 and a single R1.
                cell = AString::Format(L"%u", static_cast<unsigned>(occurrences.size()));
            } else if (field == L"Refdes") {
                std::set<AString, BomNoCaseLess> names;
                for (const BomOccurrence& o : occurrences) names.insert(ReferenceDesignator(o.component, o.instance));
                cell = JoinNames(names, delimiter);
            } else {
                cell = PropertyCell(occurrences, field, delimiter);
            }
            m_grid.SetCellText(row, column++, cell);
        }
    }
}

// Runs over the rows that aren't ticked and hands each shown cell to emit, which appends it to the
// text; first is true for a row's first emitted cell only. Settings are found by column title, so
// the titles must remain the field names.
template <class Emit>
AString CBillOfMaterialsDlg::MakeText(Emit emit) const
{
    AString text;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        if (IsBomCellTicked(m_grid, row, kExcludeColumn)) continue;
        bool first = true;
        for (int column = kExcludeColumn + 1; column < m_grid.GetColumnCount(); ++column) {
            const BomFieldSettings* s = m_format->FindFieldSettings(m_grid.GetColumnTitle(column));
            if (!s || s->excluded) continue;
            // A negative length counts as 0, which gives an empty field and keeps the padding
            // arithmetic in the emitters from going below zero.
            emit(text, m_grid.GetCellText(row, column), std::max(s->length, 0), first);
            first = false;
        }
        text += L"\r\n";
    }
    return text;
}

AString CBillOfMaterialsDlg::MakeFixedWidthText() const
{
    // Each cell is cut or padded to exactly its field's length, with no gap added between columns:
    // at length 6, "Resistor" becomes "Resist" and "R1" gets four spaces.
    return MakeText([](AString& text, const AString& cell, int length, bool) {
        AString field = cell.Left(length);
        field.append(static_cast<size_t>(length - field.GetLength()), L' ');
        text += field;
    });
}

AString CBillOfMaterialsDlg::MakeDelimitedText() const
{
    const AString delimiter = m_format->GetSpreadsheetDelimiter();
    const bool separated = !delimiter.empty();
    // Only the first character of the delimiter setting separates fields; with an empty setting
    // the fields run together.
    const wchar_t separator = separated ? delimiter[0] : L'\0';
    return MakeText([separated, separator](AString& text, const AString& cell, int length, bool first) {
        AString field = cell.Left(length);
        if (separated) {
            // A separator inside a cell would split it into two columns, so with a comma "R1,R2"
            // is written as "R1_R2". The exchange is one character for one, so the cut length
            // still holds.
            field.Replace(separator, L'_');
            if (!first) text += separator;
        }
        text += field;
    });
}

void CBillOfMaterialsDlg::OnFormat()
{
    if (m_format->DoModal() == IDOK) FillGrid();
}

void CBillOfMaterialsDlg::OnCopy()
{
    if (!OpenClipboard(this)) return;
    // Emptying drops the old contents and makes this window the clipboard's owner, which must
    // happen before data is set. Every way out after a successful open has to close the clipboard,
    // or other programs stay locked out.
    if (!EmptyClipboard()) {
        CloseClipboard();
        return;
    }
    const AString text = m_format->m_spreadsheetFormat ? MakeDelimitedText() : MakeFixedWidthText();
    const std::string narrow = text.UTF8();
    // The extra character is the terminating zero, by which readers of CF_TEXT find the end of the
    // text.
    SetClipboardData(CF_TEXT, std::string(narrow.c_str(), narrow.size() + 1));
    CloseClipboard();
}

void CBillOfMaterialsDlg::OnPrint()
{
    CPrintDialog dialog(FALSE, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE, this);
    if (dialog.DoModal() != IDOK) return;
    CPrinterDC* dc = dialog.GetPrinterDC();
    if (!dc) return;
    DOCINFO info;
    info.lpszDocName = L"Bill of Materials";
    // A result of zero or less means that the print job did not start, so no page may be opened.
    if (dc->StartDoc(&info) <= 0) return;
    dc->StartPage();
    // One page: what does not fit the rectangle is not printed.
    dc->DrawText(MakeFixedWidthText(), CRect(0, 0, 10000, 10000), DT_LEFT | DT_TOP | DT_NOCLIP);
    dc->EndPage();
    dc->EndDoc();
}

void CBillOfMaterialsDlg::OnSave()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    // With a default extension the dialog adds the chosen type's extension itself, so that
    // its replace question names the file that is written.
    CFileDialog dialog(FALSE, AString(L"bom"), design ? design->GetName() : AString(),
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, AString(kSaveFilter), this);
    if (dialog.DoModal() != IDOK) return;
    AString text;
    AString extension;
    switch (dialog.GetFileTypeIndex()) {
    case 2:
        text = MakeFixedWidthText();
        extension = L"txt";
        break;
    case 3:
        text = MakeDelimitedText();
        extension = L"csv";
        break;
    // The first type follows the format dialog's spreadsheet setting, whereas the two above fix
    // the layout by file type.
    default:
        text = m_format->m_spreadsheetFormat ? MakeDelimitedText() : MakeFixedWidthText();
        extension = L"bom";
        break;
    }
    AString path = dialog.GetPathName();
    // A dot anywhere in the file name counts as an extension: "board.v2" stays as it is, while
    // "parts" saved as the third type becomes "parts.csv".
    if (LongFileName(path).GetFileName().find(L'.') == AString::npos) {
        // The dialog kept a name without extension (a file of that name exists): the file
        // written is another one, asked about again when it exists.
        path += AString(L".") + extension;
        if (LongFileName(path).Exists() &&
            MessageBox(path + AString(L" already exists.\nDo you want to replace it?"), AString(L"Save As"),
                       MB_YESNO) != IDYES)
            return;
    }
    // A file the command reads or a project keeps is never written over.
    if (const std::string refusal = outputfiles::Refusal(LongFileName(path).NativePath()); !refusal.empty()) {
        NotSaved(AString::FromUTF8(refusal));
        return;
    }
    // The whole text goes to a new file that replaces the old one (a link at the name
    // included) only once it is written; a failure says why and leaves nothing behind.
    io::CToken_ostream stream(LongFileName(path), io::CToken_ostream::kWriteText | io::CToken_ostream::kReplaceLink);
    stream.Format(false);
    stream << text;
    // Close is the one place where the outcome is checked, so a failure to open or write has to be
    // reported from here.
    if (!stream.Close()) NotSaved(AString::FromUTF8(stream.GetError()));
}

void CBillOfMaterialsDlg::NotSaved(const AString& why)
{
    const AString text = AString(L"The bill of materials was not saved: ") + why;
    MessageBox(text, AString(L"Bill of Materials"), MB_ICONERROR);
    // A save that did not take place is an error of the command that asked for it.
    if (MessageWindow* messages = GetDesktopMessageHandler()) {
        BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
        message.SetMessageText(text);
        message.AddArgument(text);
        messages->Post(message);
    }
}
