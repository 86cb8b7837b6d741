// Stands for MFC windows, dialog controls and modal dialogs (CWnd, CButton, CEdit,
// CComboBox, CDialog, DDX). Nothing is drawn: controls are plain state objects that a
// UI driver reads and changes as a user would.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WinMsg.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

using INT_PTR = long;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int CB_ERR = -1;
// An edit that takes typed digits only (a pasted or set text is taken as it is).
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_TOPMOST = 0x40000;
// SetWindowPos: what it leaves as it is.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

class CDialog;

// A window: a dialog or one of its controls. A control has a window while its dialog runs
// (from the template, or a member control bound to the template's control by
// SubclassDlgItem or DDX_Control); messages reach it only then.
class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    explicit CWnd(int id, ControlKind kind = ControlKind::Static) : m_id(id), m_kind(kind) {}

    // Changing the text of a control with a window notifies it (an edit's EN_CHANGE) and
    // repaints it.
    void SetWindowText(const AString& text);
    void GetWindowText(AString& text) const { text = m_text; }
    AString GetWindowText() const { return m_text; }
    int GetWindowTextLength() const { return static_cast<int>(m_text.size()); }
    BOOL ShowWindow(int cmd);
    BOOL EnableWindow(BOOL enable = TRUE);
    bool IsWindowVisible() const { return m_visible; }
    bool IsWindowEnabled() const { return m_enabled; }
    int GetDlgCtrlID() const { return m_id; }
    ControlKind GetKind() const { return m_kind; }
    bool HasWindow() const { return m_hasWindow; }

    // The window that holds this one (a control's dialog, a dialog's owner), or null.
    virtual CWnd* GetParent() const { return m_pParent; }
    // The child control with that id, or null (plain windows hold none).
    virtual CWnd* GetDlgItem(int /*id*/) const { return nullptr; }
    // Makes this object the window of the parent dialog's control with that id: it takes
    // over the control's state and receives its messages until the dialog ends.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Keyboard focus, kept by the running dialog that holds the window. SetFocus answers
    // the window that had it (null when none or when this window has none).
    CWnd* SetFocus();
    // The focused window of the innermost running dialog, or null.
    static CWnd* GetFocus();

    // Messages. The window losing the focus hears of it first, with the window receiving it
    // (null: none); a window that takes the focus back meanwhile cancels the move.
    virtual void OnSetFocus(CWnd* /*oldWnd*/) {}
    virtual void OnKillFocus(CWnd* /*newWnd*/) {}
    // A character typed while the window has the focus.
    virtual void OnChar(UINT /*ch*/, UINT /*repeat*/, UINT /*flags*/) {}
    // Sees key messages of the focused window and its parents before the dialog's own
    // navigation; TRUE swallows the message. The message may be changed on the way.
    virtual BOOL PreTranslateMessage(MSG* /*msg*/) { return FALSE; }
    // Queues a message for the window; its dialog delivers it when the current user action
    // is done (FALSE without a window).
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Painting: the control is asked for its colours (a reflected colour request); a null
    // brush means the default colours. The answer of the last paint is kept.
    virtual HBRUSH CtlColor(CDC* /*dc*/, UINT /*ctlColor*/) { return nullptr; }
    void Invalidate(BOOL /*erase*/ = TRUE) { m_invalid = true; }
    // Paints now when invalidated.
    void UpdateWindow();
    struct PaintedColors {
        bool custom = false;  // the control answered with a brush of its own
        COLORREF text = 0;
        int bkMode = OPAQUE;
        COLORREF background = 0;
        int paints = 0;
    };
    const PaintedColors& GetPaintedColors() const { return m_painted; }
    // Text drawn in pure red by the last paint.
    bool IsDrawnRed() const { return m_painted.custom && m_painted.text == RGB(255, 0, 0); }

    // A message box owned by the window; the installed UI driver answers it (IDOK without one).
    int MessageBox(const AString& text, const AString& caption = AString(), UINT type = 0);

    // Place: the window's rectangle in its parent's client coordinates for a child window
    // (WS_CHILD), in screen coordinates for any other; the client area starts at the
    // window's top-left corner.
    void GetWindowRect(CRect* rect) const;
    void ClientToScreen(CPoint* point) const;
    void ScreenToClient(CPoint* point) const;
    void ScreenToClient(CRect* rect) const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    // Moves and sizes the window unless the flags say otherwise (SWP_NOMOVE, SWP_NOSIZE);
    // activation is not kept. A child window of a dialog put behind one of the dialog's
    // controls (insertAfter, without SWP_NOZORDER) takes its place in the Tab order there.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    DWORD GetStyle() const { return m_visible ? (m_style | WS_VISIBLE) : (m_style & ~WS_VISIBLE); }
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // Ends the window (a control or a child window keeps its object).
    virtual BOOL DestroyWindow();

    // Windows embedded in a dialog (a property sheet): the visible child dialog that holds
    // the control with that id, or null; a click on a tab (false when there is none or the
    // page shown refuses to be left).
    virtual CDialog* FindEmbeddedDialog(int /*id*/) const { return nullptr; }
    // The control holding the focus in the innermost visible embedded dialog that has
    // one (the page shown in an embedded sheet), or null when none has.
    virtual CWnd* GetEmbeddedFocusedControl() const { return nullptr; }
    virtual bool SelectTab(int /*index*/) { return false; }

    // What a user does to a control that the dialog's class supplies (ControlKind::Custom:
    // a grid, a spin button), as a UI driver words it: a selection named by a text, or a
    // text typed into it. False when the control takes no such action.
    virtual bool OnDriverSelect(const AString& /*value*/) { return false; }
    virtual bool OnDriverText(const AString& /*value*/) { return false; }

