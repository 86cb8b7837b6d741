/*
 * Runs dialogs and their controls in memory, with a driver standing in for the user. DoModal
 * builds the controls from a template, lets OnInitDialog fill them, delivers posted messages,
 * hands over to the driver and finally takes the controls down; Create starts a child dialog
 * without the modal stack or the driver. User actions look up the dialog that has the id, move the
 * focus, change the control, call its handler and then pump posted messages. DDX functions carry
 * values between members and controls. A table keyed by dialog records what the user changed, also
 * through nested dialogs.
 */
#include "platform/mfc/Dialog.h"

#include "platform/mfc/App.h"
#include "platform/mfc/DialogEdits.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/Static.h"
#include "platform/mfc/UiDriver.h"

#include <algorithm>
#include <unordered_map>
#include <cstdio>

int CComboBox::AddString(const AString& s)
{
    std::size_t at = m_items.size();
    if (GetStyle() & CBS_SORT) {
        // The new entry goes behind those that compare equal, so adding b to a, b, c lands at
        // index 2.
        at = 0;
        while (at < m_items.size() && m_items[at].CompareNoCase(s) <= 0) ++at;
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), s);
    m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
    // Keeps m_sel on the same entry: with entry 1 selected, an insert at 1 makes it 2. CB_ERR is
    // tested first because the cast would turn a negative value into a huge index.
    if (m_sel != CB_ERR && static_cast<std::size_t>(m_sel) >= at) ++m_sel;
    return static_cast<int>(at);
}

// The text follows the entry for a valid index; another index just drops the selection and leaves
// m_text as it is.
int CComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount()) {
        m_sel = CB_ERR;
        return CB_ERR;
    }
    m_sel = index;
    m_text = m_items[static_cast<std::size_t>(index)];
    return index;
}

void CComboBox::GetLBText(int index, AString& text) const
{
    text = (index >= 0 && index < GetCount()) ? m_items[static_cast<std::size_t>(index)] : AString();
}

int CComboBox::FindStringExact(const AString& text) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].EqualsNoCase(text)) return static_cast<int>(i);
    return CB_ERR;
}

// Looks from the entry behind startAfter to the end and does not wrap: 2 starts at entry 3, a
// negative value at entry 0. A caller that wants to wrap asks again with -1, as OnChar does.
int CComboBox::FindString(int startAfter, const AString& prefix) const
{
    const std::size_t n = prefix.size();
    for (std::size_t i = startAfter < 0 ? 0 : static_cast<std::size_t>(startAfter) + 1; i < m_items.size(); ++i)
        if (m_items[i].size() >= n && AString(m_items[i].substr(0, n)).EqualsNoCase(prefix)) return static_cast<int>(i);
    return CB_ERR;
}

int CComboBox::SelectString(int startAfter, const AString& prefix)
{
    int index = FindString(startAfter, prefix);
    return index == CB_ERR ? CB_ERR : SetCurSel(index);
}

// A negative index hands over to AddString, which may sort. Otherwise the entry goes exactly where
// asked, even in a sorted box, and an index equal to the count appends.
int CComboBox::InsertString(int index, const AString& s)
{
    if (index < 0) return AddString(s);
    if (index > GetCount()) return CB_ERR;
    m_items.insert(m_items.begin() + index, s);
    m_data.insert(m_data.begin() + index, nullptr);
    // CB_ERR cannot pass this test, since index is not negative here.
    if (m_sel >= index) ++m_sel;
    return index;
}

// Returns the number of entries left. Deleting the selected entry clears the selection, and
// deleting one before it moves m_sel down: with 3 selected, deleting 1 leaves 2.
int CComboBox::DeleteString(int index)
{
    if (index < 0 || index >= GetCount()) return CB_ERR;
    m_items.erase(m_items.begin() + index);
    m_data.erase(m_data.begin() + index);
    if (m_sel == index)
        m_sel = CB_ERR;
    else if (m_sel > index)
        --m_sel;
    return GetCount();
}

void CComboBox::OnChar(UINT ch, UINT, UINT)
{
    const AString typed(static_cast<wchar_t>(ch));
    if (GetKind() != ControlKind::DropList) {
        TypeText(GetWindowText() + typed);
        return;
    }
    // Repeating a letter steps through the entries that start with it and then wraps. With Ann,
    // Bob, Bill and Bob selected, b goes to Bill; the next b finds nothing behind it and the
    // second search returns to Bob.
    int index = FindString(m_sel, typed);
    if (index == CB_ERR) index = FindString(-1, typed);
    if (index != CB_ERR) SetCurSel(index);
}

void CComboBox::AdoptWindow(const CWnd& from)
{
    CWnd::AdoptWindow(from);
    if (auto* c = dynamic_cast<const CComboBox*>(&from)) {
        m_items = c->m_items;
        m_data = c->m_data;
        // Keeps one data slot for each entry, which the insert, delete and data methods count on
        // when they use one index for both vectors.
        m_data.resize(m_items.size(), nullptr);
        m_sel = c->m_sel;
    }
}

// The box keeps the bare pointer and does not own it: DeleteString drops the slot without freeing
// what it points to.
int CComboBox::SetItemDataPtr(int index, void* data)
{
    if (index < 0 || index >= GetCount()) return CB_ERR;
    m_data[static_cast<std::size_t>(index)] = data;
    return 0;
}

