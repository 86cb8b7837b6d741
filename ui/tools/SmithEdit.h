// An edit field of the Smith tool's pages that tells its page of typing and of Enter
// (which then goes no further: the page never closes on it).
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>

class CSmithEdit : public CEdit {
public:
    std::function<void()> onEdit;
    std::function<void()> onEnter;
    void OnChange() override
    {
        if (onEdit) onEdit();
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN || !onEnter) return FALSE;
        onEnter();
        return TRUE;
    }
};
