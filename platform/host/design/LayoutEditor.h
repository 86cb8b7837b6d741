// Stands for the host's layout editor of a circuit design ("LayoutEditor"): one view per
// design instance, showing the instance's layout; the view opened last is the current one
// and its instance the desktop's active design instance.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <vector>

class CLayoutEditor : public IDesignEditor {
public:
    static constexpr const wchar_t* kName = L"LayoutEditor";

    explicit CLayoutEditor(DesignBase* design) : m_design(design) {}
    CLayoutEditor(const CLayoutEditor&) = delete;
    CLayoutEditor& operator=(const CLayoutEditor&) = delete;

    AString GetEditorName() const override { return AString(kName); }
    // False for an instance of another design.
    bool OpenInstanceView(IDesignInstance* instance) override;
    IDesignInstance* GetCurrentInstance() const override { return m_current; }
    void CloseInstanceView(IDesignInstance* instance) override;
    // The instances whose views are open, in the order opened.
    const std::vector<IDesignInstance*>& GetViews() const { return m_views; }

private:
    DesignBase* m_design;  // owns the editor
    std::vector<IDesignInstance*> m_views;
    IDesignInstance* m_current = nullptr;
    IDesktop* m_desktop = nullptr;  // the desktop told of the views; it outlives the designs
};