void* CComboBox::GetItemDataPtr(int index) const
{
    return index >= 0 && index < GetCount() ? m_data[static_cast<std::size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------------------------------
// CWnd

namespace {

// The running dialogs, innermost last.
std::vector<CDialog*>& RunningDialogs()
{
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

// What the user did to a dialog, from its last start on (DoModal or Create).
struct UserEdits {
    // Set by NoteUserChange, or by DoModal before the driver starts when that driver does more
    // than play user actions.
    bool changed = false;
    bool byCalls = false;  // played by a driver that calls into it: its pages tell nothing
    int nestedRuns = 0;    // modal dialogs opened while it runs
    int nestedTaken = 0;   // of them, those that ended otherwise than with Cancel
};
// The key is an address, so the destructor of the dialog erases its entry; otherwise a later
// dialog at the same address would inherit the old record.
std::unordered_map<const CDialog*, UserEdits>& EditsOfDialogs()
{
    static std::unordered_map<const CDialog*, UserEdits> edits;
    return edits;
}

// The modal dialog the dialog is shown in (itself when it is no child window).
CDialog* ModalRootOf(CDialog* dialog)
{
    // The loop tests the style of the dialog found so far, not of the window being visited, so it
    // passes over parents that are not dialogs and stops at the first dialog without WS_CHILD.
    CDialog* root = dialog;
    for (CWnd* w = dialog->GetParent(); w && (root->GetStyle() & WS_CHILD); w = w->GetParent())
        if (auto* d = dynamic_cast<CDialog*>(w)) root = d;
    return root;
}

// Around a click or a key that may end the modal dialog or open another one: the user
// changed something unless it did either (a dialog opened tells its own outcome).
class ClickEdits {
public:
    // Takes the root's counters before the action, so the object must be made before the handler
    // runs; Done compares them afterwards.
    explicit ClickEdits(CDialog* dialog)
        : m_dialog(dialog), m_root(ModalRootOf(dialog)), m_runs(EditsOfDialogs()[m_root].nestedRuns),
          m_taken(EditsOfDialogs()[m_root].nestedTaken)
    {
    }
    void Done()
    {
        // An ended root needs no note here: its outcome is in m_result, which DoModal judges for
        // the dialog outside it.
        if (m_root->HasEnded()) return;
        // If nestedRuns went from 2 to 3 while nestedTaken stayed the same, the click opened a
        // dialog that gave nothing back, and no change is noted. With both raised, or with no
        // dialog opened, it is a change.
        const UserEdits& now = EditsOfDialogs()[m_root];
        // What a dialog opened by it took is a change of the page it was opened from.
        if (now.nestedRuns == m_runs || now.nestedTaken != m_taken) NoteUserChange(*m_dialog);
    }

private:
    CDialog* m_dialog;
    CDialog* m_root;
    int m_runs;
    int m_taken;
};

} // namespace

bool IsLeftAsOpened(const CDialog& dialog)
{
    // A dialog that never ran as the platform's (one that runs itself) may have changed anything.
    const auto it = EditsOfDialogs().find(&dialog);
    if (it == EditsOfDialogs().end() || it->second.changed) return false;
    // A page of a dialog played by calls may have been changed by them.
    CDialog* root = ModalRootOf(const_cast<CDialog*>(&dialog));
    const auto rootEdits = EditsOfDialogs().find(root);
    return root == &dialog || rootEdits == EditsOfDialogs().end() || !rootEdits->second.byCalls;
}

CDialog::~CDialog() { EditsOfDialogs().erase(this); }

// Marks the page and also the modal dialog around it, so that IsLeftAsOpened answers for the whole
// dialog when DoModal asks about a change made in a page.
void NoteUserChange(CDialog& dialog)
{
    EditsOfDialogs()[&dialog].changed = true;
    EditsOfDialogs()[ModalRootOf(&dialog)].changed = true;
}

void CWnd::SetWindowText(const AString& text)
{
    m_text = text;
    // Without a window the text is just stored, with no change notice and no paint. CreateControls
    // depends on this: it sets the template's texts before it sets m_hasWindow.
    if (!m_hasWindow) return;
    OnWindowTextChanged();
    Invalidate();
    UpdateWindow();
}

// Returns whether the window was visible before. It paints on a real change, so repeating the same
// call does not raise the paint count.
BOOL CWnd::ShowWindow(int cmd)
{
    bool was = m_visible;
    m_visible = cmd != SW_HIDE;
    if (m_hasWindow && was != m_visible) Paint();
    return was;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    const bool wasEnabled = m_enabled;
    m_enabled = enable != FALSE;
    if (m_hasWindow && wasEnabled != m_enabled) Paint();
    return wasEnabled ? FALSE : TRUE;  // whether it was disabled
}

// Takes over place, style, id, state and parent of another window and starts a fresh paint record.
// The source keeps its m_hasWindow here; Subclass clears it afterwards, so that one of the two
// counts as the window.
void CWnd::AdoptWindow(const CWnd& from)
{
    m_rect = from.m_rect;
    m_style = from.m_style;
    m_exStyle = from.m_exStyle;
    m_id = from.m_id;
    m_kind = from.m_kind;
    m_text = from.m_text;
    m_visible = from.m_visible;
    m_enabled = from.m_enabled;
    m_pParent = from.m_pParent;
    m_hasWindow = true;
    m_invalid = false;
    m_painted = PaintedColors();
}

// Adds up the places on the way out. A point (0, 0) in a button at (10, 5), on a child page at
// (20, 30) of a top-level dialog at (100, 100), becomes (130, 135).
void CWnd::ClientToScreen(CPoint* point) const
{
    // Child windows add their place in their parent's client area up to a top-level window.
    const CWnd* w = this;
    // The depth limit ends the walk even if the parent links form a ring.
    for (int depth = 0; w && depth < 64; ++depth) {
        point->x += w->m_rect.left;
        point->y += w->m_rect.top;
        if (!(w->m_style & WS_CHILD)) break;
        w = w->GetParent();
    }
}

void CWnd::ScreenToClient(CPoint* point) const
{
    // The window's own origin in screen coordinates is the distance to take off: with an origin of
    // (130, 135), the screen point (133, 140) becomes (3, 5).
    CPoint origin;
    ClientToScreen(&origin);
    point->x -= origin.x;
    point->y -= origin.y;
}

void CWnd::ScreenToClient(CRect* rect) const
{
    CPoint origin;
    ClientToScreen(&origin);
    rect->OffsetRect(-origin.x, -origin.y);
}

void CWnd::GetWindowRect(CRect* rect) const
{
    *rect = m_rect;
    // m_rect of a child is relative to its parent's client area, so it is shifted by the parent's
    // origin; without WS_CHILD it is in screen coordinates already.
    const CWnd* parent = (m_style & WS_CHILD) ? GetParent() : nullptr;
    if (!parent) return;
    CPoint origin;
    parent->ClientToScreen(&origin);
    rect->OffsetRect(origin.x, origin.y);
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    m_rect = CRect(x, y, x + width, y + height);
    return TRUE;
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    CRect r = m_rect;
    // The move comes before the size, because the new right and bottom are measured from the moved
    // corner. (10, 10, 60, 30) put at (20, 40) with size 80 by 25 is first (20, 40, 70, 60), then
    // (20, 40, 100, 65).
    if (!(flags & SWP_NOMOVE)) r.OffsetRect(x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + width;
        r.bottom = r.top + height;
    }
    m_rect = r;
    // There is no real stacking order here. The parent remembers the id of the control this window
    // was put behind, and CollectTabStops uses it to place the page's controls in the tab order.
    if (insertAfter && !(flags & SWP_NOZORDER) && (m_style & WS_CHILD))
        if (auto* dlg = dynamic_cast<CDialog*>(GetParent())) dlg->m_childAnchors[this] = insertAfter->GetDlgCtrlID();
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    const DWORD was = GetStyle();
    m_style = (m_style & ~remove) | add;
    // Visibility lives in m_visible, so the WS_VISIBLE bit is moved there and then stripped from
    // m_style. The add is handled last and wins when both masks name the bit.
    if (remove & WS_VISIBLE) m_visible = false;
    if (add & WS_VISIBLE) m_visible = true;
    m_style &= ~WS_VISIBLE;
    return was != GetStyle() ? TRUE : FALSE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    const DWORD was = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    return was != m_exStyle ? TRUE : FALSE;
}

// The object itself stays alive; it just stops counting as a window. A second call finds no window
// and returns FALSE.
BOOL CWnd::DestroyWindow()
{
    if (!m_hasWindow) return FALSE;
    m_hasWindow = false;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    auto* dlg = dynamic_cast<CDialog*>(parent);
    return dlg && dlg->Subclass(static_cast<int>(id), *this) ? TRUE : FALSE;
}

CDialog* CWnd::GetFocusOwner() const
{
    if (!m_hasWindow) return nullptr;
    // The nearest running dialog among the window and its parents keeps the focus.
    const CWnd* w = this;
    for (int depth = 0; w && depth < 64; ++depth, w = w->GetParent())
        if (auto* d = dynamic_cast<CDialog*>(const_cast<CWnd*>(w)); d && d->IsRunning()) return d;
    return nullptr;
}

// Returns what the owning dialog had as its focus before, whether or not the change held. Null can
// mean that nothing had the focus, that no running dialog was found, or that the window is that
// dialog itself.
CWnd* CWnd::SetFocus()
{
    CDialog* owner = GetFocusOwner();
    if (!owner || owner == this) return nullptr;
    CWnd* previous = owner->m_focus;
    owner->ChangeFocus(this);
    return previous;
}

// Asks the innermost modal dialog. Dialogs started by Create are not on that list and are reached
// through their host's focus.
CWnd* CWnd::GetFocus()
{
    auto& running = RunningDialogs();
    return running.empty() ? nullptr : running.back()->GetFocusedControl();
}

// TRUE means queued, not delivered: PumpMessages drops the message if the dialog has ended or the
// window is no longer one of its controls by then.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* owner = GetFocusOwner();
    if (!owner) return FALSE;
    MSG msg;
    msg.hwnd = this;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    owner->Post(msg);
    return TRUE;
}

void CWnd::UpdateWindow()
{
    if (m_invalid) Paint();
}

void CWnd::Paint()
{
    m_invalid = false;
    if (!m_hasWindow) return;
    // Nothing is drawn. CtlColor sets colours on a scratch device context, and the outcome is
    // recorded in m_painted, with system colours for what the handler left alone.
    CDC dc;
    HBRUSH brush = CtlColor(&dc, GetCtlColorKind());
    PaintedColors p;
    // The count is carried over from the old record, since the whole record is replaced below.
    p.paints = m_painted.paints + 1;
    p.custom = brush != nullptr;
    p.text = dc.IsTextColorSet() ? dc.GetTextColor() : GetSysColor(COLOR_WINDOWTEXT);
    p.bkMode = dc.GetBkMode();
    p.background = brush ? brush->GetColor() : GetSysColor(COLOR_WINDOW);
    m_painted = p;
}

int CWnd::MessageBox(const AString& text, const AString& caption, UINT type)
{
    // Without a driver nobody can answer, and the result is IDOK whatever the type of box.
    IUiDriver* driver = AfxGetUiDriver();
    return driver ? driver->MessageBox(text, caption, type) : IDOK;
}

// ---------------------------------------------------------------------------------------
// CEdit

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // End is settled before start, because a negative start copies it. With 5 characters, (0, -1)
    // selects 0 to 5 and (4, 1) is stored as 1 to 4. The stored start is never behind the stored
    // end, so OnChar and ReplaceSel can use their difference as a length.
    const int n = GetWindowTextLength();
    if (end < 0 || end > n) end = n;
    if (start < 0) start = end;  // -1: no selection, the caret stays at the end
    if (start > n) start = n;
    m_selStart = start < end ? start : end;
    m_selEnd = start < end ? end : start;
    if (!noScroll) ++m_scrolls;
}

void CEdit::GetSel(int& start, int& end) const
{
    start = m_selStart;
    end = m_selEnd;
}

void CEdit::OnChar(UINT ch, UINT, UINT)
{
    // A digits-only edit refuses any other character with the default sound.
    if ((GetStyle() & ES_NUMBER) && (ch < L'0' || ch > L'9')) {
        MessageBeep(0);
        return;
    }
    // The selection is cut to the present length because a text stored while there is no window
    // does not reset it, and replace throws when its start lies behind the end of the text.
    const int n = GetWindowTextLength();
    int a = m_selStart > n ? n : m_selStart;
    int b = m_selEnd > n ? n : m_selEnd;
    // The character takes the place of the selection: with abcd and 1 to 3 selected, x gives axd
    // and leaves the caret at 2.
    AString text = GetWindowText();
    text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), 1, static_cast<wchar_t>(ch));
    SetWindowText(text);
    // Must follow SetWindowText, whose change notice puts the caret at the end of the text.
    m_selStart = m_selEnd = a + 1;
}

