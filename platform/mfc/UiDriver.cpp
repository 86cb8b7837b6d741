/*
 * Turns script text into user actions, plays them on a running dialog and keeps a record of the
 * outcome. Parsed scripts wait in a queue; when a dialog runs, its controls are recorded first,
 * then the front script is taken if its template id matches, and its actions go one by one to the
 * dialog. Records of dialogs still running sit on a stack, so message boxes and beeps land in the
 * innermost one. A dialog its script leaves open is ended with the default answer before its
 * record is filed.
 */
#include "platform/mfc/UiDriver.h"

#include <cwctype>

namespace {

// Reads a decimal id with an optional minus sign and blanks around it; id is left alone on
// failure. The limit of nine characters keeps the value within int: the largest is 999999999.
bool ParseId(const AString& text, int& id)
{
    AString t = text.Trimmed();
    if (t.empty() || t.size() > 9) return false;
    std::size_t i = 0;
    bool negative = false;
    if (t[0] == L'-') {
        negative = true;
        i = 1;
    }
    // A lone minus sign has no digits and is refused.
    if (i >= t.size()) return false;
    long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return false;
        v = v * 10 + (t[i] - L'0');
    }
    id = static_cast<int>(negative ? -v : v);
    return true;
}

} // namespace

// Builds into a local result, so script keeps its old content when a step is refused.
bool CScriptedUiDriver::ParseScript(const AString& text, UiScript& script, AString* error)
{
    auto fail = [&](const AString& e) {
        if (error) *error = e;
        return false;
    };
    UiScript result;
    AString body = text;
    AString head = body.Trimmed();
    if (head.size() >= 6 && head.compare(0, 6, L"dialog") == 0) {
        std::size_t colon = head.find(L':');
        if (colon == AString::npos) return fail(L"missing ':' after the dialog id");
        int id = 0;
        // Zero is refused because templateId 0 matches any dialog; a script meant for any dialog
        // has no prefix.
        if (!ParseId(AString(head.substr(6, colon - 6)), id) || id <= 0) return fail(L"bad dialog id");
        result.templateId = static_cast<UINT>(id);
        body = AString(head.substr(colon + 1));
    }
    std::size_t start = 0;
    // The last step sets start to size + 1, which ends the loop. A trailing ';' or an empty body
    // only yields an empty step, which is skipped, so a script without actions parses.
    while (start <= body.size()) {
        std::size_t end = body.find(L';', start);
        if (end == AString::npos) end = body.size();
        AString step = AString(body.substr(start, end - start)).Trimmed();
        start = end + 1;
        if (step.empty()) continue;
        if (step == L"tab" || step == L"shift+tab" || step == L"enter") {
            result.actions.push_back(UiAction{UiAction::Key, 0, step});
            continue;
        }
        if (step == L"close") {
            result.actions.push_back(UiAction{UiAction::Close, 0, AString()});
            continue;
        }
        // Bare keys and close were handled above, so "tab 3" gets this far and is refused below by
        // its verb.
        std::size_t space = step.find_first_of(L" \t");
        if (space == AString::npos) return fail(L"missing control id in '" + step + L"'");
        AString verb = AString(step.substr(0, space));
        AString rest = AString(step.substr(space + 1)).Trimmed();
        UiAction action{UiAction::Click, 0, AString()};
        if (verb == L"click")
            action.kind = UiAction::Click;
        else if (verb == L"text")
            action.kind = UiAction::Text;
        else if (verb == L"check")
            action.kind = UiAction::Check;
        else if (verb == L"select")
            action.kind = UiAction::Select;
        else if (verb == L"focus")
            action.kind = UiAction::Focus;
        else if (verb == L"type")
            action.kind = UiAction::Type;
        else if (verb == L"page")
            action.kind = UiAction::Page;
        else if (verb == L"tab" || verb == L"shift+tab" || verb == L"enter" || verb == L"close")
            return fail(L"a key takes no control id in '" + step + L"'");
        else
            return fail(L"unknown action '" + verb + L"'");
        AString idText = rest;
        if (action.kind != UiAction::Click && action.kind != UiAction::Focus && action.kind != UiAction::Page) {
            // Splits at the first '=', so "text 5=a=b" gives id 5 and value "a=b". A ';' cannot be
            // part of a value, since steps are cut there.
            std::size_t eq = rest.find(L'=');
            if (eq == AString::npos) return fail(L"missing '=' in '" + step + L"'");
            idText = AString(rest.substr(0, eq));
            action.value = AString(rest.substr(eq + 1));
            if (action.kind == UiAction::Check && action.value != L"0" && action.value != L"1")
                return fail(L"a check is 0 or 1 in '" + step + L"'");
        }
        if (!ParseId(idText, action.id)) return fail(L"bad control id in '" + step + L"'");
        result.actions.push_back(std::move(action));
    }
    script = std::move(result);
    return true;
}