protected:
    // Told after the text of a control with a window changed.
    virtual void OnWindowTextChanged() {}
    // Takes over the state of the template's control (SubclassDlgItem).
    virtual void AdoptWindow(const CWnd& from);
    // The colour kind this control asks with.
    virtual UINT GetCtlColorKind() const { return CTLCOLOR_STATIC; }
    // The running dialog that keeps this window's focus, or null.
    CDialog* GetFocusOwner() const;
    void Paint();

    int m_id = 0;
    ControlKind m_kind = ControlKind::Static;
    AString m_text;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_hasWindow = false;
    bool m_invalid = false;
    CWnd* m_pParent = nullptr;
    PaintedColors m_painted;
    CRect m_rect;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;

    friend class CDialog;
};

class CButton : public CWnd {
public:
    using CWnd::CWnd;
    CButton() : CWnd(0, ControlKind::PushButton) {}
    int GetCheck() const { return m_check; }
    void SetCheck(int check) { m_check = check; }

private:
    int m_check = BST_UNCHECKED;
};

class CEdit : public CWnd {
public:
    using CWnd::CWnd;
    CEdit() : CWnd(0, ControlKind::Edit) {}

    // Selects characters start..end (end -1: to the end of the text); unless told not to,
    // the caret is scrolled into view.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // How often a selection scrolled the caret into view.
    int GetScrollIntoViewCount() const { return m_scrolls; }

    // The edit's own typing: the character replaces the selection, or goes at the caret;
    // with ES_NUMBER a character other than a digit is refused with a beep.
    void OnChar(UINT ch, UINT repeat, UINT flags) override;

    // A multi-line edit: lines end with "\r\n"; a text ending in a line break has an empty
    // last line. The number of lines (at least 1).
    int GetLineCount() const;
    // The line at index without its line break, cut at maxChars; empty for a bad index.
    AString GetLine(int index, int maxChars) const;
    // The line holding the character at pos (-1: the caret, the start of the selection).
    int LineFromChar(int pos = -1) const;
    // The first character of the line (-1: the caret's line); -1 for a bad index.
    int LineIndex(int line = -1) const;
    // Replaces the selection by the text (an empty text deletes it); the caret goes after
    // the text, and the change is notified.
    void ReplaceSel(const AString& text);
    // The reflected text-change notification (EN_CHANGE): typing and SetWindowText.
    virtual void OnChange() {}

protected:
    void OnWindowTextChanged() override;
    void AdoptWindow(const CWnd& from) override;
    UINT GetCtlColorKind() const override { return CTLCOLOR_EDIT; }

private:
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_scrolls = 0;
};

