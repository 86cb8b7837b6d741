// The tone editor of the multi-tone setup pages: one grid row per tone with its name, its
// value and one number (such as the tone's highest harmonic), and the number of tones.
// The page fills the lists before the run and reads them back after OK.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"

class IValueDesign;

// Whether a cell text is a decimal integer that the editors' number cells accept: 0 only
// when zero is allowed, below 0 only when negative numbers are.
bool IsEditorNumber(const AString& text, bool zeroAllowed, bool negativeAllowed);

class CEditToneMaxkDlg : public CDialog {
public:
    enum { IDD = 518, IDC_TONE_COUNT = 1163, IDC_GRID = 2136 };
    enum { IDS_INVALID_DATA = 38539 };
    enum { kNameColumn = 0, kValueColumn = 1, kNumberColumn = 2 };
    // The most tones the editor takes: each tone is a grid row, and a typed count beyond
    // this would make the dialog build rows without end.
    static const int kMaxTones;

    // (the design whose variables the tone values may use (null: plain numbers), the
    // caption (empty: "Edit Tones/Max Harmonic number"), the prefix of new rows' names,
    // whether the count and the values are fixed, the title of the number column (empty:
    // "MaxK"), the number of rows given none, whether the number column takes 0 and
    // negative numbers, the parent window)
    CEditToneMaxkDlg(IValueDesign* design, const AString& caption, const AString& namePrefix, bool locked,
                     const AString& numberTitle, int defaultNumber, bool zeroAllowed, bool negativeAllowed,
                     CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Takes the three lists from the grid's rows in order, then ends the dialog.
    void OnOK() override;

    CBrevixGrid& GetGrid() { return m_grid; }

    // Exchanged with the caller: the tone count and the three columns in row order.
    int m_numTones = 0;
    std::vector<AString> m_names;
    std::vector<AString> m_values;
    std::vector<AString> m_numbers;

private:
    // The count edit tells the dialog of every change of its text.
    class CCountEdit : public CEdit {
    public:
        std::function<void()> onChange;
        void OnChange() override
        {
            if (onChange) onChange();
        }
    };

    // A new count: rows named prefix + k added at their places, or deleted by name; a
    // count outside 1..kMaxTones is refused and the old one shown again.
    void OnToneCountChange();
    void AddToneRows(int oldCount, int newCount);
    void DeleteToneRows(int oldCount, int newCount);
    void OnGridEvent(int event, int row, int column);
    // 0 when the cell takes the text, else the id of the message that refuses it.
    unsigned CheckCell(int column, const AString& text);
    AString DefaultNumberText() const;

    IValueDesign* m_design;
    AString m_caption;
    AString m_namePrefix;
    bool m_locked;
    AString m_numberTitle;
    int m_defaultNumber;
    bool m_zeroAllowed;
    bool m_negativeAllowed;
    CBrevixGrid m_grid;
    CCountEdit m_countEdit;
    bool m_initialized = false;
    bool m_inCountChange = false;
};