bool PerformUiAction(CDialog& dlg, const UiAction& a)
{
    switch (a.kind) {
    case UiAction::Click: return dlg.ClickButton(a.id);
    case UiAction::Text: return dlg.TypeText(a.id, a.value);
    case UiAction::Check: return dlg.SetCheckState(a.id, a.value == L"1" ? BST_CHECKED : BST_UNCHECKED);
    case UiAction::Select: return dlg.SelectItem(a.id, a.value);
    case UiAction::Focus: return dlg.FocusControl(a.id);
    case UiAction::Type: return dlg.TypeChars(a.id, a.value);
    case UiAction::Page: return dlg.ClickTab(a.id);
    // "shift+tab" gives VK_TAB with the second argument true; "tab" and "enter" pass false.
    case UiAction::Key: return dlg.PressKey(a.value == L"enter" ? VK_RETURN : VK_TAB, a.value == L"shift+tab");
    case UiAction::Close: return dlg.CloseByUser();
    }
    return false;
}

bool CScriptedUiDriver::AddScript(const AString& text, AString* error)
{
    UiScript script;
    if (!ParseScript(text, script, error)) return false;
    AddScript(std::move(script));
    return true;
}

namespace {

// The controls of the dialog, then those of the child dialogs it shows in itself (the
// first of an id wins).
void RecordControls(CDialog& dlg, UiDialogRecord& rec, int depth)
{
    for (int id : dlg.ControlIds()) {
        CWnd* w = dlg.GetDlgItem(id);
        // Each recorded control gets a texts entry, so texts also tells which ids were seen.
        if (rec.texts.count(id)) continue;
        rec.texts[id] = w->GetWindowText();
        rec.visible[id] = w->IsWindowVisible();
        rec.enabled[id] = w->IsWindowEnabled();
        switch (w->GetKind()) {
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: rec.checks[id] = static_cast<CButton*>(w)->GetCheck(); break;
        case ControlKind::ComboBox:
        case ControlKind::DropList: rec.lists[id] = static_cast<CComboBox*>(w)->Items(); break;
        default: break;
        }
    }
    // Bounds the recursion: the dialog itself is depth 0, and children down to depth 8 are
    // recorded.
    if (depth >= 8) return;
    for (CDialog* child : dlg.GetShownChildDialogs()) RecordControls(*child, rec, depth + 1);
}

} // namespace

void CScriptedUiDriver::RunDialog(CDialog& dlg)
{
    UiDialogRecord rec;
    rec.templateId = dlg.GetTemplateId();
    rec.title = dlg.GetWindowText();
    RecordControls(dlg, rec, 0);
    m_running.push_back(&rec);
    // Only the front script is considered: one for another template stays queued, holding back
    // those behind it, and this dialog runs unscripted.
    if (!m_scripts.empty() && (m_scripts.front().templateId == 0 || m_scripts.front().templateId == rec.templateId)) {
        UiScript script = std::move(m_scripts.front());
        // Taken off the queue before its actions run, so a dialog opened by one of them meets the
        // next script.
        m_scripts.pop_front();
        rec.scripted = true;
        for (const UiAction& a : script.actions) {
            if (dlg.HasEnded()) {
                rec.errors.push_back(L"dialog already ended before action on " + AString(std::to_wstring(a.id)));
                break;
            }
            const bool ok = PerformUiAction(dlg, a);
            if (ok && a.kind == UiAction::Text) rec.typed[a.id] = a.value;
            if (!ok && a.kind == UiAction::Key)
                rec.errors.push_back(L"no control has the focus for " + a.value);
            else if (!ok && a.kind == UiAction::Page)
                rec.errors.push_back(L"tab " + AString(std::to_wstring(a.id)) + L" could not be shown");
            else if (!ok)
                rec.errors.push_back(L"control " + AString(std::to_wstring(a.id)) + L" did not take the action");
        }
        // 12325: a wizard's Finish.
        const UiAction* last = script.actions.empty() ? nullptr : &script.actions.back();
        // A dialog still open means the loop did not break off, so the last action was tried.
        rec.endRefused = last && last->kind == UiAction::Click && (last->id == IDOK || last->id == 12325) &&
                         !dlg.HasEnded();
    }
    CWnd* focus = dlg.GetFocusedControl();
    rec.focus = focus ? focus->GetDlgCtrlID() : 0;
    CWnd* pageFocus = dlg.GetEmbeddedFocusedControl();
    rec.pageFocus = pageFocus ? pageFocus->GetDlgCtrlID() : 0;
    for (int id : dlg.ControlIds())
        if (dlg.GetDlgItem(id)->IsDrawnRed()) rec.red.push_back(id);
    if (!dlg.HasEnded()) {
        if (m_default == IDCANCEL)
            dlg.OnCancel();
        else
            dlg.EndDialog(m_default);
    }
    // The pointer must leave m_running before rec is moved from and goes out of scope. A dialog
    // run inside this one files its record first, so m_records follows the order of ending.
    m_running.pop_back();
    rec.result = dlg.GetResult();
    m_records.push_back(std::move(rec));
}

int CScriptedUiDriver::MessageBox(const AString& text, const AString& caption, UINT)
{
    // With no dialog running the box goes unrecorded, but the answer is still IDOK.
    if (!m_running.empty()) m_running.back()->messageBoxes.push_back(caption + L": " + text);
    return IDOK;
}

void CScriptedUiDriver::Beep(UINT)
{
    if (!m_running.empty()) ++m_running.back()->beeps;
}
