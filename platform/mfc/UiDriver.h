// Stands for the person in front of the screen: UI drivers that run modal dialogs,
// one ending every dialog with a fixed answer (batch) and one following scripts.
#pragma once

#include "platform/mfc/Dialog.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

// Ends every dialog with one answer (Cancel unless told otherwise).
class CBatchUiDriver : public IUiDriver {
public:
    explicit CBatchUiDriver(int result = IDCANCEL) : m_result(result) {}
    void RunDialog(CDialog& dlg) override { dlg.EndDialog(m_result); }
    bool PlaysUserActionsOnly() const override { return true; }

private:
    int m_result;
};

// One step of a user: set a control's text, tick, select, click, click into a control
// (Focus), type characters into it (Type), press a key on the focused control (Key:
// value "tab", "shift+tab" or "enter", no id), click a tab of the property sheet in
// the dialog (Page: id is the tab's index, from 0), or close the dialog from its title
// bar (Close, no id). Controls of the page shown (a sheet's page, or a child dialog the
// dialog shows in itself) are reached by their ids like the dialog's own.
struct UiAction {
    enum Kind { Text, Check, Select, Click, Focus, Type, Key, Page, Close };
    Kind kind;
    int id;
    AString value;
};

// Does what the action says on the dialog, as the user would; false when the dialog did not
// take it.
bool PerformUiAction(CDialog& dlg, const UiAction& action);

// The actions for one dialog; templateId 0 matches any dialog.
struct UiScript {
    UINT templateId = 0;
    std::vector<UiAction> actions;
};

// What a scripted driver saw of one dialog: its state when handed over (after
// OnInitDialog; with the controls of the child dialogs it shows in itself), the problems
// of its actions, the focus and the red controls after them, the message boxes shown and
// how it ended.
struct UiDialogRecord {
    UINT templateId = 0;
    AString title;
    std::map<int, AString> texts;
    std::map<int, int> checks;
    std::map<int, std::vector<AString>> lists;
    std::map<int, bool> visible;
    std::map<int, bool> enabled;
    std::vector<AString> errors;
    // The texts the script put whole into controls that took them ("text ID=..."), the last
    // of each control's: what the user typed there.
    std::map<int, AString> typed;
    int focus = 0;                      // id of the focused control after the script, 0 none
    int pageFocus = 0;                  // the same in the embedded page shown (a sheet's), 0 none
    std::vector<int> red;               // controls whose text was drawn red after the script
    std::vector<AString> messageBoxes;  // "caption: text" of each box shown while it ran
    int beeps = 0;                      // system sounds played while it ran
    bool scripted = false;
    bool endRefused = false;            // the script ended on OK or Finish, and the dialog stayed open
    int result = IDCANCEL;
};

// Runs each dialog with the next queued script that matches it; a dialog the script does
// not end (or one with no script) ends with the default answer (Cancel).
class CScriptedUiDriver : public IUiDriver {
public:
    void AddScript(UiScript script) { m_scripts.push_back(std::move(script)); }
    // Adds a script written as "text 1179=FFT; check 1176=1; select 1179=FFT; click 1",
    // optionally led by "dialog 516:"; further steps are "focus 1001", "type 1001=2mm",
    // "tab", "shift+tab", "enter", "page 2" and "close". False with the error when it does
    // not parse.
    bool AddScript(const AString& text, AString* error = nullptr);
    static bool ParseScript(const AString& text, UiScript& script, AString* error = nullptr);

    void SetDefaultResult(int result) { m_default = result; }
    void RunDialog(CDialog& dlg) override;
    bool PlaysUserActionsOnly() const override { return true; }
    // Recorded with the dialog that runs; answered with IDOK.
    int MessageBox(const AString& text, const AString& caption, UINT type) override;
    // Counted with the dialog that runs.
    void Beep(UINT type) override;

    const std::vector<UiDialogRecord>& Records() const { return m_records; }
    std::size_t PendingScripts() const { return m_scripts.size(); }

private:
    std::deque<UiScript> m_scripts;
    std::vector<UiDialogRecord> m_records;
    std::vector<UiDialogRecord*> m_running;  // records of the dialogs running now, innermost last
    int m_default = IDCANCEL;
};

// Plays the user with a function, called with each dialog it is handed.
class CFunctionUiDriver : public IUiDriver {
public:
    explicit CFunctionUiDriver(std::function<void(CDialog&)> run) : m_run(std::move(run)) {}
    void RunDialog(CDialog& dlg) override
    {
        if (m_run) m_run(dlg);
    }

private:
    std::function<void(CDialog&)> m_run;
};

// Installs a driver for one scope and puts the previous one back.
class CScopedUiDriver {
public:
    explicit CScopedUiDriver(IUiDriver* driver) : m_previous(AfxSetUiDriver(driver)) {}
    ~CScopedUiDriver() { AfxSetUiDriver(m_previous); }
    CScopedUiDriver(const CScopedUiDriver&) = delete;
    CScopedUiDriver& operator=(const CScopedUiDriver&) = delete;

private:
    IUiDriver* m_previous;
};
