// The product's output node: an output node that also knows the path of the sub-circuit
// instance it belongs to, and names quantities in the simulator's form, "V(net)".
#pragma once

#include "ui/tools/Node.h"

class COrvelNode : public CNode {
public:
    explicit COrvelNode(IDesignInstance* design);
    COrvelNode(IDesignInstance* design, const AString& compName, const AString& compId, const AString& quantity);
    COrvelNode(IDesignInstance* design, const AString& netName, const AString& quantity);
    COrvelNode(IDesignInstance* design, const AString& quantity, int nodeType);
    COrvelNode(const COrvelNode& other);
    COrvelNode& operator=(const COrvelNode& other);

    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    AString GetOutputName() const override;
    AString GetKey() const override;
    AString GetInstancePath(IDesignInstance* instance) const override;
    bool Write(io::CBlock& block) override;

    // Finds the node's design from its instance path below `top` and keeps it; false,
    // with the design unchanged, when a level of the path does not exist (any more).
    bool ResolveDesign(IDesignInstance* top);

    const AString& GetCircuitInstanceID() const { return m_circuitInstanceId; }
    void SetCircuitInstanceID(const AString& path) { m_circuitInstanceId = path; }
    // The instance path the node names: its design's when set, else the stored one.
    AString GetPathText() const;

private:
    AString m_circuitInstanceId;
};

// The dotted path from the top-level instance down to `instance`; each level is the
// name of its owner, "/" and the id of the component that places it. Empty at the top.
AString BuildHierarchicalPathName(IDesignInstance* instance);

// An instance path of older project files, a dotted list of instance names ("x1.x2"),
// as BuildHierarchicalPathName gives it; empty when a level does not exist below `top`.
// A path that has the new form already comes back unchanged.
AString ConvertLegacyInstancePath(IDesignInstance* top, const AString& legacyPath);
