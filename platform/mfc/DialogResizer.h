// Stands for the platform's resizable dialog and its dialog item resizer: controls are
// registered by name with the edges they keep to, and follow each size change of the dialog;
// the size the dialog first had is the least it can be given.
#pragma once

#include "platform/mfc/Dialog.h"

#include <vector>

class CDlgItemResizer {
public:
    // Which edges of the dialog a control follows: moving with the right or bottom edge, or
    // stretching with it.
    enum : unsigned { kMoveX = 1, kMoveY = 2, kSizeX = 4, kSizeY = 8 };

    // The dialog whose controls follow its size (not owned); its current size is the start.
    void Attach(CWnd* dialog);
    // Registers a control of the dialog under a name; false when the dialog has none of that
    // id or the name is taken.
    bool Add(const AString& name, int controlId, unsigned how);
    // The control registered under the name, or null.
    CWnd* Find(const AString& name) const;
    // The dialog was given a new client size: every registered control moves and stretches
    // by the change since the last size.
    void Resize(int width, int height);
    void Clear() { m_items.clear(); }

private:
    struct Item {
        AString name;
        int id;
        unsigned how;
    };
    CWnd* m_dialog = nullptr;
    std::vector<Item> m_items;
    int m_width = 0;
    int m_height = 0;
};

class CResizableDialog : public CDialog {
public:
    using CDialog::CDialog;

    // What a user does: drags the dialog's border to that size. The size is held to the
    // least size; the dialog and its controls follow it (OnSize). False while the dialog
    // does not run.
    bool ResizeTo(int width, int height);
    // The least size: the size of the dialog at its first size query (0 before).
    CSize GetMinimumSize() const { return m_minimum; }
    CSize GetSize() const;

protected:
    // Sizes the dialog to hold its template's controls when it has no size of its own, and
    // takes that size as the least size.
    BOOL OnInitDialog() override;
    // The dialog's client area has its new size.
    virtual void OnSize(UINT type, int width, int height);
    // The first query records the least size; later ones only report it.
    virtual void OnGetMinMaxInfo(CSize& minimum);

    CDlgItemResizer m_resizer;

private:
    CSize m_minimum;
    bool m_minimumKnown = false;
};