namespace {

// Start of each line of a multi-line text.
std::vector<int> LineStarts(const AString& text)
{
    std::vector<int> starts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == L'\r' && text[i + 1] == L'\n') starts.push_back(static_cast<int>(i + 2));
    return starts;
}

} // namespace

int CEdit::GetLineCount() const { return static_cast<int>(LineStarts(m_text).size()); }

AString CEdit::GetLine(int index, int maxChars) const
{
    const std::vector<int> starts = LineStarts(m_text);
    if (index < 0 || index >= static_cast<int>(starts.size()) || maxChars <= 0) return AString();
    const std::size_t begin = static_cast<std::size_t>(starts[static_cast<std::size_t>(index)]);
    std::size_t end = m_text.find(L"\r\n", begin);
    if (end == AString::npos) end = m_text.size();
    return AString(m_text.substr(begin, std::min(end - begin, static_cast<std::size_t>(maxChars))));
}

int CEdit::LineFromChar(int pos) const
{
    if (pos < 0) pos = m_selStart;
    const std::vector<int> starts = LineStarts(m_text);
    int line = 0;
    while (line + 1 < static_cast<int>(starts.size()) && starts[static_cast<std::size_t>(line + 1)] <= pos) ++line;
    return line;
}

// A negative line means the one with the start of the selection; a line behind the last gives -1.
int CEdit::LineIndex(int line) const
{
    if (line < 0) line = LineFromChar(-1);
    const std::vector<int> starts = LineStarts(m_text);
    return line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)] : -1;
}

void CEdit::ReplaceSel(const AString& text)
{
    const int n = GetWindowTextLength();
    const int a = std::min(m_selStart, n), b = std::min(m_selEnd, n);
    // Changes m_text directly, since SetWindowText would send the caret to the end of the whole
    // text instead of the end of the inserted part. For that reason it has to call OnChange
    // itself.
    m_text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), text);
    m_selStart = m_selEnd = a + static_cast<int>(text.size());
    Invalidate();
    OnChange();
}

void CEdit::OnWindowTextChanged()
{
    // A new text leaves the caret at its end.
    m_selStart = m_selEnd = GetWindowTextLength();
    OnChange();
}

void CEdit::AdoptWindow(const CWnd& from)
{
    CWnd::AdoptWindow(from);
    // The selection the member had belonged to its former text, so it starts again at the end of
    // the adopted one.
    m_selStart = m_selEnd = GetWindowTextLength();
    m_scrolls = 0;
}

namespace {

CButton* AsButton(CWnd* w)
{
    if (!w) return nullptr;
    switch (w->GetKind()) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox: return static_cast<CButton*>(w);
    default: return nullptr;
    }
}

