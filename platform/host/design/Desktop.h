// Stands for the host desktop (IDesktop) the module is initialised with: message window,
// option store, message boxes, interactive or batch mode, toolbar service, active project.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/OptionStore.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/ToolBars.h"
#include "platform/win/WinTypes.h"

#include <deque>
#include <vector>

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
};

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

private:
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
};
