/*
 * Loads a port's name, number, termination, noise settings and sources into a dialog and writes
 * them back on OK. Handlers keep the working state in m_termination, m_noise, m_noiseList and the
 * source pairs, and the enabling methods derive from it which controls can be used. OnOK checks
 * the entries before it writes, then goes through the port's settings in a fixed order and ends
 * with a netlist template composed from the ticked source rows. One-port data is different:
 * creating or editing it changes the design at once, and OnCancel has no step that takes this
 * back.
 */
#include "ui/elements/PortDlg.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/ComponentNames.h"
#include "module/PortReferenceDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NportDataBlock.h"
#include "netlist/OrvelSimSource.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/mfc/DialogEdits.h"
#include "setups/SetupMessageBox.h"
#include "ui/elements/SourcePointListDlgs.h"
#include "ui/setup/AddEditSweepDlg.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

const wchar_t* const kGround = L"Ground";
// 16.85 degrees Celsius is 290 K, the usual reference temperature for noise. It is shown when the
// port stores no temperature.
const wchar_t* const kDefaultTemperature = L"16.85cel";
const wchar_t* const kTemperatureName = L"Temperature";
// This text and the next must match entries of the kind combo, since the choice is both set and
// read by looking them up there.
const wchar_t* const kImpedance = L"Impedance";
const wchar_t* const kAdmittance = L"Admittance";

// A value text as the termination edits show it: a plain number in ohms or siemens without
// its unit, anything else as it is stored.
AString TerminationText(const Value& value)
{
    const int unit = value.GetExplicitUnits();
    // Up to 15 significant digits without trailing zeros: a value stored as 50 with the ohm unit
    // shows as "50".
    if (value.GetNumber() && (unit == Units::kOhm || unit == Units::kSiemens))
        return AString::Format(L"%.15g", value.GetValue());
    // Any other unit stays with its number: "20mS" is not 20 siemens.
    MustWriteUnitsScope units(true);
    return value.GetValueText();
}

// The text the port stores of a value parsed from an entry.
AString StoredText(const Value& value)
{
    return value.GetValueText();
}

}  // namespace

// Source pairs ---------------------------------------------------------------------------

CIPortDlg::SourcePair::~SourcePair()
{
    // The flag, not the pointer, tells who owns the edited source. OnOK clears it when it hands
    // the source to the port, so that the source is not deleted a second time here.
    if (ownsEdited) delete edited;
}

// Construction -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIPortDlg, CDialog)
ON_BN_CLICKED(CIPortDlg::IDC_SIMPLE, OnSimple)
ON_BN_CLICKED(CIPortDlg::IDC_ONE_PORT, OnOnePort)
ON_BN_CLICKED(CIPortDlg::IDC_NOISE, OnNoise)
ON_BN_CLICKED(CIPortDlg::IDC_NOISE_DATA_BUTTON, OnNoiseData)
ON_BN_CLICKED(CIPortDlg::IDC_ADD_SOURCE, OnAddSource)
ON_BN_CLICKED(CIPortDlg::IDC_EDIT_SOURCE, OnEditSource)
ON_BN_CLICKED(CIPortDlg::IDC_DELETE_SOURCE, OnDeleteSource)
ON_BN_CLICKED(CIPortDlg::IDC_CREATE_DATA, OnCreateData)
ON_BN_CLICKED(CIPortDlg::IDC_EDIT_DATA, OnEditData)
END_MESSAGE_MAP()

CIPortDlg::CIPortDlg(COrvelSimPort* port, CWnd* parent) : CDialog(IDD, parent), m_port(port)
{
    // The handlers are set before the controls have windows, so a change made while the dialog
    // opens already reaches them.
    m_number.onChange = [this] { OnNumberChanged(); };
    m_sourceType.onSelChange = [this] { OnSourceTypeChanged(); };
    m_onePort.onSelChange = [this] { ApplyEditDataEnabling(); };
    m_spin.onArrowClick = [this](bool) { OnSpinArrow(); };
}

// OK and Cancel have emptied the pairs by now; this call serves a dialog that ends in another way.
// Calling FreePairs on an emptied list does nothing more.
CIPortDlg::~CIPortDlg() { FreePairs(); }

CCSCircuit* CIPortDlg::GetDesign() const { return m_port ? m_port->GetDesign() : nullptr; }

void CIPortDlg::ShowMessage(unsigned id, UINT type) { ShowSetupMessage(this, id, type); }

void CIPortDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SOURCES, m_sources);
    DDX_Control(dx, IDC_SPIN, m_spin);
    DDX_Control(dx, IDC_NUMBER, m_number);
    DDX_Control(dx, IDC_SOURCE_TYPE, m_sourceType);
    DDX_Control(dx, IDC_KIND, m_kind);
    DDX_Control(dx, IDC_ONE_PORT_DATA, m_onePort);
    DDX_Control(dx, IDC_REF_NODE, m_refNode);
    DDX_Control(dx, IDC_TEMPERATURE, m_temperature);
    DDX_Control(dx, IDC_TEMPERATURE_UNIT, m_temperatureUnit);
    if (dx->m_bSaveAndValidate) {
        // A value of 1 means that one-port data or another port's reference terminates the port, 0
        // that the two typed parts do. The handlers, ShowTermination and OnOK all go by these two
        // values.
        m_termination = IsDlgButtonChecked(IDC_ONE_PORT) == BST_CHECKED ? 1 : 0;
        m_noise = IsDlgButtonChecked(IDC_NOISE) == BST_CHECKED ? 1 : 0;
        m_symbol = GetCheckedRadioButton(IDC_INTERCONNECT, IDC_MICROWAVE_PORT) == IDC_MICROWAVE_PORT ? 1 : 0;
    } else {
        // CheckRadioButton clears the buttons whose ids lie between the first two arguments, so
        // the ids of each group must stay together, with the first one lowest.
        CheckRadioButton(IDC_ONE_PORT, IDC_SIMPLE, m_termination == 1 ? IDC_ONE_PORT : IDC_SIMPLE);
        CheckDlgButton(IDC_NOISE, m_noise ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(IDC_INTERCONNECT, IDC_MICROWAVE_PORT, m_symbol ? IDC_MICROWAVE_PORT : IDC_INTERCONNECT);
    }
}

// Opening ---------------------------------------------------------------------------------

BOOL CIPortDlg::OnInitDialog()
{
    CDialog::OnInitDialog();  // binds the controls
    m_number.ModifyStyle(0, ES_NUMBER);
    m_sources.SetColumnLocked(kNameColumn, true);
    m_sources.SetColumnLocked(kTypeColumn, true);
    m_sources.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });

    FillReferenceNodes();
    m_kind.SetCurSel(m_kind.FindStringExact(AString(kImpedance)));
    FillOnePortChoices();

    // The temperature edit gets only a bare pointer to the validator. It is therefore a member,
    // and it must exist before SetRange is called.
    m_validation = std::make_unique<CValueValidation>(DesignValueScope(GetDesign(), m_scope));
    m_validation->m_bVariablesAllowed = false;
    m_temperature.AttachUnitCombo(&m_temperatureUnit, Units::kTemperature, false);
    m_temperature.SetRange(m_validation.get(), AString(kTemperatureName), -1e30, 1e30, false, false, false,
                           Units::kAnyUnit);

    if (m_port) {
        // The name the port goes by in the netlist, once it has one of its own.
        const Property* netlistName = m_port->FindProperty(AString(L"InterfacePort"));
        SetDlgItemText(IDC_NAME, netlistName ? netlistName->GetText() : m_port->GetName());
        int number = m_port->GetPortNumber();
        // The spin control starts at 1, so a smaller number becomes 1. The port gets this at once,
        // without waiting for OK.
        if (number < 1) {
            number = 1;
            m_port->SetPortNumber(number, nullptr);
        }
        // The range is set before the position, because a spin control keeps its position within
        // the range in force.
        m_spin.SetRange(1, 100);
        m_spin.SetPos(number);
        m_number.SetWindowText(AString::Format(L"%d", number));
        ShowTermination();
        ShowSources();
        m_symbol = m_port->GetPortSymbolFlag() != 0 ? 1 : 0;
        m_noise = m_port->IsNoiseEnabled() ? 1 : 0;
        // The dialog works on its own list. OnNoiseData changes that list, and the port gets the
        // rows back in OnOK.
        m_port->CopyNoiseDataTo(m_noiseList);
        const AString temperature = m_port->GetNoiseTemperatureText();
        m_temperature.SetValueText(temperature.IsEmpty() ? AString(kDefaultTemperature) : temperature);
    }
    // The exchange in the base OnInitDialog ran before the port was read. This second one carries
    // the loaded m_termination, m_symbol and m_noise to the buttons, so it has to follow the block
    // above.
    UpdateData(FALSE);
    ApplyTerminationEnabling();
    ApplyNoiseEnabling();
    ApplySourceButtonsEnabling();
    ShowNoiseData();
    return TRUE;
}

void CIPortDlg::FillReferenceNodes()
{
    m_refNode.ResetContent();
    // Ground goes in first. OnOK and TakenNameOrNumber treat entry 0 like no selection: neither
    // gives a net name.
    m_refNode.AddString(AString(kGround));
    CCSCircuit* design = GetDesign();
    if (const ICircuit* circuit = design ? design->GetICircuit() : nullptr)
        for (const AString& net : circuit->GetNetNames())
            if (!net.IsEmpty() && net != AString(L"0") && m_refNode.FindStringExact(net) == CB_ERR) m_refNode.AddString(net);
    // A reference node that is not among the nets, or a dialog without a port, selects entry 0.
    const int at = m_port ? m_refNode.FindStringExact(m_port->GetRefNodeDisplay()) : CB_ERR;
    m_refNode.SetCurSel(at == CB_ERR ? 0 : at);
}