// The kind is enough for the cast: CreateControls builds a CComboBox for both kinds, and Subclass
// lets no other class take such a control over.
CComboBox* AsCombo(CWnd* w)
{
    return (w && (w->GetKind() == ControlKind::ComboBox || w->GetKind() == ControlKind::DropList))
               ? static_cast<CComboBox*>(w)
               : nullptr;
}

} // namespace

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    // After one failed exchange the later ones do nothing. The first bad field thus keeps the
    // focus, and the members behind it keep their old values; those read before it are already
    // stored.
    if (dx->m_failed) return;
    CButton* b = AsButton(dx->m_pDlgWnd->GetDlgItem(id));
    if (!b) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

void DDX_Check(CDataExchange* dx, int id, bool& value)
{
    if (dx->m_failed) return;
    int v = value ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(dx, id, v);
    // The third state of a check box does not fit a bool and reads as false. A failed exchange
    // leaves value alone.
    if (dx->m_bSaveAndValidate && !dx->m_failed) value = v == BST_CHECKED;
}

void DDX_Text(CDataExchange* dx, int id, AString& value)
{
    if (dx->m_failed) return;
    CWnd* w = dx->m_pDlgWnd->GetDlgItem(id);
    if (!w) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        w->GetWindowText(value);
    else
        w->SetWindowText(value);
}

void DDX_CBString(CDataExchange* dx, int id, AString& value)
{
    if (dx->m_failed) return;
    CComboBox* c = AsCombo(dx->m_pDlgWnd->GetDlgItem(id));
    if (!c) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        c->GetWindowText(value);
    else
        c->TypeText(value);
}

namespace {

constexpr UINT kExclamationIcon = 0x30;

// Tells the user that a field does not read, as the platform does, in a box captioned
// with the application's name.
void ReportBadField(CDataExchange* dx, const wchar_t* text)
{
    const AFX_MODULE_STATE* state = AfxGetModuleState();
    const wchar_t* app = state && state->m_pCurrentWinApp ? state->m_pCurrentWinApp->m_pszAppName : L"";
    dx->m_pDlgWnd->MessageBox(AString(text), AString(app), kExclamationIcon);
}

// Fifteen significant digits hide the rounding of a binary double: 0.1 shows as 0.1, where
// seventeen would show 0.10000000000000001. The output is plain ASCII digits and signs, so
// widening it character by character is enough.
AString FormatReal(double value)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return AString(std::wstring(buffer, buffer + (n > 0 ? n : 0)));
}

// A number field: shown in the given form, read back whole or refused with the given message.
template <class T>
void ExchangeNumber(CDataExchange* dx, int id, T& value, const AString& shown, const wchar_t* refusal)
{
    if (dx->m_failed) return;
    CWnd* w = dx->m_pDlgWnd->GetDlgItem(id);
    if (!w) {
        dx->Fail();
        return;
    }
    if (!dx->m_bSaveAndValidate) {
        w->SetWindowText(shown);
        return;
    }
    // Comes before the text is read because Fail uses m_idLastControl to find the field that gets
    // the focus.
    dx->PrepareEditCtrl(id);
    // The number goes into a local first, so a text that does not read leaves the member as it
    // was. The box is shown before Fail moves the focus, and the user comes back to the field.
    T read = 0;
    if (!w->GetWindowText().IsNumber(read)) {
        ReportBadField(dx, refusal);
        dx->Fail();
        return;
    }
    value = read;
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    ExchangeNumber(dx, id, value, FormatReal(value), L"Please enter a number.");
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    ExchangeNumber(dx, id, value, AString(std::to_wstring(value)), L"Please enter an integer.");
}

// While saving, puts the focus on the field named last and selects its whole text, so that typing
// replaces the bad value. While loading, or with no field named, it just sets the flag.
void CDataExchange::Fail()
{
    m_failed = true;
    if (!m_bSaveAndValidate || !m_idLastControl) return;
    CWnd* w = m_pDlgWnd->GetDlgItem(m_idLastControl);
    if (!w) return;
    w->SetFocus();
    if (auto* e = dynamic_cast<CEdit*>(w)) e->SetSel(0, -1);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (dx->m_failed) return;
    // The exchange runs again with each UpdateData, but a member is bound once: after the first
    // time it has a window and is left alone.
    if (control.HasWindow()) return;
    if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) dx->Fail();
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    if (dx->m_failed) return;
    CComboBox* c = AsCombo(dx->m_pDlgWnd->GetDlgItem(id));
    if (!c) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

void CDialog::CreateControls(const DialogResource& t)
{
    // Clears what an earlier run may have left, since ids still in m_controls would make the new
    // controls look like duplicates.
    DestroyControls();
    SetWindowText(t.title ? t.title : L"");
    for (std::size_t i = 0; i < t.count; ++i) {
        const ControlResource& c = t.controls[i];
        std::unique_ptr<CWnd> w;
        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox: w = std::make_unique<CButton>(c.id, c.kind); break;
        case ControlKind::Edit: w = std::make_unique<CEdit>(c.id, c.kind); break;
        case ControlKind::ComboBox:
        case ControlKind::DropList: w = std::make_unique<CComboBox>(c.id, c.kind); break;
        case ControlKind::Static:
        case ControlKind::Custom: w = std::make_unique<CWnd>(c.id, c.kind); break;
        }
        if (auto* combo = dynamic_cast<CComboBox*>(w.get())) {
            // The template's entries, each ended by a line break.
            const AString entries(c.text ? c.text : L"");
            // An entry counts when its line break is found: One\nTwo\n adds two entries, and text
            // behind the last break is not added.
            for (std::size_t at = 0, end; (end = entries.find(L'\n', at)) != AString::npos; at = end + 1)
                combo->AddString(AString(entries.substr(at, end - at)));
        } else {
            w->SetWindowText(c.text ? c.text : L"");
        }
        w->m_rect = CRect(c.x, c.y, c.x + c.cx, c.y + c.cy);
        // The child bit is what makes the coordinate methods go on to the parent and add its
        // place.
        w->m_style = c.style | WS_CHILD;
        // Static texts may share an id (-1); only the first is reachable by id.
        if (m_controls.count(c.id)) continue;
        // A duplicate is destroyed with w and enters none of the lists. The ids in m_order are
        // therefore exactly the keys of m_controls, which the loops that look up m_controls[id]
        // depend on.
        w->m_pParent = this;
        w->m_hasWindow = true;
        m_order.push_back(c.id);
        // The map holds plain pointers and m_owned holds the ownership. They part when Subclass
        // puts a member in the map while the template's control stays in m_owned.
        m_controls[c.id] = w.get();
        m_owned.push_back(std::move(w));
    }
    m_defId = TemplateDefId();
}

void CDialog::DestroyControls()
{
    // Embedded windows go first; they may still read the controls.
    std::vector<CWnd*> children;
    // The list is emptied before the walk because a child dialog's DestroyWindow calls
    // RemoveChildWindow on its parent, which would erase from the vector being walked.
    children.swap(m_children);
    m_childAnchors.clear();
    for (CWnd* child : children) child->DestroyWindow();
    // Member controls bound to the template's controls lose their window with the dialog.
    for (auto& [id, w] : m_controls) {
        // Has to run before m_owned is cleared, since the map still points at the controls freed
        // there.
        w->m_hasWindow = false;
        w->m_pParent = nullptr;
    }
    m_controls.clear();
    m_owned.clear();
    m_order.clear();
    m_posted.clear();
    m_focus = nullptr;
    m_defId = 0;
}

