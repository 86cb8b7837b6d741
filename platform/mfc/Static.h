// Stands for the MFC static control (CStatic) used as a picture: it shows a bitmap
// resource loaded by the dialog (CBitmap), or nothing.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"

// A static control with this style tells its dialog of a click on it (STN_CLICKED, which
// reaches the handlers of BN_CLICKED); it takes no focus.
constexpr DWORD SS_NOTIFY = 0x00000100;
#define ON_STN_CLICKED(id, memberFxn) ON_BN_CLICKED(id, memberFxn)

class CStatic : public CWnd {
public:
    CStatic() : CWnd(0, ControlKind::Static) {}

    // Shows the bitmap (null: none; not owned, its owner keeps it while it is shown);
    // answers the one shown before.
    const CBitmap* SetBitmap(const CBitmap* bitmap)
    {
        const CBitmap* previous = m_bitmap;
        m_bitmap = bitmap;
        if (HasWindow()) Invalidate();
        return previous;
    }
    const CBitmap* GetBitmap() const { return m_bitmap; }
    // The resource id of the bitmap shown, 0 when none.
    UINT GetBitmapId() const { return m_bitmap ? m_bitmap->GetId() : 0; }

protected:
    void AdoptWindow(const CWnd& from) override
    {
        CWnd::AdoptWindow(from);
        m_bitmap = nullptr;
    }

private:
    const CBitmap* m_bitmap = nullptr;
};
