/*
 * Names outputs for display, for lookup and for the project file, with the sub-circuit instance as
 * part of the name. A node can hold its design or just the path text read from a file;
 * ResolveDesign turns that text into a design, and from then on GetPathText builds the path from
 * the design. BuildHierarchicalPathName writes the path form that ResolveDesign reads.
 */
#include "ui/tools/OrvelNode.h"

#include "module/namedvalue/NamedValue.h"
#include "platform/host/values/Units.h"
#include "ui/tools/InstanceHierarchy.h"

namespace {
const wchar_t* const kCircuitInstanceIdKey = L"CircuitInstanceID";
}  // namespace

COrvelNode::COrvelNode(IDesignInstance* design) : CNode(design) {}

COrvelNode::COrvelNode(IDesignInstance* design, const AString& compName, const AString& compId,
                       const AString& quantity)
    : CNode(design, compName, compId, quantity, Units::kUnitless)
{
}

COrvelNode::COrvelNode(IDesignInstance* design, const AString& netName, const AString& quantity)
    : CNode(design, netName, quantity, Units::kUnitless)
{
}

COrvelNode::COrvelNode(IDesignInstance* design, const AString& quantity, int nodeType)
    : CNode(design, quantity, nodeType, Units::kUnitless)
{
}

COrvelNode::COrvelNode(const COrvelNode& other) : CNode(other), m_circuitInstanceId(other.m_circuitInstanceId) {}

COrvelNode& COrvelNode::operator=(const COrvelNode& other)
{
    CNode::operator=(other);
    m_circuitInstanceId = other.m_circuitInstanceId;
    return *this;
}

io::ReadError COrvelNode::ReadFromBlock(const io::CBlock& block)
{
    CNode::ReadFromBlock(block);
    ReadNamedAString(block, MakeNamedAStringTarget(kCircuitInstanceIdKey, m_circuitInstanceId));
    return io::kReadOK;
}

AString COrvelNode::GetPathText() const { return m_design ? GetInstancePath(m_design) : m_circuitInstanceId; }

bool COrvelNode::Write(io::CBlock& block)
{
    io::CBlock node(GetItemName());
    WriteBaseItems(node);
    node << io::CBlock_named_value(AString(kCircuitInstanceIdKey), io::CBlock_value(GetPathText()));
    block << node;
    return true;
}

// A net named out at the top gives V(out); below the top the path comes first, as in V(Top/2.out)
// for the instance path Top/2. Other node types give the bare quantity.
AString COrvelNode::GetOutputName() const
{
    if (m_nodeType != kNodeCompInst && m_nodeType != kNodeNet)
        return m_quantityName;
    if (IsBelowTopLevel())
        return m_quantityName + L"(" + GetInstancePath(m_design) + L"." + m_compName + L")";
    return m_quantityName + L"(" + m_compName + L")";
}

// The key uses the design instance's name and an underscore where GetOutputName uses the path, and
// is empty while no design is set.
AString COrvelNode::GetKey() const
{
    if (!m_design)
        return AString();
    if (m_nodeType == kNodeCompInst || m_nodeType == kNodeNet)
        return m_quantityName + L"(" + GetDesignInstanceName() + L"_" + m_compName + L")";
    return m_quantityName;
}

AString COrvelNode::GetInstancePath(IDesignInstance* instance) const { return BuildHierarchicalPathName(instance); }

AString BuildHierarchicalPathName(IDesignInstance* instance) { return node_hierarchy::BuildPath(instance, L"/"); }

bool COrvelNode::ResolveDesign(IDesignInstance* top)
{
    if (!top)
        return false;
    if (m_circuitInstanceId.empty()) {
        m_design = top;
        return true;
    }
    IDesignInstance* level = top;
    // For Top/2.Sub/5 the parts are Top/2 and Sub/5; only the ids 2 and 5 are looked up, each from
    // the level found before. m_design is set after the last one, so a failed lookup changes
    // nothing.
    for (const AString& part : m_circuitInstanceId.Split(AString(L"."))) {
        const std::vector<AString> pieces = part.Split(AString(L"/"));
        if (pieces.size() != 2)
            return false;
        level = node_hierarchy::FindPlacedInstance(top, level, pieces[1]);
        if (!level)
            return false;
    }
    m_design = level;
    return true;
}

AString ConvertLegacyInstancePath(IDesignInstance* top, const AString& legacyPath)
{
    if (legacyPath.empty() || legacyPath.Find(L'/') >= 0)
        return legacyPath;
    // For x1.x2 this looks up x1 from top and then x2 from x1. The new form is built from the
    // instance found, not from the text.
    IDesignInstance* level = top;
    for (const AString& name : legacyPath.Split(AString(L"."))) {
        level = level ? node_hierarchy::FindPlacedInstance(top, level, name) : nullptr;
        if (!level)
            return AString();
    }
    return BuildHierarchicalPathName(level);
}
