// The two dialogs of the DC bias display settings of a design instance: the generic one
// (which values are shown, their precisions, colours and font) and the product's, which
// adds the choice of results and of an existing DC setup as the source of the bias point.
// Both read the instance's record when they open and write it back only on OK.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/SelChangeComboBox.h"
#include "platform/mfc/Static.h"

#include <map>
#include <utility>
#include <vector>

class CCSCircuitItem;
class CDCDisplayOption;
class COrvelDCDisplayOption;

// A colour swatch of the dialogs: a static control painted with its colour.
class CColorSwatch : public CStatic {
public:
    // Takes the colour and has the swatch painted again.
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_brush.GetColor(); }
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

private:
    CBrush m_brush;
};

class CDCDisplayOptionDlg : public CDialog {
public:
    enum { IDD = 340 };
    enum {
        IDC_SHOW_VOLTAGES = 1550,
        IDC_SHOW_CURRENTS = 1551,
        IDC_VOLTAGE_PRECISION = 1546,
        IDC_CURRENT_PRECISION = 1547,
        IDC_VOLTAGE_COLOR = 1549,
        IDC_CURRENT_COLOR = 1548,
        IDC_FONT_FACE = 1542,
        IDC_FONT_STYLE = 1543,
        IDC_FONT_SIZE = 1544,
        IDC_SELECT_FONT = 1545,
        IDC_DEFAULT = 1560,
        IDC_SET_TO_DEFAULT = 1559,
    };

    CDCDisplayOptionDlg(CCSCircuitItem* instance, UINT templateId, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // The record's fields into the dialog (a precision of 0 leaves the dialog's value), and
    // the dialog's into a record (precisions below 2 are stored as 2).
    virtual void LoadFrom(const CDCDisplayOption& options);
    virtual void SaveTo(CDCDisplayOption& options);
    // "&Default": the user's defaults of the dialog's desktop section; "&Set to default":
    // the dialog's values become those defaults (the instance's record is not changed).
    virtual void OnDefault();
    virtual void OnSetToDefault();
    // "&Select": the font chooser on the face, style and size; OK takes what it chose.
    void OnSelectFont();
    // A click on a swatch: the colour chooser, fully open, on the swatch's colour; OK takes
    // the chosen colour.
    void OnVoltageColor() { ChooseColor(m_voltageColor); }
    void OnCurrentColor() { ChooseColor(m_currentColor); }

    bool GetUseDefault() const { return m_useDefault; }

protected:
    // The desktop section of the user's defaults, and a fresh record of the dialog's kind.
    virtual const wchar_t* GetSettingsSection() const;
    virtual CDCDisplayOption* NewRecord() const;
    // Checks what OK takes; false keeps the dialog open.
    virtual bool CheckBeforeSave() { return true; }
    void OnUserChange() { m_useDefault = false; }
    CCSCircuitItem* GetInstance() const { return m_instance; }
    // The swatches show the dialog's colours.
    void ShowColors();

    AString m_fontFace;
    AString m_fontStyle;
    int m_currentPrecision = 3;
    int m_voltagePrecision = 3;
    bool m_showCurrents = true;
    bool m_showVoltages = true;
    int m_fontSize = 8;
    unsigned m_voltageColor = 0;
    unsigned m_currentColor = 0;
    bool m_useDefault = false;

private:
    void ChooseColor(unsigned& color);

    CCSCircuitItem* m_instance;
    CColorSwatch m_voltageSwatch;
    CColorSwatch m_currentSwatch;

    DECLARE_MESSAGE_MAP()
};

class COrvelDCDisplayOptionDlg : public CDCDisplayOptionDlg {
public:
    enum { IDD = 333 };
    enum {
        IDC_USE_EXISTING_SETUP = 1552,
        IDC_SETUP_LABEL = 1215,
        IDC_SETUP_LIST = 1216,
        IDC_SWEEP_GRID = 1247,
        IDC_SHOW_PROBES_ONLY = 1173,
        IDC_SHOW_TOP_LEVEL = 1172,
    };

    COrvelDCDisplayOptionDlg(CCSCircuitItem* instance, UINT templateId, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void LoadFrom(const CDCDisplayOption& options) override;
    void SaveTo(CDCDisplayOption& options) override;
    void OnDefault() override;
    // The sweep values become the grid's rows, then the record is saved as by the generic
    // dialog.
    void OnOK() override;

    // The columns of the sweep grid: the variable's name and its value.
    enum { kNameColumn = 0, kValueColumn = 1 };
    // The rows of the sweep grid: name and value of each, in order.
    std::vector<std::pair<AString, AString>> GetSweepRows() const;

protected:
    const wchar_t* GetSettingsSection() const override;
    CDCDisplayOption* NewRecord() const override;
    bool CheckBeforeSave() override;

private:
    void OnUseExistingSetup();
    // Label and list enabled only while "Use an existing setup " is ticked, the grid
    // read-only while it is not.
    void ApplySetupEnabling();
    // Another DC setup was selected: its sweeps, with empty values.
    void OnSetupSelected();
    // One row per sweep definition of the selected DC setup that gives a sweep: the
    // variable's name, and a drop-down of the sweep's values; when opening, with the value
    // stored for the name (as stored, whether the sweep offers it or not).
    void FillSweepGrid(bool opening);

    bool m_showProbesOnly = false;
    bool m_showTopLevelResults = false;
    bool m_useExistingDCSetup = false;
    AString m_dcSetupName;
    CSelChangeComboBox m_setupList;
    CBrevixGrid m_sweepGrid;
    std::map<AString, AString> m_sweepValues;

    DECLARE_MESSAGE_MAP()
};