bool CDialog::Subclass(int id, CWnd& control)
{
    auto it = m_controls.find(id);
    // Binding needs a running dialog, a known id and a member that has no window yet, so one
    // member cannot stand for two controls.
    if (!m_running || it == m_controls.end() || it->second == &control || control.HasWindow()) return false;
    CWnd* from = it->second;
    // Only the template's own control can be taken over, once.
    bool own = false;
    for (const auto& w : m_owned) own = own || w.get() == from;
    if (!own) return false;
    // The member must be a control of the template's kind.
    const bool edit = from->GetKind() == ControlKind::Edit;
    const bool combo = from->GetKind() == ControlKind::ComboBox || from->GetKind() == ControlKind::DropList;
    if (edit != (dynamic_cast<CEdit*>(&control) != nullptr) || combo != (dynamic_cast<CComboBox*>(&control) != nullptr))
        return false;
    control.AdoptWindow(*from);
    // The template's control stays in m_owned but stops being a window. The focus and the map
    // entry move on to the member, so later lookups by id reach the member.
    from->m_hasWindow = false;
    if (m_focus == from) m_focus = &control;
    // The dialog does not own the member, which must therefore live until DestroyControls has let
    // go of it.
    it->second = &control;
    return true;
}

// The first default push button in template order wins, then IDOK if the template has it. Zero
// means that Enter clicks nothing.
int CDialog::TemplateDefId() const
{
    for (int id : m_order)
        if (m_controls.at(id)->GetKind() == ControlKind::DefPushButton) return id;
    return m_controls.count(IDOK) ? IDOK : 0;
}

const DialogResource* CDialog::FindTemplate(UINT templateId) const
{
    return AfxGetResources().FindDialog(templateId);
}

INT_PTR CDialog::DoModal()
{
    const DialogResource* t = FindTemplate(m_nIDHelp);
    // Without a template the call returns before it touches any state, so there is nothing to
    // undo.
    if (!t) return -1;
    m_running = true;
    m_ended = false;
    m_result = IDCANCEL;
    // A new run starts with a clean record, so changes from an earlier run of the same object do
    // not count.
    EditsOfDialogs()[this] = UserEdits();
    // Read before this dialog is added to the list, when the last entry is still the dialog it was
    // opened from.
    CDialog* outer = RunningDialogs().empty() ? nullptr : RunningDialogs().back();
    if (outer) ++EditsOfDialogs()[outer].nestedRuns;
    RunningDialogs().push_back(this);
    CreateControls(*t);
    // TRUE: the dialog gives the focus to its first control that takes it.
    if (OnInitDialog() && !m_focus && !m_ended) {
        for (int id : m_order)
            if (CanTakeFocus(m_controls[id])) {
                ChangeFocus(m_controls[id]);
                break;
            }
    }
    // Painted after OnInitDialog, so the colour handlers see the values it has set.
    for (int id : m_order) m_controls[id]->Paint();
    // Messages posted during OnInitDialog are delivered before the driver acts. One of them may
    // already end the dialog, and then the driver is not called at all.
    PumpMessages();
    if (!m_ended) {
        if (IUiDriver* driver = AfxGetUiDriver()) {
            // Changes made by direct calls cannot be told apart from the user's, so such a run
            // counts as changed from the start, and its pages are judged by byCalls.
            if (!driver->PlaysUserActionsOnly()) EditsOfDialogs()[this].changed = EditsOfDialogs()[this].byCalls = true;
            driver->RunDialog(*this);
        } else
            EndDialog(IDCANCEL);
    }
    // A driver that returns without ending the dialog counts as a cancel. An override of OnCancel
    // may decline to end it, so the next line ends it regardless.
    if (!m_ended) OnCancel();
    if (!m_ended) EndDialog(IDCANCEL);
    DestroyControls();
    auto& running = RunningDialogs();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    m_running = false;
    // What a dialog opened from another took (its OK, a file chosen, a new item made) is a
    // change of the one it was opened from; an editor left as it opened took nothing.
    if (outer && m_result != IDCANCEL && !(m_givesBack && IsLeftAsOpened(*this)) &&
        std::find(running.begin(), running.end(), outer) != running.end()) {
        // Reached when outer is still on the running list, which is checked before outer is used.
        // Raising nestedTaken lets the ClickEdits around the opening click see the outcome: after
        // OK both counters have gone from 0 to 1, after Cancel just nestedRuns.
        ++EditsOfDialogs()[outer].nestedTaken;
        NoteUserChange(*outer);
    }
    return m_result;
}

// Starts the dialog as a child that stays open until DestroyWindow. It is not put on the modal
// list, no driver runs it, and no control is given the focus. It returns FALSE without changes if
// the dialog already runs or the template is not found.
BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_running) return FALSE;
    const DialogResource* t = FindTemplate(templateId);
    if (!t) return FALSE;
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    // Set whatever the template says, because ModalRootOf, ControlHost and the coordinate methods
    // climb to the parent by this bit.
    m_style |= WS_CHILD;
    m_running = true;
    m_ended = false;
    m_result = IDCANCEL;
    EditsOfDialogs()[this] = UserEdits();
    CreateControls(*t);
    if (auto* dlg = dynamic_cast<CDialog*>(parent)) dlg->AddChildWindow(this);
    OnInitDialog();
    for (int id : m_order) m_controls[id]->Paint();
    PumpMessages();
    return TRUE;
}

BOOL CDialog::DestroyWindow()
{
    // A modal dialog ends with EndDialog, not here.
    auto& running = RunningDialogs();
    if (!m_running || std::find(running.begin(), running.end(), this) != running.end()) return FALSE;
    DestroyControls();
    m_running = false;
    // The parent also forgets the tab anchor and, if this child held it, the focus.
    if (auto* dlg = dynamic_cast<CDialog*>(m_pParentWnd)) dlg->RemoveChildWindow(this);
    return TRUE;
}

