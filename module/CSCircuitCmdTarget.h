// The command target of a circuit design instance: the hooks that the project-tree folders'
// commands reach (add a solution setup or solution options, add a substrate definition).
// A product's instance target derives from it and fills the hooks in; here they only count.
#pragma once

#include "platform/mfc/CmdTarget.h"

class CCSCircuitItem;

class CCSCircuitCmdTarget : public CCmdTarget {
public:
    explicit CCSCircuitCmdTarget(CCSCircuitItem* instance = nullptr) : m_instance(instance) {}
    void SetDesignInstance(CCSCircuitItem* instance) { m_instance = instance; }
    CCSCircuitItem* GetDesignInstance() const { return m_instance; }

    virtual void AddSolutionSetup() { ++m_hooks[0]; }
    virtual void AddSolutionOptions() { ++m_hooks[1]; }
    virtual void ReservedFolderHook() { ++m_hooks[2]; }
    virtual void AddSubstrateDefinition() { ++m_hooks[3]; }
    // How often each hook above ran (0..3, in that order).
    int GetHookCount(int hook) const { return hook >= 0 && hook < 4 ? m_hooks[hook] : 0; }

private:
    CCSCircuitItem* m_instance;
    int m_hooks[4] = {0, 0, 0, 0};
};