// The list mixes two kinds of entries: port references, which carry no item data, and one-port
// data sets, which carry a pointer to their data object. OnOK, OnEditData and
// ApplyEditDataEnabling tell them apart by that pointer alone. The list does not own the object.
void CIPortDlg::FillOnePortChoices()
{
    m_onePort.ResetContent();
    CCSCircuit* design = GetDesign();
    if (!design) return;
    std::vector<AString> references;
    PortRenormalization::CollectNportPortReferences(design->GetICircuit(), references);
    for (const AString& reference : references) m_onePort.AddString(reference);
    if (CCSDataBlockMgr* blocks = design->GetDataBlockMgr()) {
        for (CDataBlock* block : blocks->GetDataBlocks()) {
            auto* nport = dynamic_cast<CNportDataBlock*>(block);
            CNportDataObject* object = nport ? nport->GetDataObject() : nullptr;
            if (!object || object->GetNumberOfPorts() != 1) continue;
            const int at = m_onePort.AddString(object->GetName());
            m_onePort.SetItemDataPtr(at, object);
        }
    }
    if (m_onePort.GetCount() == 0) return;
    std::vector<AString> own;
    if (m_port) PortRenormalization::CollectNportPortReferencesForPort(m_port, own);
    // The port's own reference by its whole name, else the first entry it begins.
    int at = own.empty() ? CB_ERR : m_onePort.FindStringExact(own.front());
    // FindString takes the first entry that begins with the text, so "P1" would also pick "P10".
    // That is why the exact search comes first.
    if (at == CB_ERR && !own.empty()) at = m_onePort.FindString(-1, own.front());
    m_onePort.SetCurSel(at == CB_ERR ? 0 : at);
}

void CIPortDlg::ShowTermination()
{
    Value first(CCSPort::kImpedanceTextUnits), second(CCSPort::kImpedanceTextUnits);
    // A part the port does not store is 0, as the netlist takes it; one that does not read
    // as a value is shown as stored.
    const auto show = [this](int id, const wchar_t* name, const Value& value) {
        const Property* stored = m_port->FindProperty(AString(name));
        SetDlgItemText(id, !stored ? AString(L"0") : value.IsValid() ? TerminationText(value) : stored->GetText());
    };
    // Admittance is asked for first. OnOK stores the matching impedance beside an admittance, so
    // with the tests the other way round such a port would open as an impedance.
    if (m_port->GetAdmittanceValues(first, second)) {
        m_kind.SetCurSel(m_kind.FindStringExact(AString(kAdmittance)));
        show(IDC_RE, L"ry", first);
        show(IDC_IM, L"iy", second);
    } else if (m_port->GetImpedanceValues(first, second)) {
        m_kind.SetCurSel(m_kind.FindStringExact(AString(kImpedance)));
        show(IDC_RE, L"rz", first);
        show(IDC_IM, L"iz", second);
    } else {
        // A port that gives neither form opens with 50 + j0 ohms.
        SetDlgItemText(IDC_RE, AString(L"50"));
        SetDlgItemText(IDC_IM, AString(L"0"));
    }
    m_termination = 0;
    AString reference = m_port->GetTerm();
    if (reference.IsEmpty()) reference = m_port->GetRefImpedanceText();
    // Up to here the port counts as simply terminated. Any text in the term or in the reference
    // impedance makes it a one-port termination.
    if (reference.IsEmpty()) return;
    m_termination = 1;
    const std::vector<AString> pieces = reference.Split(AString(L"\")"));
    if (pieces.size() > 1) reference = pieces.front() + AString(L")");
    int at = m_onePort.FindStringExact(reference);
    // A port reference keeps its "term" in the form the netlist needs (the reference and
    // the design's name in quotes): its own "RefImpedance" text names the entry.
    if (at == CB_ERR && !m_port->GetRefImpedanceText().IsEmpty())
        at = m_onePort.FindStringExact(m_port->GetRefImpedanceText());
    // Without a match the entry chosen by FillOnePortChoices stays selected, so that method has to
    // run before this one.
    if (at != CB_ERR) m_onePort.SetCurSel(at);
}

void CIPortDlg::ShowSources()
{
    CCSCircuit* design = GetDesign();
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    if (!sources) return;
    const int count = m_port->GetSourceCount();
    for (int i = 1; i <= count; ++i) {
        const auto it = sources->FindSource(m_port->GetSourceName(i));
        // A missing source gets no row and the later ones move up. If source 2 of 3 is missing,
        // source 3 lands in the second row; OnOK then stores it as reference 2 and removes
        // reference 3.
        if (it == sources->GetSources().end()) continue;  // OK drops the reference
        auto pair = std::make_unique<SourcePair>();
        pair->committed = *it;
        AppendRow(std::move(pair), false, false);
    }
    m_sourceType.SetCurSel(m_counts[kCurrent] > 0 ? kCurrent : kPower);
}

// Enabling -------------------------------------------------------------------------------------

void CIPortDlg::ApplyTerminationEnabling()
{
    // The two groups exclude each other. The state comes from m_termination and not from the
    // buttons, so a handler must set the member before it calls this.
    const BOOL simple = m_termination == 0 ? TRUE : FALSE;
    for (int id : {IDC_RE, IDC_IM, IDC_RE_LABEL, IDC_IM_LABEL, IDC_KIND})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(simple);
    for (int id : {IDC_ONE_PORT_DATA, IDC_CREATE_DATA})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!simple);
    // The edit button also depends on the selected entry, so it has its own rule.
    ApplyEditDataEnabling();
}

void CIPortDlg::ApplyEditDataEnabling()
{
    const int at = m_onePort.GetCurSel();
    // Only a data set can be edited here. A port reference has a null item pointer, which leaves
    // the button disabled.
    const bool object = m_termination == 1 && at != CB_ERR && m_onePort.GetItemDataPtr(at) != nullptr;
    if (CWnd* w = GetDlgItem(IDC_EDIT_DATA)) w->EnableWindow(object ? TRUE : FALSE);
}