void CDialog::AddChildWindow(CWnd* child)
{
    if (child && std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(child);
}

void CDialog::RemoveChildWindow(CWnd* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    // Anchors are keyed by address, so a stale one would apply to a later window that happens to
    // get the same address.
    m_childAnchors.erase(child);
    if (m_focus == child) m_focus = nullptr;
}

int CDialog::GetChildTabAnchor(const CWnd* child) const
{
    auto it = m_childAnchors.find(child);
    return it == m_childAnchors.end() ? 0 : it->second;
}

// Finds the running dialog that this one serves as a control. Null means that it handles its own
// focus and navigation, be it a modal dialog, a child without DS_CONTROL or one whose parent is
// not running.
CDialog* CDialog::ControlHost() const
{
    if (!m_running || !(m_style & WS_CHILD) || !(m_style & DS_CONTROL)) return nullptr;
    auto* host = dynamic_cast<CDialog*>(m_pParentWnd);
    return host && host->m_running ? host : nullptr;
}

CDialog* CDialog::NavigationRoot()
{
    // For a page within a page this climbs to the outermost host, whose tab order and default
    // button serve them all.
    CDialog* root = this;
    for (int depth = 0; depth < 64; ++depth) {
        CDialog* host = root->ControlHost();
        if (!host) break;
        root = host;
    }
    return root;
}

CWnd* CDialog::Innermost(CWnd* focus)
{
    // A DS_CONTROL child holding the focus answers with its focused control.
    for (int depth = 0; depth < 64; ++depth) {
        auto* page = dynamic_cast<CDialog*>(focus);
        if (!page || !page->ControlHost()) break;
        focus = page->m_focus;
    }
    return focus;
}

// The focus is kept in steps: m_focus of a host names the page, and m_focus of the page names the
// control. Comparing a host's m_focus with a control in a page therefore does not work; this
// method follows the steps.
CWnd* CDialog::GetFocusedControl() const { return Innermost(m_focus); }

void CDialog::LoseFocus(CWnd* old, CWnd* to)
{
    // A DS_CONTROL child holding the focus passes the loss on to its focused control.
    for (int depth = 0; old && depth < 64; ++depth) {
        auto* page = dynamic_cast<CDialog*>(old);
        if (!page || !page->ControlHost()) break;
        old = page->m_focus;
        // Cleared on the way down, so that a page the focus has left remembers no control. The
        // innermost control alone is told of the loss.
        page->m_focus = nullptr;
    }
    if (old) old->OnKillFocus(to);
}

// Lists the stops in tab order, with a page's controls directly behind the control the page is
// anchored to. Controls 10 and 20 with a page holding 30 anchored to 10 give 10, 30, 20. Hidden
// pages are left out, but hidden or disabled controls stay in for Navigate to skip.
void CDialog::CollectTabStops(std::vector<std::pair<CDialog*, CWnd*>>& stops)
{
    auto pagesAfter = [this, &stops](int anchor) {
        for (CWnd* child : m_children) {
            auto* page = dynamic_cast<CDialog*>(child);
            if (page && page->ControlHost() == this && page->IsWindowVisible() && GetChildTabAnchor(page) == anchor)
                page->CollectTabStops(stops);
        }
    };
    for (int id : m_order) {
        stops.emplace_back(this, m_controls[id]);
        pagesAfter(id);
    }
    // Children put behind no control of this dialog come last.
    for (CWnd* child : m_children) {
        auto* page = dynamic_cast<CDialog*>(child);
        const int anchor = GetChildTabAnchor(child);
        if (page && page->ControlHost() == this && page->IsWindowVisible() && (anchor == 0 || !m_controls.count(anchor)))
            page->CollectTabStops(stops);
    }
}

CDialog* CDialog::FindEmbeddedDialog(int id) const
{
    if (!m_running) return nullptr;
    // The dialog's own controls win over those in its children, and hidden children are not
    // searched, so an id used on several pages leads to the one shown.
    if (m_controls.count(id)) return const_cast<CDialog*>(this);
    for (CWnd* child : m_children)
        if (child->IsWindowVisible())
            if (CDialog* d = child->FindEmbeddedDialog(id)) return d;
    return nullptr;
}

std::vector<CDialog*> CDialog::GetShownChildDialogs() const
{
    std::vector<CDialog*> shown;
    for (CWnd* child : m_children)
        if (auto* d = dynamic_cast<CDialog*>(child); d && d->IsRunning() && d->IsWindowVisible()) shown.push_back(d);
    return shown;
}

CWnd* CDialog::GetEmbeddedFocusedControl() const
{
    for (CWnd* child : m_children) {
        if (!child->IsWindowVisible()) continue;
        // A deeper focus is asked for first; the child's own m_focus counts if nothing below it
        // has one.
        if (CWnd* inner = child->GetEmbeddedFocusedControl()) return inner;
        if (auto* embedded = dynamic_cast<CDialog*>(child); embedded && embedded->m_focus) return embedded->m_focus;
    }
    return nullptr;
}

// Returns this for an unknown id too, so the caller's own checks then refuse the action. A child
// dialog found here has the id among its controls, so the call passed on to it does not travel
// further.
CDialog* CDialog::ActionTarget(int id)
{
    if (!m_running || m_ended || m_controls.count(id)) return this;
    CDialog* d = FindEmbeddedDialog(id);
    return d ? d : this;
}

bool CDialog::ClickTab(int index)
{
    if (!m_running || m_ended) return false;
    for (CWnd* child : m_children)
        if (child->IsWindowVisible() && child->SelectTab(index)) {
            PumpMessages();
            return true;
        }
    return false;
}

BOOL CDialog::OnInitDialog()
{
    // Loads the members into the controls. On this first exchange DDX_Control also binds the
    // member controls, so an override should call the base before it uses them.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A field that does not read keeps the dialog open, with the focus already on it.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose()
{
    // Closing is treated as a click on Cancel, so a handler mapped to that button sees it;
    // OnCancel steps in when there is none.
    if (!OnCmdMsg(static_cast<UINT>(IDCANCEL), BN_CLICKED, nullptr)) OnCancel();
}

bool CDialog::CloseByUser()
{
    if (!m_running || m_ended) return false;
    OnClose();
    PumpMessages();
    return true;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_failed ? FALSE : TRUE;
}

// Just records the outcome. The controls remain until DoModal takes them down, so a handler may
// still read them after this call, and a later call replaces the result.
void CDialog::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
}

CWnd* CDialog::GetDlgItem(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CDialog::CheckDlgButton(int id, int check)
{
    if (CButton* b = AsButton(GetDlgItem(id))) b->SetCheck(check);
}

int CDialog::IsDlgButtonChecked(int id) const
{
    CButton* b = AsButton(GetDlgItem(id));
    return b ? b->GetCheck() : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(int first, int last, int check)
{
    // Goes through the ids by number, so the group must be numbered in a row. Ids in the range
    // that are not buttons are passed over.
    for (int id = first; id <= last; ++id) CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
    return 0;
}

void CDialog::SetDlgItemText(int id, const AString& text)
{
    if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text);
}

AString CDialog::GetDlgItemText(int id) const
{
    CWnd* w = GetDlgItem(id);
    return w ? w->GetWindowText() : AString();
}

bool CDialog::IsUsable(int id) const
{
    CWnd* w = GetDlgItem(id);
    return m_running && !m_ended && w && w->IsWindowVisible() && w->IsWindowEnabled();
}

bool CDialog::CanTakeFocus(const CWnd* w) const
{
    if (!w || !w->IsWindowVisible() || !w->IsWindowEnabled()) return false;
    return w->GetKind() != ControlKind::Static && w->GetKind() != ControlKind::GroupBox;
}

// Makes child the focus of this host, after the hosts further out have taken this dialog as
// theirs. It returns false when a control that lost the focus took it back.
bool CDialog::TakeFocusFor(CWnd* child, CWnd* to)
{
    if (CDialog* host = ControlHost(); host && host->m_focus != this && !host->TakeFocusFor(this, to)) return false;
    CWnd* old = m_focus;
    if (old == child) return true;
    m_focus = child;
    LoseFocus(old, to);
    // Asked again because OnKillFocus, called through LoseFocus, may have moved the focus.
    return m_focus == child;
}

bool CDialog::ChangeFocus(CWnd* target)
{
    if (CDialog* host = ControlHost(); host && host->m_focus != this) {
        // The focus comes into this child from elsewhere in its host: whatever held it
        // there loses it first.
        CWnd* old = NavigationRoot()->GetFocusedControl();
        // The hosts come first: the page records its target when they have accepted the page, so a
        // refused change leaves the page's m_focus unset by this call.
        if (!host->TakeFocusFor(this, target)) return false;
        m_focus = target;
        if (target) target->OnSetFocus(old);
        return m_focus == target;
    }
    if (target == m_focus) return true;
    CWnd* old = m_focus;
    // Has to be read before LoseFocus, which clears the m_focus of the pages it passes through.
    CWnd* lost = Innermost(old);
    // Set before the old control is told, so that its handler can take the focus back by calling
    // SetFocus. In that case m_focus names the old control again below, and the new one gets no
    // further OnSetFocus from here.
    m_focus = target;
    LoseFocus(old, target);
    if (m_focus != target) return false;  // the old control took the focus back
    if (target) target->OnSetFocus(lost);
    return m_focus == target;
}

bool CDialog::FocusControl(int id)
{
    if (CDialog* target = ActionTarget(id); target != this) return target->FocusControl(id);
    if (!IsUsable(id) || !CanTakeFocus(GetDlgItem(id))) return false;
    CWnd* w = GetDlgItem(id);
    bool ok = ChangeFocus(w);
    PumpMessages();
    // Checked after the pump as well, since a posted message may have moved the focus on.
    return ok && m_focus == w;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control || !m_running) return;
    if (m_focus != control) ChangeFocus(control);
    if (m_focus != control) return;
    // Reaching an edit by navigation selects its whole text; FocusControl leaves the selection
    // alone.
    if (auto* e = dynamic_cast<CEdit*>(control)) e->SetSel(0, -1);
    const ControlKind k = control->GetKind();
    // A push button becomes the default while it has the focus; on other controls the default goes
    // back to the template's choice.
    m_defId = (k == ControlKind::PushButton || k == ControlKind::DefPushButton) ? control->GetDlgCtrlID()
                                                                                 : TemplateDefId();
}

void CDialog::Navigate(bool backward)
{
    std::vector<std::pair<CDialog*, CWnd*>> stops;
    CollectTabStops(stops);
    if (stops.empty()) return;
    const int n = static_cast<int>(stops.size());
    CWnd* focus = GetFocusedControl();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (stops[static_cast<std::size_t>(i)].second == focus) at = i;
    // With the focus on none of the stops, the start is chosen so that one step reaches the right
    // end. With 3 stops, forward starts at 2 and steps to 0, backward starts at 0 and steps to 2.
    if (at < 0) at = backward ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // C++ keeps the sign of a remainder, so n is added before the second one: from 0 backward
        // with n of 3, -1 becomes 2. The last step comes round to the starting stop itself.
        const auto& [owner, w] = stops[static_cast<std::size_t>(((at + (backward ? -step : step)) % n + n) % n)];
        if (owner->CanTakeFocus(w)) {
            owner->GotoDlgCtrl(w);
            return;
        }
    }
}

