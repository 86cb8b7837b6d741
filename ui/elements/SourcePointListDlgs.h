// The point-list dialogs of sources and ports: a piecewise-linear waveform, the time, I and
// Q samples of an IQ source, and a noise power spectral density. Each either links to a
// data file or takes the points in a grid; it reads its start from the caller's property
// list and leaves its result in a list of its own, which the caller merges unless the
// dialog was cancelled.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"

class CCSCircuit;
class CCSSource;
class IDesignMgr;

// Lets the user choose a data file, starting from a path as the element stores it (its
// location prefix "$userlib/", "$syslib/", "$personallib/" or "$projectdir/", quotes
// around it allowed). The chosen file comes back as the element stores it: a path within
// the location's folder with the location's prefix, any other path whole. False when the
// user cancelled.
bool SelectSourceDataFile(CWnd* parent, IDesignMgr* designMgr, const AString& start, AString& chosen);

class CSourcePointListDlg : public CDialog {
public:
    enum { IDS_REMOVE_ROW = 38596 };
    // The ids of one member of the family.
    struct Controls {
        UINT templateId;
        int fileRadio, fileEdit, browse, pointsRadio, grid, addRow, deleteRow;
    };
    enum Mode : int { kLinkToFile = 0, kEnterPoints = 1 };

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // What the dialog leaves (valid after the run).
    const PropList& GetResultList() const { return m_result; }
    int GetMode() const { return m_mode; }
    const AString& GetFilePath() const { return m_path; }
    CBrevixGrid& GetGrid() { return m_grid; }
    // The radio buttons, Browse and Delete Row (Add Row does nothing of its own: the grid
    // always ends with a free row).
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    void OnRadio();
    void OnBrowse();
    void OnDeleteRow();

protected:
    CSourcePointListDlg(const Controls& controls, const PropList* input, CWnd* parent);

    // The start state from the input list: mode, path and grid rows.
    virtual void LoadInput() = 0;
    // The result list from the grid's complete rows.
    virtual void WritePoints() = 0;
    // The property that links to a file, and whether an empty path is written too.
    virtual AString GetFilePropertyName() const = 0;
    virtual bool WritesEmptyPath() const { return false; }
    // Why the result cannot be taken (a value its field does not take), naming the field and
    // the text; empty when it can (the base takes every result).
    virtual AString CheckResult() const { return AString(); }
    // The design whose folders the file selection uses; false when there is none (Browse
    // then does nothing).
    virtual bool GetDesignMgr(IDesignMgr*& mgr) const = 0;

    // The text of a row's cells, and whether they all hold text.
    bool IsRowComplete(int row) const;
    void SetRowCells(int row, const std::vector<AString>& cells);
    // A cell's text as stored: a constant as "%.15g" of its SI value, else as parsed.
    static AString NormalizeCell(const AString& text);
    static AString ParsedText(const AString& text);

    const PropList* m_input;
    PropList m_result;
    CBrevixGrid m_grid;
    AString m_path;
    int m_mode = kLinkToFile;

private:
    void ApplyEnabling();
    void OnGridEvent(int event, int row, int column);

    Controls m_controls;
};

// The piecewise-linear waveform of a source: "file", or points "t1", "v1", "t2", "v2" ...
// (the value letter "i" for a current source).
class CCSSourcePieceDlg : public CSourcePointListDlg {
public:
    enum { IDD = 220, IDC_FILE_RADIO = 1332, IDC_FILE = 1530, IDC_BROWSE = 1531, IDC_POINTS_RADIO = 1333,
           IDC_GRID = 1372, IDC_ADD_ROW = 4, IDC_DELETE_ROW = 5 };
    CCSSourcePieceDlg(const PropList* input, CCSSource* source, CWnd* parent = nullptr);

protected:
    void LoadInput() override;
    void WritePoints() override;
    AString GetFilePropertyName() const override { return AString(L"file"); }
    bool WritesEmptyPath() const override { return true; }
    bool GetDesignMgr(IDesignMgr*& mgr) const override;

private:
    CCSSource* m_source;
};

// The IQ samples of a source: "file", or "times", "I_t" and "Q_t" (blank-separated lists).
class CSourceIQDataDlg : public CSourcePointListDlg {
public:
    enum { IDD = 524, IDC_FILE_RADIO = 1299, IDC_FILE = 1297, IDC_BROWSE = 1298, IDC_POINTS_RADIO = 1300,
           IDC_GRID = 1296, IDC_ADD_ROW = 1301, IDC_DELETE_ROW = 1302 };
    CSourceIQDataDlg(const PropList* input, CCSCircuit* design, CWnd* parent = nullptr);

protected:
    void LoadInput() override;
    void WritePoints() override;
    AString GetFilePropertyName() const override { return AString(L"file"); }
    bool GetDesignMgr(IDesignMgr*& mgr) const override;

private:
    CCSCircuit* m_design;
};

// The noise power spectral density of a source or a port: "noisefile", or "noisedata"
// (frequency and PSD of each point, all joined by commas).
class CSourceNoiseDlg : public CSourcePointListDlg {
public:
    enum { IDD = 517, IDC_FILE_RADIO = 1220, IDC_FILE = 1219, IDC_BROWSE = 1218, IDC_POINTS_RADIO = 1221,
           IDC_GRID = 1222, IDC_ADD_ROW = 1285, IDC_DELETE_ROW = 1286 };
    CSourceNoiseDlg(const PropList* input, CCSCircuit* design, CWnd* parent = nullptr);

protected:
    void LoadInput() override;
    void WritePoints() override;
    AString GetFilePropertyName() const override { return AString(L"noisefile"); }
    bool GetDesignMgr(IDesignMgr*& mgr) const override;
    // The table read as a port's noise table is (the field table's "noisedata" entry).
    AString CheckResult() const override;

private:
    CCSCircuit* m_design;
};
