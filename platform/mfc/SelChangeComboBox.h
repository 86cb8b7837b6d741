// A drop-down list that tells its owner of each selection the user makes (the reflected
// CBN_SELCHANGE notification).
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>

class CSelChangeComboBox : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
};
