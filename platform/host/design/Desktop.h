// Stands for the host desktop (IDesktop) the module is initialised with: message window,
// option store, message boxes, interactive or batch mode, toolbar service, active project.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Item.h"
#include "platform/host/design/OptionStore.h"
#include "platform/host/design/PropertyEditor.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/design/ToolBars.h"
#include "platform/win/WinTypes.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

class CCmdTarget;
class CMenu;
class IDesignInstance;
class IProgressDisplay;
class IViewDoc;

// Message box kinds and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IDesktop {
public:
    // The message window every message of the module goes to.
    virtual MessageWindow* GetMessageHandler() = 0;
    virtual ~IDesktop() = default;

    // The option store; the leading argument is the store's scope (0: the user's options).
    virtual int GetRegistryInt(int scope, const AString& section, const AString& key, int defaultValue) = 0;
    virtual bool SetRegistryInt(int scope, const AString& section, const AString& key, int value) = 0;
    virtual AString GetRegistryString(int scope, const AString& section, const AString& key,
                                      const AString& defaultValue) = 0;
    virtual bool SetRegistryString(int scope, const AString& section, const AString& key, const AString& value) = 0;

    // Asks the user; the answer is the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int MessageBox(const AString& text, const AString& caption, UINT type) = 0;
    // True when no one can answer (batch runs, scripts without user interface).
    virtual bool IsNonInteractive() const = 0;

    virtual CToolBarService* GetToolBarService() = 0;
    virtual IProject* GetActiveProject() = 0;
    // A product introduces itself when its factory is initialised; false refuses it.
    virtual bool RegisterProduct(const AString& productName) = 0;

    // The project tree, the clipboard, the selection of a design instance (with the host's
    // selection flag) and the service that routes folder commands to a command target.
    virtual CProjectTree* GetProjectTree() { return nullptr; }
    virtual ClipboardInfo* GetClipboard() { return nullptr; }
    virtual void SelectDesignInstance(IDesignInstance* /*instance*/, int /*flag*/) {}
    virtual bool RegisterFolderCmdTarget(CCmdTarget* /*target*/) { return false; }
    // Brings the desktop's windows up to date (after a message was posted from a dialog).
    virtual void UpdateUserInterface() {}
    // The view the user works in, or null.
    virtual IViewDoc* GetActiveDocument() { return nullptr; }
    // The design the user works on (null: none); a script's design activation sets it.
    virtual void SetActiveDesign(IDesign* /*design*/) {}
    virtual IDesign* GetActiveDesign() { return nullptr; }
    // The design instance whose editor view the user opened last (null: none); an editor
    // sets it when it opens a view, and clears it when that view closes.
    virtual void SetActiveDesignInstance(IDesignInstance* /*instance*/) {}
    virtual IDesignInstance* GetActiveDesignInstance() { return nullptr; }
    // The host's own items of a menu kind (kHostTuningMenu, kHostOptiResultsMenu: the
    // tuning and optimisation-results menus); false when it has none.
    virtual bool GetHostMenuItems(int /*kind*/, CMenu& /*menu*/) { return false; }
    // Told of each design instance whose analysis is about to start (an instance and then
    // its sub-design instances), before the run starts.
    virtual void NotifyBeforeRun(IDesignInstance* /*instance*/) {}
    // The desktop's text editor on a text; true when the user accepted a changed text.
    virtual bool EditText(const AString& /*title*/, AString& /*text*/) { return false; }
    // Shows a text file in the desktop's viewer; false when it cannot be shown.
    virtual bool ShowTextFile(const AString& /*path*/) { return false; }
    // A netlist viewer of a design shows a text.
    virtual void OnNetlistShown(const AString& /*text*/) {}
    // A window of the desktop was closed (what it showed, e.g. "netlist of D").
    virtual void OnWindowClosed(const AString& /*window*/) {}
    // The property editor of the selected tree object, or null when the desktop has none.
    virtual CPropertyEditor* GetPropertyEditor() { return nullptr; }
    // Where progress monitors show themselves (see CQuotaProgressMonitor), or null.
    virtual IProgressDisplay* GetProgressDisplay() { return nullptr; }
};

// The host's viewer of a text file (an engine log, a netlist file): false when the file
// does not exist or the desktop cannot show it.
bool CallNotepadOnFile(IDesktop* desktop, const AString& path);

enum : int { kHostTuningMenu = 1001, kHostOptiResultsMenu = 1002 };

// The stand-in host's desktop.
class CDesktop : public IDesktop {
public:
    struct AskedBox {
        AString text;
        AString caption;
        UINT type;
        int answer;
    };

    MessageWindow* GetMessageHandler() override { return &m_messages; }
    int GetRegistryInt(int scope, const AString& section, const AString& key, int defaultValue) override;
    bool SetRegistryInt(int scope, const AString& section, const AString& key, int value) override;
    AString GetRegistryString(int scope, const AString& section, const AString& key,
                              const AString& defaultValue) override;
    bool SetRegistryString(int scope, const AString& section, const AString& key, const AString& value) override;

