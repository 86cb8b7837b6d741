// An edit and a combo box that tell their dialog of the user's changes through a function
// (the text-change and selection-change notifications), for dialogs that react at once.
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>

class CNotifyEdit : public CEdit {
public:
    std::function<void()> onChange;
    void OnChange() override
    {
        if (onChange) onChange();
    }
};

class CNotifyCombo : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
};