void CDialog::RouteKey(MSG& msg)
{
    // The window the key is for and its parents up to the dialog see it first; a child
    // dialog acting as a control leaves the navigation to its host.
    CDialog* root = NavigationRoot();
    for (CWnd* w = msg.hwnd; w; w = w->GetParent()) {
        if (w->PreTranslateMessage(&msg)) return;
        if (w == root) break;
    }
    // A window on the way may have ended the dialog without claiming the key, so this is asked
    // after the loop.
    if (msg.message != WM_KEYDOWN || root->m_ended) return;
    if (msg.wParam == static_cast<WPARAM>(VK_TAB)) {
        root->Navigate(GetKeyState(VK_SHIFT) < 0);
    } else if (msg.wParam == static_cast<WPARAM>(VK_RETURN)) {
        CWnd* f = root->GetFocusedControl();
        const bool button = f && (f->GetKind() == ControlKind::PushButton || f->GetKind() == ControlKind::DefPushButton);
        // Enter clicks the focused push button, or else the default one. Zero says there is no
        // default.
        const int id = button ? f->GetDlgCtrlID() : root->m_defId;
        if (id) root->ClickButton(id);
    }
}

bool CDialog::PressKey(int virtualKey, bool shift)
{
    if (!m_running || m_ended || !m_focus) return false;
    // Made before the key is routed, because it must hold the counters from before a dialog can
    // open.
    ClickEdits edits(this);
    {
        // Navigation reads the state of Shift to choose the direction of Tab, so the key must
        // count as held while the message is routed.
        CKeyHeld held(VK_SHIFT, shift);
        MSG msg;
        msg.hwnd = GetFocusedControl();
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(virtualKey);
        RouteKey(msg);
    }
    PumpMessages();
    // Tab only moves the focus; Enter acts as a click of what takes it.
    if (virtualKey != VK_TAB) edits.Done();
    return true;
}

bool CDialog::TypeChars(int id, const AString& chars)
{
    if (CDialog* target = ActionTarget(id); target != this) return target->TypeChars(id, chars);
    if (!FocusControl(id)) return false;
    CWnd* w = GetDlgItem(id);
    for (wchar_t c : chars) {
        // Asked before each character, since the handler of the one before may have ended the
        // dialog or moved the focus. The rest is then not typed, but what went in stays.
        if (m_ended || m_focus != w) return false;
        NoteUserChange(*this);
        w->OnChar(static_cast<UINT>(c), 1, 0);
        PumpMessages();
    }
    return true;
}

void CDialog::PumpMessages()
{
    // A posted message may post others; a bound keeps a control that posts to itself from
    // spinning for ever.
    for (int delivered = 0; !m_posted.empty() && delivered < 1000; ++delivered) {
        MSG msg = m_posted.front();
        // Taken off the queue before delivery, because the handler may post more and so move the
        // vector's contents. Hence the copy in msg.
        m_posted.erase(m_posted.begin());
        if (m_ended) continue;
        bool alive = false;
        // The target is compared by address before it is used, so a message to a control that has
        // been destroyed or replaced by a member is dropped.
        for (auto& [id, w] : m_controls) alive = alive || w == msg.hwnd;
        if (!alive) continue;
        if (msg.message == WM_KEYDOWN)
            RouteKey(msg);
        else if (msg.message == WM_CHAR)
            msg.hwnd->OnChar(static_cast<UINT>(msg.wParam), 1, 0);
    }
    // What is left after 1000 deliveries is thrown away, not kept for the next pump.
    m_posted.clear();
    // Child dialogs acting as controls deliver theirs with the host's.
    const std::vector<CWnd*> children = m_children;
    for (CWnd* child : children) {
        if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) continue;
        if (auto* page = dynamic_cast<CDialog*>(child); page && page->ControlHost() == this) page->PumpMessages();
    }
}

