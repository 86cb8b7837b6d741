// The edit dialog of a noise-device block: the noise block dialog, whose grid holds the
// device's noise rows as it holds those of a noise source.
#pragma once

#include "module/NoiseDeviceBlock.h"
#include "ui/elements/NoiseSourceBlockDlg.h"

class CNoiseDeviceBlockDlg : public CNoiseSourceBlockDlg {
public:
    explicit CNoiseDeviceBlockDlg(CNoiseDeviceBlock* block, CWnd* parent = nullptr) : CNoiseSourceBlockDlg(block, parent)
    {
    }
};