// A combo box: a list of strings and, for the editable kind, the edit text.
class CComboBox : public CWnd {
public:
    using CWnd::CWnd;
    CComboBox() : CWnd(0, ControlKind::DropList) {}
    // Appends the string, or, in a sorted combo box (CBS_SORT), inserts it before the
    // first item that sorts after it ignoring case; answers its index.
    int AddString(const AString& s);
    void ResetContent()
    {
        m_items.clear();
        m_data.clear();
        m_sel = CB_ERR;
    }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_sel; }
    // Selects an item and shows its text; CB_ERR (and no selection) when out of range.
    int SetCurSel(int index);
    void GetLBText(int index, AString& text) const;
    // The index of the item equal to text ignoring case, or CB_ERR.
    int FindStringExact(const AString& text) const;
    // The first item after startAfter (-1: from the top) that begins with prefix ignoring
    // case, or CB_ERR.
    int FindString(int startAfter, const AString& prefix) const;
    // Selects the item FindString finds; CB_ERR (selection unchanged) when there is none.
    int SelectString(int startAfter, const AString& prefix);
    // Inserts at index (-1: at the end); answers the index or CB_ERR.
    int InsertString(int index, const AString& s);
    // Removes the item; answers the count left or CB_ERR.
    int DeleteString(int index);
    const std::vector<AString>& Items() const { return m_items; }
    // The pointer kept with an item (null until set); it follows its item.
    int SetItemDataPtr(int index, void* data);
    void* GetItemDataPtr(int index) const;
    // Typing into the edit part clears the selection.
    void TypeText(const AString& text)
    {
        m_text = text;
        m_sel = FindStringExact(text);
    }
    // A typed character: the editable kind appends it to its text; a drop-down list selects
    // the next item that begins with it, from the top again after the last.
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    // The reflected selection-change notification (CBN_SELCHANGE): a selection the user
    // made.
    virtual void OnSelChange() {}

protected:
    void AdoptWindow(const CWnd& from) override;
    UINT GetCtlColorKind() const override { return CTLCOLOR_LISTBOX; }

private:
    std::vector<AString> m_items;
    std::vector<void*> m_data;  // per item
    int m_sel = CB_ERR;
};

class CDialog;

// Moves data between a dialog's controls and its fields (DoDataExchange). After a failure
// the exchange stops: the remaining DDX calls of the pass do nothing.
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save != FALSE) {}
    // The control the following checks are about; Fail gives it the focus.
    void PrepareEditCtrl(int id) { m_idLastControl = id; }
    void PrepareCtrl(int id) { m_idLastControl = id; }
    // A field did not validate: the exchange stops with failure. When saving, the prepared
    // control takes the focus and its text is selected.
    void Fail();
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_failed = false;
    int m_idLastControl = 0;
};

