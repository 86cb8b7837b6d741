// The port dialog: the name and number of one port, its symbol, its termination (an
// impedance or admittance, or one-port data), its noise, the sources attached to it and
// its reference node. It works on the port's edit copy: OK writes every entry there
// without a command, with the port's netlist template, and queues the sources and data
// blocks it made; the caller commits or discards the copy.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/SpinButton.h"
#include "ui/elements/NotifyControls.h"
#include "ui/setup/ValueEdit.h"

#include <memory>
#include <vector>

class CCSCircuit;
class CCSSource;
class CCircuitValueScope;
class CNportDataObject;
class COrvelSimPort;

class CIPortDlg : public CDialog {
public:
    enum { IDD = 248 };
    enum {
        IDC_RE = 1105,
        IDC_IM = 1106,
        IDC_SOURCE_TYPE = 1108,
        IDC_NUMBER = 1110,
        IDC_ONE_PORT = 1113,
        IDC_SIMPLE = 1114,
        IDC_INTERCONNECT = 1115,
        IDC_MICROWAVE_PORT = 1117,
        IDC_SPIN = 1124,
        IDC_ADD_SOURCE = 1125,
        IDC_EDIT_SOURCE = 1126,
        IDC_DELETE_SOURCE = 1127,
        IDC_NAME = 1128,
        IDC_SOURCES = 1129,
        IDC_SOURCES_LABEL = 1130,
        IDC_SOURCE_TYPE_LABEL = 1131,
        IDC_EDIT_DATA = 1142,
        IDC_CREATE_DATA = 1143,
        IDC_KIND = 1144,
        IDC_ONE_PORT_DATA = 1145,
        IDC_RE_LABEL = 1146,
        IDC_IM_LABEL = 1147,
        IDC_NOISE_DATA = 1227,
        IDC_NOISE_DATA_BUTTON = 1228,
        IDC_NOISE = 1229,
        IDC_TEMPERATURE_LABEL = 1230,
        IDC_NOISE_DATA_LABEL = 1231,
        IDC_TEMPERATURE = 1233,
        IDC_TEMPERATURE_UNIT = 1234,
        IDC_REF_NODE = 1521,
    };
    // Texts of the module's string table.
    enum : unsigned {
        IDS_NAME_INVALID = 34436,
        IDS_POWER_VOLTAGE_ONLY = 55522,
        IDS_CURRENT_ONLY = 55523,
        IDS_ONE_PORT_ONLY = 55524,
        IDS_NO_ERASES_DATA = 55529,
        IDS_NO_REMOVES_ENTRY = 55530,
    };
    // The columns of the sources grid.
    enum { kEnableColumn = 0, kNameColumn = 1, kTypeColumn = 2 };
    // The source types of the combo, in its order.
    enum SourceType { kPower = 0, kVoltage = 1, kCurrent = 2 };

    CIPortDlg(COrvelSimPort* port, CWnd* parent = nullptr);
    ~CIPortDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes every entry into the port's edit copy (see the source for the steps); the
    // dialog stays open when the name or a termination value is refused.
    void OnOK() override;
    void OnCancel() override;

    // One enabled row of the sources grid as the template sees it: its number (from 1) and
    // whether it is an IQ source.
    struct TemplateRow {
        int number;
        bool iq;
    };
    // The port's netlist template: without enabled rows the port template without sources,
    // the noise text and the port statement; with them the series (or, for current sources,
    // shunt) template, one source line per enabled row chained through the internal nets,
    // and the port statement with the source count.
    static AString ComposeNetlistTemplate(SourceType type, const AString& noiseText, const std::vector<TemplateRow>& rows);

    // The impedance equal to an admittance g + jb (siemens): the resistance and reactance as
    // the port stores them; an admittance of zero is an open end (a resistance of 1e30).
    static void AdmittanceToImpedanceTexts(double g, double b, AString& resistance, AString& reactance);

    CBrevixGrid& GetSourcesGrid() { return m_sources; }
    const PropList& GetNoiseList() const { return m_noiseList; }

    DECLARE_MESSAGE_MAP()

private:
    // A sources grid row's pair: the committed source (none for one added here) and the
    // source being edited (a copy, a new source, or none); the row's working source is the
    // edited one when present. A copy made here is the pair's until OK hands it to the port.
    struct SourcePair {
        CCSSource* committed = nullptr;
        CCSSource* edited = nullptr;
        bool ownsEdited = false;
        ~SourcePair();
        CCSSource* Working() const { return edited ? edited : committed; }
    };
    CCSCircuit* GetDesign() const;
    void ShowMessage(unsigned id, UINT type);
    void FillReferenceNodes();
    void FillOnePortChoices();
    void ShowTermination();
    void ShowSources();

    void OnSimple();
    void OnOnePort();
    void OnNoise();
    void OnNoiseData();
    void OnAddSource();
    void OnEditSource();
    void OnDeleteSource();
    void OnCreateData();
    void OnEditData();
    void OnNumberChanged();
    void OnSpinArrow();
    void OnSourceTypeChanged();
    void OnGridEvent(int event, int row, int column);

    void ApplyTerminationEnabling();
    void ApplyEditDataEnabling();
    void ApplyNoiseEnabling();
    void ApplySourceButtonsEnabling();
    void ShowNoiseData();
    // Appends a row for the pair (the grid takes it), writes it and counts it.
    int AppendRow(std::unique_ptr<SourcePair> pair, bool checked, bool userSet);
    // Writes the row's check box, name and type; counts its polarity unless told not to.
    void WriteRow(int row, bool count);
    void Count(const CCSSource* source, int delta);
    SourcePair* PairOf(int row) const;
    int GetSourceType() const;
    // Runs the data's own dialog until it has exactly one port; false when the user cancels
    // the dialog, or answers No (the answer's text is `noText`).
    // Runs the data dialog of the object until it holds one port; `edited` tells whether a
    // run of the dialog changed the object (the runs after the first may be cancelled).
    bool EditOnePortData(CNportDataObject& object, unsigned noText, bool& answeredNo, bool& edited);
    // The termination values the entries give; false (with the message shown) when one
    // does not parse.
    struct Termination;
    bool ReadTermination(Termination& out);
    bool IsNameAccepted(const AString& name) const;
    // The port number typed (1 for a text that is no number of at least 1).
    int TypedNumber() const;
    // Why the port cannot take the typed name or number or the chosen reference node:
    // another port holds it, or the port's template would read it again
    // (CheckComponentNameText); empty when it can, and for the port's own.
    AString TakenNameOrNumber(const AString& name) const;
    AString NoiseText() const;
    void FreePairs();

    COrvelSimPort* m_port;
    int m_termination = 0;
    int m_noise = 0;
    int m_symbol = 0;
    int m_counts[3] = {0, 0, 0};  // power, voltage, current rows
    std::vector<int> m_remembered;
    std::unique_ptr<CCircuitValueScope> m_scope;
    std::unique_ptr<CValueValidation> m_validation;
    PropList m_noiseList;

    std::vector<std::unique_ptr<SourcePair>> m_pairs;
    CBrevixGrid m_sources;
    CSpinButtonCtrl m_spin;
    CNotifyEdit m_number;
    CNotifyCombo m_sourceType;
    CComboBox m_kind;
    CNotifyCombo m_onePort;
    CComboBox m_refNode;
    CValueEdit m_temperature;
    CUnitCombo m_temperatureUnit;
    bool m_inNumberChange = false;
};