bool CDialog::ClickButton(int id)
{
    if (CDialog* target = ActionTarget(id); target != this) return target->ClickButton(id);
    if (!IsUsable(id)) return false;
    // A static text that reports clicks just calls its handler: it takes no focus, and the click
    // by itself does not count as a change.
    if (const CWnd* w = GetDlgItem(id); w->GetKind() == ControlKind::Static && (w->GetStyle() & SS_NOTIFY)) {
        OnCmdMsg(static_cast<UINT>(id), BN_CLICKED, nullptr);
        PumpMessages();
        return true;
    }
    CButton* b = AsButton(GetDlgItem(id));
    if (!b || b->GetKind() == ControlKind::GroupBox) return false;
    // A click gives the button the focus first; a control that keeps it swallows the click.
    if (!FocusControl(id)) return false;
    // The state changes before the handler runs, so the handler reads the new one. A box in the
    // third state becomes checked.
    if (b->GetKind() == ControlKind::CheckBox) b->SetCheck(b->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    if (b->GetKind() == ControlKind::RadioButton) {
        // The radio buttons next to it in template order form its group.
        const auto at = std::find(m_order.begin(), m_order.end(), id);
        const auto isRadio = [this](int other) {
            const CWnd* w = GetDlgItem(other);
            return w && w->GetKind() == ControlKind::RadioButton;
        };
        // The group ends at the first neighbour that is not a radio button. With radios 5 and 6,
        // an edit 7 and a radio 8, clicking 6 clears 5 and leaves 8 alone.
        auto first = at, last = at;
        while (first != m_order.begin() && isRadio(*(first - 1))) --first;
        while (last != m_order.end() && isRadio(*last)) ++last;
        for (auto it = first; it != last; ++it)
            if (CButton* other = AsButton(GetDlgItem(*it))) other->SetCheck(*it == id ? BST_CHECKED : BST_UNCHECKED);
        b->SetCheck(BST_CHECKED);
    }
    ClickEdits edits(this);
    // Checking a box or radio button is a change in itself, so it is noted even if the handler
    // opens a dialog that is cancelled or ends this one.
    if (b->GetKind() == ControlKind::CheckBox || b->GetKind() == ControlKind::RadioButton) NoteUserChange(*this);
    // A handler in the message map comes first and replaces the built-in meaning of IDOK and
    // IDCANCEL, so it has to end the dialog itself if it wants that.
    if (!OnCmdMsg(static_cast<UINT>(id), BN_CLICKED, nullptr)) {
        if (id == IDOK) {
            OnOK();
        } else if (id == IDCANCEL) {
            OnCancel();
        }
    }
    PumpMessages();
    edits.Done();
    return true;
}

bool CDialog::TypeText(int id, const AString& text)
{
    if (CDialog* target = ActionTarget(id); target != this) return target->TypeText(id, text);
    if (!IsUsable(id)) return false;
    CWnd* w = GetDlgItem(id);
    if (w->GetKind() == ControlKind::Custom) {
        if (!FocusControl(id)) return false;
        // A custom control decides for itself whether it takes the text, and a refusal is not
        // noted as a change.
        const bool taken = w->OnDriverText(text);
        if (taken) NoteUserChange(*this);
        PumpMessages();
        return taken;
    }
    if (w->GetKind() == ControlKind::DropList || AsButton(w) || w->GetKind() == ControlKind::Static)
        return false;
    if (!FocusControl(id)) return false;
    // Replaces the whole text in one go, so there is one change notice, where TypeChars sends the
    // characters singly.
    NoteUserChange(*this);
    if (CComboBox* c = AsCombo(w))
        c->TypeText(text);
    else
        w->SetWindowText(text);
    PumpMessages();
    return true;
}

bool CDialog::SetCheckState(int id, int check)
{
    if (CDialog* target = ActionTarget(id); target != this) return target->SetCheckState(id, check);
    if (!IsUsable(id)) return false;
    CButton* b = AsButton(GetDlgItem(id));
    if (!b || (b->GetKind() != ControlKind::CheckBox && b->GetKind() != ControlKind::RadioButton)) return false;
    // Goes through a click, so focus, group and handler act as they do for the user. Nothing is
    // sent when the state is already the wanted one.
    if (b->GetCheck() != check) return ClickButton(id);
    return true;
}

bool CDialog::SelectItem(int id, const AString& text)
{
    if (CDialog* target = ActionTarget(id); target != this) return target->SelectItem(id, text);
    if (!IsUsable(id)) return false;
    CComboBox* c = AsCombo(GetDlgItem(id));
    if (!c) {
        CWnd* w = GetDlgItem(id);
        if (w->GetKind() != ControlKind::Custom || !FocusControl(id)) return false;
        // A cell's button may open a dialog, which tells its own outcome.
        ClickEdits edits(this);
        const bool taken = w->OnDriverSelect(text);
        PumpMessages();
        if (taken) edits.Done();
        return taken;
    }
    // Looked up before the focus moves, so asking for an unknown entry changes nothing.
    int index = c->FindStringExact(text);
    if (index == CB_ERR) return false;
    if (!FocusControl(id)) return false;
    // Choosing the entry shown chooses it all the same (a type box takes it as the entry's own).
    NoteUserChange(*this);
    c->SetCurSel(index);
    // SetCurSel sends no notice by itself, so the handler for the user's choice is called here.
    c->OnSelChange();
    PumpMessages();
    return true;
}

namespace {

IUiDriver*& Driver()
{
    static IUiDriver* driver = nullptr;
    return driver;
}

} // namespace

// Returns the driver set before, so that a caller can put it back. The pointer is kept but not
// owned, and the driver must live while it is set.
IUiDriver* AfxSetUiDriver(IUiDriver* driver)
{
    IUiDriver* previous = Driver();
    Driver() = driver;
    return previous;
}

IUiDriver* AfxGetUiDriver() { return Driver(); }

BOOL MessageBeep(UINT type)
{
    if (IUiDriver* driver = AfxGetUiDriver()) driver->Beep(type);
    return TRUE;
}

namespace {

SHORT& KeyState(int virtualKey)
{
    static SHORT keys[256] = {};
    static SHORT none = 0;
    // Codes outside the table share one spare slot. It is set to zero on each such call, so a
    // value written through it is not seen by a later reader.
    if (virtualKey < 0 || virtualKey >= 256) return none = 0;
    return keys[virtualKey];
}

} // namespace

SHORT GetKeyState(int virtualKey) { return KeyState(virtualKey); }

// A key that is down is a negative value with the high bit set, which is what the test for a
// result below zero in RouteKey looks for.
void SetKeyDown(int virtualKey, bool down) { KeyState(virtualKey) = down ? static_cast<SHORT>(-128) : 0; }