void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, bool& value);
void DDX_Text(CDataExchange* dx, int id, AString& value);
// A real number, shown in general notation with 15 significant digits; saving, the text
// must be a number ("Please enter a number." is shown otherwise and the exchange fails).
void DDX_Text(CDataExchange* dx, int id, double& value);
// A decimal integer; saving, the text must be one that fits ("Please enter an integer.").
void DDX_Text(CDataExchange* dx, int id, int& value);
// The edit text of a combo box.
void DDX_CBString(CDataExchange* dx, int id, AString& value);
// The selected index of a combo box.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Binds a member control to the dialog's control with that id, once per run.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Builds the controls from the dialog template of the current module state, runs
    // OnInitDialog and hands the dialog to the UI driver; answers how it ended (IDOK,
    // IDCANCEL, ...) or -1 when the template is not found.
    virtual INT_PTR DoModal();
    // A modeless dialog as a child window of parent (a property page in its sheet): builds
    // the controls, runs OnInitDialog and shows them; FALSE when the template is missing or
    // the dialog already has a window. It lives until DestroyWindow.
    BOOL Create(UINT templateId, CWnd* parent);
    BOOL DestroyWindow() override;
    // Windows the dialog holds besides its template's controls (an embedded property
    // sheet): user actions on controls the dialog lacks go to their visible child dialogs,
    // and they lose their window with the dialog.
    void AddChildWindow(CWnd* child);
    void RemoveChildWindow(CWnd* child);
    CDialog* FindEmbeddedDialog(int id) const override;
    // The child dialogs that are shown in this one (visible, with a window), in the order
    // they were added.
    std::vector<CDialog*> GetShownChildDialogs() const;
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // WM_CLOSE (the title bar's close button): by default the dialog cancels, as with its
    // Cancel button.
    virtual void OnClose();
    // The user closes the dialog from its title bar; false when it is not running.
    bool CloseByUser();
    virtual void DoDataExchange(CDataExchange*) {}
    // WM_DRAWITEM: an owner-drawn control of the dialog asks it to draw one item; the
    // default drawing draws nothing.
    virtual void OnDrawItem(int /*controlId*/, DRAWITEMSTRUCT* /*item*/) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);

    CWnd* GetParent() const override { return m_pParentWnd; }
    CWnd* GetDlgItem(int id) const override;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    // Radio groups: checks the button `check` and unchecks the others of first..last; the
    // id of the checked one of first..last, 0 when none is. A click on a radio button
    // unchecks the other radio buttons next to it in template order (its group).
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    void SetDlgItemText(int id, const AString& text);
    AString GetDlgItemText(int id) const;

    UINT GetTemplateId() const { return m_nIDHelp; }
    bool IsRunning() const { return m_running; }
    bool HasEnded() const { return m_ended; }
    int GetResult() const { return m_result; }
    // The ids of the controls in template order.
    const std::vector<int>& ControlIds() const { return m_order; }

    // What a user does (for UI drivers). A hidden or disabled control does not react (false).
    // A click on a check box toggles it; IDOK and IDCANCEL run OnOK and OnCancel; other
    // buttons go to their BN_CLICKED handler.
    bool ClickButton(int id);
    bool TypeText(int id, const AString& text);
    bool SetCheckState(int id, int check);
    bool SelectItem(int id, const AString& text);
    // A click on tab `index` of an embedded property sheet.
    bool ClickTab(int index);
    // A click into the control: it takes the focus (false when it cannot, or when the
    // control that had it kept it).
    bool FocusControl(int id);
    // A key pressed while the focused control holds the focus (Shift held for Shift+Tab):
    // the control and its parents see it first, then the dialog navigates (Tab and
    // Shift+Tab to the next or previous control that takes the focus, Enter clicks the
    // default button). False when no control has the focus.
    bool PressKey(int virtualKey, bool shift = false);
    // Clicks into the control and types the characters one by one.
    bool TypeChars(int id, const AString& chars);

    // The control holding the focus, or null; a control of a child dialog that acts as a
    // control of this one (DS_CONTROL) when the focus is there.
    CWnd* GetFocusedControl() const;
    // The id of the control a child window was put behind in the Tab order (SetWindowPos),
    // 0 when none.
    int GetChildTabAnchor(const CWnd* child) const;
    CWnd* GetEmbeddedFocusedControl() const override;
    // Tells the dialog that its focus moved to a control (it gives it the focus if needed,
    // selects an edit's text and makes a push button, else the template's default
    // button, the default).
    void GotoDlgCtrl(CWnd* control);
    // The id of the default button, 0 when none.
    int GetDefID() const { return m_defId; }
    // Delivers the posted messages, in order.
    void PumpMessages();