    // Answers from the queue first; with the queue empty, the batch answer: IDOK for MB_OK,
    // IDNO for MB_YESNO, IDCANCEL for the others (or the answer set by SetBatchAnswer).
    int MessageBox(const AString& text, const AString& caption, UINT type) override;
    void QueueMessageBoxAnswer(int answer) { m_answers.push_back(answer); }
    // Drops the message-box answers and editor texts still queued (given for a box or an
    // editor that did not open): an answer is for the boxes of the step it was given to.
    // Returns how many were dropped.
    size_t DropQueuedAnswers();
    void SetBatchAnswer(int answer) { m_batchAnswer = answer; }
    const std::vector<AskedBox>& GetAskedBoxes() const { return m_asked; }

    bool IsNonInteractive() const override { return m_nonInteractive; }
    void SetNonInteractive(bool on) { m_nonInteractive = on; }

    CToolBarService* GetToolBarService() override { return &m_toolbars; }
    IProject* GetActiveProject() override { return m_project; }
    void SetActiveProject(IProject* project) { m_project = project; }

    bool RegisterProduct(const AString& productName) override;
    void SetRefuseProducts(bool refuse) { m_refuseProducts = refuse; }
    const std::vector<AString>& GetProducts() const { return m_products; }

    COptionStore& GetOptionStore() { return m_options; }

    CProjectTree* GetProjectTree() override { return &m_tree; }
    ClipboardInfo* GetClipboard() override { return &m_clipboard; }
    void SelectDesignInstance(IDesignInstance* instance, int flag) override
    {
        m_selectedInstance = instance;
        ++m_selections;
        m_lastSelectionFlag = flag;
    }
    IDesignInstance* GetSelectedDesignInstance() const { return m_selectedInstance; }
    int GetSelectionCount() const { return m_selections; }
    bool RegisterFolderCmdTarget(CCmdTarget* target) override
    {
        m_folderTargets.push_back(target);
        return target != nullptr;
    }
    const std::vector<CCmdTarget*>& GetFolderCmdTargets() const { return m_folderTargets; }
    void UpdateUserInterface() override { ++m_uiUpdates; }
    int GetUserInterfaceUpdates() const { return m_uiUpdates; }
    IViewDoc* GetActiveDocument() override { return m_activeDocument; }
    void SetActiveDocument(IViewDoc* view) { m_activeDocument = view; }
    void SetActiveDesign(IDesign* design) override { m_activeDesign = design; }
    IDesign* GetActiveDesign() override { return m_activeDesign; }
    void SetActiveDesignInstance(IDesignInstance* instance) override { m_activeInstance = instance; }
    IDesignInstance* GetActiveDesignInstance() override { return m_activeInstance; }
    bool GetHostMenuItems(int kind, CMenu& menu) override;
    // The items the host offers for a menu kind (command id and text; id 0: a separator).
    void SetHostMenuItems(int kind, std::vector<std::pair<UINT, AString>> items) { m_hostMenus[kind] = std::move(items); }
    void NotifyBeforeRun(IDesignInstance* instance) override { m_announced.push_back(instance); }
    const std::vector<IDesignInstance*>& GetAnnouncedRuns() const { return m_announced; }
    // The editor's answer comes from the queue (a text to take); with none it is cancelled.
    bool EditText(const AString& title, AString& text) override;
    void QueueEditedText(const AString& text) { m_editedTexts.push_back(text); }
    // Every file shown is noted (the stand-in shows nothing).
    bool ShowTextFile(const AString& path) override;
    const std::vector<AString>& GetShownFiles() const { return m_shownFiles; }
    void OnNetlistShown(const AString& text) override { m_shownNetlists.push_back(text); }
    const std::vector<AString>& GetShownNetlists() const { return m_shownNetlists; }
    void OnWindowClosed(const AString& window) override { m_closedWindows.push_back(window); }
    // The windows closed, oldest first.
    const std::vector<AString>& GetClosedWindows() const { return m_closedWindows; }
    CPropertyEditor* GetPropertyEditor() override { return &m_propertyEditor; }
    // The progress display (not owned; null: progress is not shown).
    IProgressDisplay* GetProgressDisplay() override { return m_progressDisplay; }
    void SetProgressDisplay(IProgressDisplay* display) { m_progressDisplay = display; }

private:
    IProgressDisplay* m_progressDisplay = nullptr;
    // Declared first, so destroyed last: the objects below may still refer to them.
    CProjectTree m_tree;
    ClipboardInfo m_clipboard;
    IDesignInstance* m_selectedInstance = nullptr;
    int m_selections = 0;
    int m_lastSelectionFlag = 0;
    std::vector<CCmdTarget*> m_folderTargets;
    int m_uiUpdates = 0;
    MessageWindow m_messages;
    COptionStore m_options;
    std::deque<int> m_answers;
    std::vector<AskedBox> m_asked;
    int m_batchAnswer = 0;
    bool m_nonInteractive = true;
    CToolBarService m_toolbars;
    IProject* m_project = nullptr;
    bool m_refuseProducts = false;
    std::vector<AString> m_products;
    IViewDoc* m_activeDocument = nullptr;
    IDesign* m_activeDesign = nullptr;
    IDesignInstance* m_activeInstance = nullptr;
    std::map<int, std::vector<std::pair<UINT, AString>>> m_hostMenus;
    std::vector<IDesignInstance*> m_announced;
    std::deque<AString> m_editedTexts;
    std::vector<AString> m_shownFiles;
    std::vector<AString> m_shownNetlists;
    std::vector<AString> m_closedWindows;
    CPropertyEditor m_propertyEditor;
};