void CIPortDlg::ApplyNoiseEnabling()
{
    const BOOL on = m_noise ? TRUE : FALSE;
    for (int id : {IDC_TEMPERATURE_LABEL, IDC_NOISE_DATA_BUTTON, IDC_NOISE_DATA_LABEL, IDC_TEMPERATURE_UNIT})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    m_temperature.EnableWindow(on);
    // The noise data field stays disabled even with noise on, because it only displays; the rows
    // are changed through the button beside it.
    if (CWnd* w = GetDlgItem(IDC_NOISE_DATA)) w->EnableWindow(FALSE);
}

void CIPortDlg::ApplySourceButtonsEnabling()
{
    for (int id : {IDC_SOURCES_LABEL, IDC_SOURCE_TYPE, IDC_SOURCE_TYPE_LABEL, IDC_SOURCES, IDC_ADD_SOURCE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
    // Edit and Delete work on one source, so they are disabled when no row or more than one is
    // selected.
    const BOOL one = m_sources.GetSelectedRows().size() == 1 ? TRUE : FALSE;
    for (int id : {IDC_EDIT_SOURCE, IDC_DELETE_SOURCE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(one);
}

void CIPortDlg::OnSimple()
{
    CheckRadioButton(IDC_ONE_PORT, IDC_SIMPLE, IDC_SIMPLE);
    m_termination = 0;
    ApplyTerminationEnabling();
}

void CIPortDlg::OnOnePort()
{
    CheckRadioButton(IDC_ONE_PORT, IDC_SIMPLE, IDC_ONE_PORT);
    m_termination = 1;
    ApplyTerminationEnabling();
}

// Noise ---------------------------------------------------------------------------------------

void CIPortDlg::OnNoise()
{
    m_noise = IsDlgButtonChecked(IDC_NOISE) == BST_CHECKED ? 1 : 0;
    ApplyNoiseEnabling();
}

void CIPortDlg::ShowNoiseData()
{
    const bool has = !m_noiseList.Empty();
    // Only the first noise row is shown, however many there are. An empty list blanks the field
    // and turns the button text to "Add".
    SetDlgItemText(IDC_NOISE_DATA, has ? m_noiseList.At(0)->GetText() : AString());
    SetDlgItemText(IDC_NOISE_DATA_BUTTON, AString(has ? L"Edit" : L"Add"));
}

void CIPortDlg::OnNoiseData()
{
    CSourceNoiseDlg dialog(&m_noiseList, GetDesign(), this);
    if (dialog.DoModal() == IDCANCEL) return;
    // The list is emptied before the result is copied in, so the rows from the dialog replace the
    // old ones and are not added to them.
    m_noiseList.Clear();
    dialog.GetResultList().GetAllProps(m_noiseList);
    ShowNoiseData();
}

// Builds the noise part of the netlist template, empty when noise is off. The on/off state comes
// from the dialog but the noise data from the port, so OnOK must copy m_noiseList to the port
// before it calls this.
AString CIPortDlg::NoiseText() const
{
    if (!m_noise) return AString();
    AString text(L"noise=@noise noisetemp=@noisetemp ");
    if (m_port && m_port->HasNoiseData()) text += COrvelSimPort::GetNoiseDataKey();
    return text;
}

// Port number -------------------------------------------------------------------------------

void CIPortDlg::OnNumberChanged()
{
    // Setting the text below can raise the same notice again; the flag makes such a nested call
    // return at once.
    if (m_inNumberChange) return;
    m_inNumberChange = true;
    const AString text = m_number.GetWindowText();
    int number = 0;
    // An empty field is left empty, so that the user can clear it and type a new number; only the
    // spin control goes to 1. A text of "0", or one that does not read as a decimal number, is
    // replaced by "1".
    if (text.IsEmpty()) {
        m_spin.SetPos(1);
    } else if (text.IsNumber(number, 10) && number != 0) {
        m_spin.SetPos(number);
    } else {
        m_number.SetWindowText(AString(L"1"));
        m_spin.SetPos(1);
    }
    m_inNumberChange = false;
}

void CIPortDlg::OnSpinArrow() { m_number.SetWindowText(AString::Format(L"%d", m_spin.GetPos())); }

// One-port data -----------------------------------------------------------------------------

bool CIPortDlg::EditOnePortData(CNportDataObject& object, unsigned noText, bool& answeredNo, bool& edited)
{
    // The result and the two flags tell the outcomes apart. False with both flags clear means that
    // the first dialog was cancelled. False with only edited set means that a later one was
    // cancelled, after the object had been changed. False with both set means that the user
    // answered No. True means that the data has exactly one port.
    answeredNo = false;
    edited = false;
    if (!ShowNportDataDialog(object, GetDesign())) return false;
    edited = true;
    // The data dialog opens again until the data has one port or the user gives up, since a port
    // cannot be terminated with more.
    while (object.GetNumberOfPorts() != 1) {
        const AString question = LoadStringById(IDS_ONE_PORT_ONLY) + AString(L"\n") + LoadStringById(noText);
        if (ShowSetupMessage(this, question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            answeredNo = true;
            return false;
        }
        if (!ShowNportDataDialog(object, GetDesign())) return false;
    }
    return true;
}

void CIPortDlg::OnCreateData()
{
    CCSCircuit* design = GetDesign();
    if (!design || !m_port) return;
    auto object = std::make_shared<CNportDataObject>();
    object->AutoGenerateName(true);
    bool no = false, edited = false;
    // Cancelled, or No to the question: the object goes with all its data.
    if (!EditOnePortData(*object, IDS_NO_ERASES_DATA, no, edited)) return;
    auto block = std::make_unique<CNportDataBlock>(design, nullptr, true);
    block->SetDataObject(object);
    // The block goes to the port now and not on OK. The list entry below keeps a bare pointer that
    // owns nothing, so it relies on the block that shares the object.
    m_port->ApplyDataBlockEdit(nullptr, std::move(block), nullptr);
    const int at = m_onePort.AddString(object->GetName());
    m_onePort.SetItemDataPtr(at, object.get());
    m_onePort.SetCurSel(at);
    ApplyEditDataEnabling();
}

void CIPortDlg::OnEditData()
{
    const int at = m_onePort.GetCurSel();
    auto* object = at == CB_ERR ? nullptr : static_cast<CNportDataObject*>(m_onePort.GetItemDataPtr(at));
    // Null stands for no selection and for a port reference; neither has data to edit.
    if (!object) return;
    bool no = false, edited = false;
    // edited can be true while done is false: a cancelled second dialog or a No comes after a
    // first dialog that was confirmed. The name and history steps below therefore go by edited.
    const bool done = EditOnePortData(*object, IDS_NO_REMOVES_ENTRY, no, edited);
    // The data set is the design's own, edited in place outside the design's history: what was
    // undone there cannot be redone over it. A name typed there (checked by the dialog against
    // the design's blocks) is its block's name too, as the block's own edit makes it.
    if (edited)
        if (CCSCircuit* design = GetDesign()) {
            // Blocks are matched by the object they point to, because after a rename their names
            // no longer agree with it. The loop does not stop at the first match, so each block
            // that shares the object is renamed.
            for (CDataBlock* each : design->GetDataBlocks())
                if (auto* nport = dynamic_cast<CNportDataBlock*>(each);
                    nport && nport->GetDataObject() == object && nport->GetName() != object->GetName())
                    nport->SetName(object->GetName());
            design->NoteChangeOutsideHistory();
        }
    if (!done) {
        if (!no) return;
        // The entry leaves the list; the data stays where it is.
        m_onePort.DeleteString(at);
        // The entry above takes over the selection: deleting entry 3 selects 2, and deleting entry
        // 0 selects the new first one.
        if (m_onePort.GetCount() > 0) m_onePort.SetCurSel(at > 0 ? at - 1 : 0);
        ApplyEditDataEnabling();
        return;
    }
    // A combo box cannot change the text of an entry, so the entry is taken out and put back at
    // the same place under its current name. Its item pointer and the selection go with the old
    // entry and are set again.
    m_onePort.DeleteString(at);
    m_onePort.InsertString(at, object->GetName());
    m_onePort.SetItemDataPtr(at, object);
    m_onePort.SetCurSel(at);
    ApplyEditDataEnabling();
}

// OK and Cancel ---------------------------------------------------------------------------

struct CIPortDlg::Termination {
    // first and second hold the real and imaginary part in the unit of the chosen kind. The two
    // texts are filled only for an admittance.
    bool admittance = false;
    Value first;
    Value second;
    AString resistance;  // the impedance of an admittance, as stored
    AString reactance;
};

// Uses 1 / (g + jb) = (g - jb) / (g² + b²). For 0.01 + j0.01 siemens, d is 0.0002 and the texts
// become "50.000000" and "-50.000000".
void CIPortDlg::AdmittanceToImpedanceTexts(double g, double b, AString& resistance, AString& reactance)
{
    const double d = g * g + b * b;
    // Two zero parts give d = 0, which cannot be divided by. The comparison is negated so that a
    // NaN ends up here too.
    if (!(d > 0) || !std::isfinite(d)) {
        // No admittance: an open end.
        resistance = AString(L"1e+30");
        reactance = AString(L"0");
        return;
    }
    // With b = 0 the second quotient is -0.0 and would print as "-0.000000"; the addition turns it
    // into plain zero.
    const double parts[] = {g / d + 0.0, -b / d + 0.0};  // + 0.0: no negative zero
    AString* texts[] = {&resistance, &reactance};
    for (int i = 0; i < 2; ++i) {
        // "%f" as long as it keeps the value to a millionth; tiny or huge parts in full.
        AString text = AString::Format(L"%f", parts[i]);
        double back = 0;
        // The text is read back to see what "%f" lost. A part of 1e-7 prints as "0.000000" and
        // reads back as 0, which is off by far more than a millionth, so it is written as "1e-07".
        // An exact 0 passes, as the difference is not greater than 0.
        if (!text.IsNumber(back) || std::abs(back - parts[i]) > 1e-6 * std::abs(parts[i]))
            text = AString::Format(L"%.15g", parts[i]);
        *texts[i] = text;
    }
}

bool CIPortDlg::ReadTermination(Termination& out)
{
    // With a one-port termination the two fields are disabled and not read. out keeps its
    // defaults, and OnOK does not use them in that case.
    if (m_termination != 0) return true;
    out.admittance = m_kind.GetCurSel() == m_kind.FindStringExact(AString(kAdmittance));
    // This unit applies to a number typed without one: "50" means 50 ohms for an impedance and 50
    // siemens for an admittance.
    const int unit = out.admittance ? Units::kSiemens : Units::kOhm;
    const struct {
        int id;
        Value* value;
    } fields[] = {{IDC_RE, &out.first}, {IDC_IM, &out.second}};
    // A real number, without a unit or with one of the chosen kind: a time, a conductance
    // as an impedance, or a complex number is no such part.
    const int kind = out.admittance ? Units::kConductance : Units::kResistance;
    const auto isPart = [kind](const Value& value) {
        const int explicitUnits = value.GetExplicitUnits();
        return value.GetNumber() && std::isfinite(value.GetValue()) &&
               (explicitUnits == Units::kNoUnit || Units::ConvertToUnitType(explicitUnits) == kind);
    };
    for (const auto& field : fields) {
        const AString text = GetDlgItemText(field.id).Trimmed();
        *field.value = Value(unit);
        // Parsing comes before isPart, which needs a value that has been read. The first field
        // that fails gets the message and the focus, and the other one is not looked at.
        if (text.IsEmpty() || !field.value->SetValueText(text, unit) || !isPart(*field.value)) {
            const AString label = field.id == IDC_RE ? AString(L"Re") : AString(L"Im");
            ShowSetupMessage(this,
                             AString(L"The ") + label + AString(L" value '") + text + AString(L"' is not a valid ") +
                                 AString(out.admittance ? L"admittance." : L"impedance."),
                             MB_OK | MB_ICONERROR);
            if (CWnd* w = GetDlgItem(field.id)) GotoDlgCtrl(w);
            return false;
        }
    }
    if (out.admittance) {
        // The impedance follows from the admittance's values (a unit such as mS counts).
        AdmittanceToImpedanceTexts(out.first.GetValue(), out.second.GetValue(), out.resistance, out.reactance);
        Value r(Units::kOhm), x(Units::kOhm);
        // A trial run: OnOK parses the same two texts again after it has begun to write, when it
        // could no longer refuse them.
        if (!r.SetValueText(out.resistance, Units::kOhm) || !x.SetValueText(out.reactance, Units::kOhm)) return false;
    }
    return true;
}

// Takes letters, digits and underscores, with no digit in front. The port's own name passes in any
// case of letters before the port manager is asked, since the port itself holds that name. Without
// a port manager a well-formed name is enough.
bool CIPortDlg::IsNameAccepted(const AString& name) const
{
    if (name.IsEmpty() || std::iswdigit(name[0])) return false;
    for (wchar_t c : name)
        if (!std::iswalnum(c) && c != L'_') return false;
    if (!m_port || name.EqualsNoCase(m_port->GetName())) return true;
    CCSCircuit* design = GetDesign();
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    return !ports || ports->IsNameFree(name);
}

int CIPortDlg::TypedNumber() const
{
    int number = 0;
    // An empty field, an unreadable text and a number below 1 all count as 1.
    if (!m_number.GetWindowText().Trimmed().IsNumber(number, 10) || number < 1) number = 1;
    return number;
}

// Returns the reason for a refusal, or an empty text when there is none. Only values that differ
// from the port's present ones are checked, so what the port already has is not held against it.
AString CIPortDlg::TakenNameOrNumber(const AString& name) const
{
    CCSCircuit* design = GetDesign();
    IComponent* component = m_port ? m_port->GetComponent() : nullptr;
    if (!design || !component) return AString();
    const Property* netlistName = m_port->FindProperty(AString(L"InterfacePort"));
    if (name != (netlistName ? netlistName->GetText() : m_port->GetName()))
        if (AString why = CheckComponentNameText(design, component, AString(L"InterfacePort"), name); !why.IsEmpty())
            return why;
    const int number = TypedNumber();
    if (number != m_port->GetPortNumber())
        if (AString why = CheckComponentNameText(design, component, AString(L"pnum"), AString::Format(L"%d", number));
            !why.IsEmpty())
            return why;
    // The reference node chosen among the nets: one the port's template would read again.
    const int node = m_refNode.GetCurSel();
    AString nodeText;
    // Entry 0 and a missing selection leave the text empty, and the check of the node is then
    // skipped.
    if (node > 0) m_refNode.GetLBText(node, nodeText);
    if (nodeText.IsEmpty() || nodeText.EqualsNoCase(m_port->GetRefNodeDisplay())) return AString();
    return CheckComponentNameText(design, component, AString(L"RefNode"), nodeText);
}

void CIPortDlg::OnOK()
{
    // Brings m_termination, m_noise and m_symbol up to date from the buttons; the steps below rely
    // on them.
    if (!UpdateData(TRUE)) return;
    // OK on the dialog as it opened leaves the port as it is.
    if (!m_port || IsLeftAsOpened(*this)) {
        FreePairs();
        EndDialog(IDOK);
        return;
    }
    // 1. The name, 2. the termination values and the noise temperature: all checked before
    // anything is written.
    const AString name = GetDlgItemText(IDC_NAME).Trimmed();
    if (!IsNameAccepted(name)) {
        ShowMessage(IDS_NAME_INVALID, MB_OK | MB_ICONERROR);
        if (CWnd* w = GetDlgItem(IDC_NAME)) GotoDlgCtrl(w);
        return;
    }
    // A name or number another port holds is refused here, as every route that sets them
    // refuses it, before anything is written.
    if (const AString why = TakenNameOrNumber(name); !why.IsEmpty()) {
        ShowSetupMessage(this, why, MB_OK | MB_ICONERROR);
        return;
    }
    Termination termination;
    if (!ReadTermination(termination)) return;
    // The temperature matters only with noise on. With noise off its field is disabled, and the
    // user could not correct it.
    if (m_noise && !m_temperature.Validate()) return;

    if (m_termination == 1) {
        m_port->ClearAdmittance(nullptr);
    } else if (!termination.admittance) {
        // An admittance left on the port would win over the new impedance the next time
        // ShowTermination reads it.
        m_port->ClearAdmittance(nullptr);
        Value r(CCSPort::kImpedanceTextUnits), x(CCSPort::kImpedanceTextUnits);
        // Both parts are compared as stored texts, so an impedance that has not changed is not
        // written again.
        const bool same = m_port->GetImpedanceValues(r, x) && r.GetValueText() == StoredText(termination.first) &&
                          x.GetValueText() == StoredText(termination.second);
        if (!same) m_port->SetImpedance(termination.first, termination.second, nullptr);
    } else {
        m_port->SetAdmittance(termination.first, termination.second, nullptr);
        // The port gets the matching impedance as well as the admittance. The results of the
        // parsing are not tested, because ReadTermination has already parsed these texts.
        Value r(Units::kOhm), x(Units::kOhm);
        r.SetValueText(termination.resistance, Units::kOhm);
        x.SetValueText(termination.reactance, Units::kOhm);
        m_port->SetImpedance(r, x, nullptr);
    }

    // 3. The termination reference.
    const int entry = m_onePort.GetCurSel();
    if (m_termination == 1 && entry != CB_ERR) {
        AString text;
        m_onePort.GetLBText(entry, text);
        const bool isData = m_onePort.GetItemDataPtr(entry) != nullptr;
        // A reference stored so already is left as it is.
        if (isData) {
            // RefImpedance goes with port references. If it stayed, ShowTermination could select
            // the old reference whenever the name in the term is not in the list.
            if (m_port->FindProperty(AString(L"RefImpedance")))
                m_port->DeleteProperty(AString(L"RefImpedance"), nullptr);
            if (m_port->GetTerm() != text) m_port->SetTerm(text, true, nullptr);
        } else {
            CCSCircuit* design = GetDesign();
            // The term of a port reference is the entry and the design name in quotes: entry P2 in
            // design Amp gives "P2:Amp". The write is skipped only if both this and the plain
            // reference are stored already.
            const AString term = AString(L"\"") + text + AString(L":") + (design ? design->GetName() : AString()) +
                                 AString(L"\"");
            if (m_port->GetRefImpedanceText() != text || m_port->GetTerm() != term) m_port->SetTerm(text, false, nullptr);
        }
        m_port->ClearImpedance(nullptr);
        m_port->ClearAdmittance(nullptr);
    } else {
        // The port may hold either kind of reference, so both are emptied. A text left behind
        // would make ShowTermination open the port as one-port terminated.
        m_port->SetTerm(AString(), false, nullptr);
        m_port->SetTerm(AString(), true, nullptr);
    }

    // 4. The name, 5. the number.
    const Property* netlistName = m_port->FindProperty(AString(L"InterfacePort"));
    if (name != (netlistName ? netlistName->GetText() : m_port->GetName())) m_port->Rename(name, nullptr);
    const int number = TypedNumber();
    if (number != m_port->GetPortNumber()) m_port->SetPortNumber(number, nullptr);

    // 6. Noise.
    if ((m_noise != 0) != m_port->IsNoiseEnabled()) m_port->SetNoiseEnabled(m_noise != 0, nullptr);
    m_port->CopyNoiseDataFrom(m_noiseList, nullptr);
    // A port that never had noise keeps no temperature until noise is switched on.
    AString temperature;
    const AString storedTemperature = m_port->GetNoiseTemperatureText();
    if ((m_noise || !storedTemperature.IsEmpty()) && m_temperature.GetValueText(temperature) &&
        temperature != storedTemperature)
        m_port->SetNoiseTemperature(temperature, nullptr);

    // 7. Sources: references 1..rows to the working sources, edits queued, the rest removed.
    const int before = m_port->GetSourceCount();
    const int rows = m_sources.GetRowCount();
    std::vector<TemplateRow> enabled;
    for (int row = 0; row < rows; ++row) {
        SourcePair* pair = PairOf(row);
        CCSSource* working = pair ? pair->Working() : nullptr;
        if (!working) continue;
        const int j = row + 1;
        // References count from 1 and rows from 0, so the first row is reference 1.
        if (m_port->GetSourceName(j) != working->GetName()) m_port->SetSourceName(j, working->GetName(), nullptr);
        if (pair->committed && pair->edited) {
            // The port takes over the edited source. The flag is cleared before the call, as
            // FreePairs would otherwise delete the source again at the end.
            std::unique_ptr<CCSSource> edited(pair->edited);
            pair->ownsEdited = false;
            m_port->ApplySourceEdit(pair->committed, std::move(edited), nullptr);
        }
        // An unticked row keeps its reference on the port but stays out of the template. The entry
        // stores the reference number j, not its place among the ticked rows.
        if (m_sources.GetCellCheck(row, kEnableColumn)) {
            const AString type = m_sources.GetCellText(row, kTypeColumn);
            enabled.push_back(TemplateRow{j, COrvelSimSource::KindFromDisplayName(type) == 12});
        }
    }
    // Removal runs from the highest number down, so the references still to be removed keep their
    // numbers. With 4 before and 2 rows now, 4 goes first and then 3.
    for (int i = before; i > rows; --i) m_port->RemoveSource(i, nullptr);
    const int enabledCount = static_cast<int>(enabled.size());
    const Property* nsrc = m_port->FindProperty(AString(L"NSRC"));
    // A missing NSRC counts as 0: it is written only when there are ticked rows. An existing one
    // is rewritten when its text differs from the new count.
    if (nsrc ? nsrc->GetText() != AString::Format(L"%d", enabledCount) : enabledCount > 0)
        m_port->SetNoiseSourceCount(enabledCount, nullptr);

    // 8. Reference node, 9. symbol.
    const int node = m_refNode.GetCurSel();
    AString nodeText;
    if (node > 0) m_refNode.GetLBText(node, nodeText);
    const AString currentNode = m_port->GetRefNodeDisplay();
    if (node <= 0 ? !currentNode.IsEmpty() : !currentNode.EqualsNoCase(nodeText)) m_port->SetRefNode(nodeText, nullptr);
    // The flag is also written when the property is missing, even if its value has not changed.
    if (m_symbol != m_port->GetPortSymbolFlag() || !m_port->FindProperty(AString(L"PortSymbol")))
        m_port->SetPortSymbolFlag(m_symbol, nullptr);

    // 10. The netlist template.
    const SourceType type = GetSourceType() == kCurrent ? kCurrent : GetSourceType() == kVoltage ? kVoltage : kPower;
    // The template comes last because it is built from the noise data written in step 6 and the
    // rows gathered in step 7.
    m_port->SetNetlistTemplate(COrvelSimPort::GetTemplatePropertyName(), ComposeNetlistTemplate(type, NoiseText(), enabled),
                               nullptr);
    FreePairs();
    EndDialog(IDOK);
}

void CIPortDlg::OnCancel()
{
    // Edited sources that never reached the port are deleted with their pairs.
    FreePairs();
    CDialog::OnCancel();
}

void CIPortDlg::FreePairs()
{
    // The rows go before the pairs, so that the grid has no row left whose pair is gone. A grid
    // with neither window nor rows is not touched.
    if (m_sources.HasWindow() || m_sources.GetRowCount() > 0) m_sources.DeleteAllRows();
    m_pairs.clear();
}

// The template --------------------------------------------------------------------------------

AString CIPortDlg::ComposeNetlistTemplate(SourceType type, const AString& noiseText, const std::vector<TemplateRow>& rows)
{
    // With no ticked source the text is the no-source opening, the noise part and the port
    // statement. Otherwise the source lines come between the noise part and the statement.
    if (rows.empty())
        return COrvelSimPort::GetPortTemplateNoSource() + noiseText + AString(L"\n") +
               COrvelSimPort::GetPortStatementTemplate();
    // Only current sources use the shunt form; voltage and power sources are both written in
    // series.
    const bool shunt = type == kCurrent;
    AString text = (shunt ? COrvelSimPort::GetPortTemplateShuntSources() : COrvelSimPort::GetPortTemplateSeriesSources()) +
                   noiseText + AString(L"\n");
    const int count = static_cast<int>(rows.size());
    for (int m = 1; m <= count; ++m) {
        const TemplateRow& row = rows[static_cast<size_t>(m - 1)];
        // The keys use the source's reference number, while the chain below counts with m. If
        // sources 1 and 3 are ticked, the keys carry 1 and 3 but the chain runs 0, 1 without a
        // gap.
        const AString key = AString::Format(COrvelSimPort::GetSourceKeyFormat().c_str(), row.number);
        const AString valueKey = AString::Format(COrvelSimPort::GetSourceValueKeyFormat().c_str(), row.number);
        if (shunt) {
            text += AString::Format(COrvelSimPort::GetShuntSourceFormat().c_str(), L"I", key.c_str(), valueKey.c_str());
            continue;
        }
        const wchar_t* letter = row.iq ? L"A" : L"V";
        // Each series line gets the numbers m - 1 and m, so it starts where the one before it
        // ended. The last line gets only m - 1, as no further source follows; a single source is
        // the last one at once and gets 0.
        if (m == count)
            text += AString::Format(COrvelSimPort::GetLastSeriesSourceFormat().c_str(), letter, key.c_str(), m - 1,
                                    valueKey.c_str());
        else
            text += AString::Format(COrvelSimPort::GetSeriesSourceFormat().c_str(), letter, key.c_str(), m - 1, m,
                                    valueKey.c_str());
    }
    // The source count is added only on this path; the text without sources has no NSRC.
    return text + COrvelSimPort::GetPortStatementTemplate() + AString(L" NSRC=@NSRC");
}