protected:
    // The template of that id: the current module's (null when it has none).
    virtual const DialogResource* FindTemplate(UINT templateId) const;
    // For an editor of what its opener gives it: its OK on fields left as they opened gives
    // that back, so the dialog it was opened from counts no change by it. (Any other
    // dialog's OK, such as one that makes or chooses something, is a change of its opener.)
    void GivesBackWhenLeftAsOpened() { m_givesBack = true; }

    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

private:
    bool m_givesBack = false;
    void CreateControls(const DialogResource& t);
    void DestroyControls();
    bool IsUsable(int id) const;
    bool CanTakeFocus(const CWnd* w) const;
    // Moves the focus; true when it ends on the target.
    bool ChangeFocus(CWnd* target);
    // The parent dialog when this dialog acts as one of its controls (DS_CONTROL), else null.
    CDialog* ControlHost() const;
    // The outermost dialog of the ControlHost chain (this one when it has no host).
    CDialog* NavigationRoot();
    // Takes the focus away from `old` (a control, or a DS_CONTROL child holding the focus),
    // telling the control that loses it.
    static void LoseFocus(CWnd* old, CWnd* to);
    // The control a focus holder stands for (through DS_CONTROL children).
    static CWnd* Innermost(CWnd* focus);
    // Makes the child (a DS_CONTROL child dialog) this dialog's focus holder, up to the
    // outermost host; `to` is the control that gets the focus. False when the control
    // losing it took it back.
    bool TakeFocusFor(CWnd* child, CWnd* to);
    // The controls Tab visits: this dialog's in template order with those of the DS_CONTROL
    // children after the control each was put behind.
    void CollectTabStops(std::vector<std::pair<CDialog*, CWnd*>>& stops);
    // Routes a key message: PreTranslateMessage from the window up to the dialog, then
    // the dialog's navigation.
    void RouteKey(MSG& msg);
    void Navigate(bool backward);
    int TemplateDefId() const;
    bool Subclass(int id, CWnd& control);
    // The dialog a user action on that control reaches: this one, or an embedded child.
    CDialog* ActionTarget(int id);
    void Post(const MSG& msg) { m_posted.push_back(msg); }

    std::map<int, CWnd*> m_controls;
    std::vector<std::unique_ptr<CWnd>> m_owned;
    std::vector<int> m_order;
    std::vector<MSG> m_posted;
    std::vector<CWnd*> m_children;
    std::map<const CWnd*, int> m_childAnchors;
    CWnd* m_focus = nullptr;
    int m_defId = 0;
    bool m_running = false;
    bool m_ended = false;
    int m_result = IDCANCEL;

    friend class CWnd;
};

// Plays the user of a modal dialog: reads and sets controls, clicks, ends the dialog.
class IUiDriver {
public:
    virtual ~IUiDriver() = default;
    virtual void RunDialog(CDialog& dlg) = 0;
    // A message box shown by a window: the button the user presses (IDOK by default).
    virtual int MessageBox(const AString& /*text*/, const AString& /*caption*/, UINT /*type*/) { return IDOK; }
    // The system sound of that kind was played (MessageBeep).
    virtual void Beep(UINT /*type*/) {}
    // True when the driver changes a dialog only by the user's actions (PerformUiAction), so
    // the dialog can tell whether the user left it as it opened; a driver that calls into the
    // dialog may have changed anything.
    virtual bool PlaysUserActionsOnly() const { return false; }
};

// Plays the system sound of a kind (MB_OK, MB_ICONERROR, ...): the installed UI driver
// hears of it.
BOOL MessageBeep(UINT type);

// Installs the driver every DoModal hands its dialog to (null: the batch default, which
// ends every dialog with Cancel); answers the previous one.
IUiDriver* AfxSetUiDriver(IUiDriver* driver);
IUiDriver* AfxGetUiDriver();
