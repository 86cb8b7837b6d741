// Test helpers of the element dialogs: a command running a function, and a driver that
// plays the user of the description dialogs: each dialog that opens is handed to
// the next queued action of its template (Cancel without one); message boxes are recorded
// and answered from a queue (OK when it is empty).
#pragma once

#include <gtest/gtest.h>

#include "platform/host/core/Command.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/UiDriver.h"

#include <deque>
#include <functional>
#include <vector>

// A command that runs a function (the tests' edits of a design).
class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

struct DescDlgDriver : IUiDriver {
    struct Step {
        UINT templateId;
        std::function<void(CDialog&)> act;
    };
    std::deque<Step> steps;
    std::vector<AString> boxes;
    std::deque<int> answers;
    std::vector<UINT> opened;

    void Add(UINT templateId, std::function<void(CDialog&)> act) { steps.push_back({templateId, std::move(act)}); }

    void RunDialog(CDialog& dlg) override
    {
        opened.push_back(dlg.GetTemplateId());
        for (auto it = steps.begin(); it != steps.end(); ++it) {
            if (it->templateId != dlg.GetTemplateId()) continue;
            const Step step = *it;
            steps.erase(it);
            step.act(dlg);
            break;
        }
        if (!dlg.HasEnded()) dlg.EndDialog(IDCANCEL);
    }
    int MessageBox(const AString& text, const AString&, UINT) override
    {
        boxes.push_back(text);
        if (answers.empty()) return IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Does what the script says ("text 1119=Vin; click 1") until the dialog ends.
    static void Play(CDialog& dlg, const AString& script)
    {
        UiScript parsed;
        AString error;
        ASSERT_TRUE(CScriptedUiDriver::ParseScript(script, parsed, &error)) << error.UTF8();
        for (const UiAction& action : parsed.actions) {
            if (dlg.HasEnded()) break;
            EXPECT_TRUE(PerformUiAction(dlg, action)) << script.UTF8() << " at " << action.id << " " << action.value.UTF8();
        }
    }
    // The row whose first cell holds the name, -1 when none does.
    static int RowOf(const CBrevixGrid& grid, const wchar_t* name)
    {
        for (int row = 0; row < grid.GetRowCount(); ++row)
            if (grid.GetCellText(row, 0) == name) return row;
        return -1;
    }
};
