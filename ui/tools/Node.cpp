/*
 * Keeps one reportable quantity and turns it into a stored block or into the texts that name it.
 * The constructor that was used, or the block that was read, fixes the node type, and the type
 * later decides which parts GetOutputName and GetKey join. DoDataExchange serves both directions,
 * passing a read to ReadFromBlock and a write to Write. Questions about the design hierarchy go to
 * node_hierarchy.
 */
#include "ui/tools/Node.h"

#include "module/namedvalue/NamedValue.h"
#include "platform/host/values/Units.h"
#include "ui/tools/InstanceHierarchy.h"

// Indexed by NodeType, so the order must follow the enum. Blocks store these texts, so changing
// one makes blocks written with the former text keep whatever type the node had before the read.
const wchar_t* const kNodeTypeNames[kNodeTypeCount] = {L"Unknown",   L"CompInst", L"Variable", L"Net",
                                                       L"Harmonics", L"Custom",   L"Owner"};

namespace {

const wchar_t* const kNodeTypeKey = L"NodeType";
const wchar_t* const kCompIdKey = L"CompID";
const wchar_t* const kCompNameKey = L"CompName";
const wchar_t* const kQuantityKey = L"QuantityName";
const wchar_t* const kSelectedKey = L"Selected";
const wchar_t* const kUnitTypeKey = L"UnitType";

}  // namespace

CNode::CNode(IDesignInstance* design) : m_design(design), m_nodeType(kNodeUnknown), m_unitType(Units::kUnitless) {}

CNode::CNode(IDesignInstance* design, const AString& compName, const AString& compId, const AString& quantity,
             int unitType)
    : m_design(design), m_compId(compId), m_compName(compName), m_quantityName(quantity),
      m_nodeType(kNodeCompInst), m_unitType(unitType)
{
}

// The net's name is held in m_compName and the component id stays empty; GetOutputName and GetKey
// rely on this.
CNode::CNode(IDesignInstance* design, const AString& netName, const AString& quantity, int unitType)
    : m_design(design), m_compName(netName), m_quantityName(quantity), m_nodeType(kNodeNet), m_unitType(unitType)
{
}

CNode::CNode(IDesignInstance* design, const AString& quantity, int nodeType, int unitType)
    : m_design(design), m_quantityName(quantity), m_nodeType(nodeType), m_unitType(unitType)
{
}

io::ReadError CNode::ReadFromBlock(const io::CBlock& block)
{
    AString text;
    if (ReadNamedAString(block, MakeNamedAStringTarget(kNodeTypeKey, text)).Found()) {
        // A name outside the table leaves the type as it is.
        for (int i = 0; i < kNodeTypeCount; ++i) {
            if (text.EqualsNoCase(kNodeTypeNames[i]))
                m_nodeType = i;
        }
    }
    ReadNamedAString(block, MakeNamedAStringTarget(kCompIdKey, m_compId));
    ReadNamedAString(block, MakeNamedAStringTarget(kCompNameKey, m_compName));
    ReadNamedAString(block, MakeNamedAStringTarget(kQuantityKey, m_quantityName));
    ReadNamedBool(block, MakeNamedBoolTarget(kSelectedKey, m_selected));
    // The text still holds the node type's name and must be cleared. Without a unit item it then
    // stays empty and the node becomes unitless, whatever unit type it had before.
    text.clear();
    ReadNamedAString(block, MakeNamedAStringTarget(kUnitTypeKey, text));
    m_unitType = text.empty() ? static_cast<int>(Units::kUnitless) : static_cast<int>(Units::GetUnitType(text));
    return io::kReadOK;
}

void CNode::WriteBaseItems(io::CBlock& block) const
{
    // The type is a plain int that the constructors do not check, so a value outside the table is
    // written as "Unknown" instead of indexing past it.
    const bool known = m_nodeType >= 0 && m_nodeType < kNodeTypeCount;
    block << io::CBlock_named_value(AString(kNodeTypeKey),
                                    io::CBlock_value(AString(kNodeTypeNames[known ? m_nodeType : kNodeUnknown])));
    block << io::CBlock_named_value(AString(kCompIdKey), io::CBlock_value(m_compId));
    block << io::CBlock_named_value(AString(kCompNameKey), io::CBlock_value(m_compName));
    block << io::CBlock_named_value(AString(kQuantityKey), io::CBlock_value(m_quantityName));
    block << io::CBlock_named_value(AString(kSelectedKey), io::CBlock_value(m_selected));
    block << io::CBlock_named_value(AString(kUnitTypeKey), io::CBlock_value(Units::GetUnitTypeString(m_unitType)));
}

bool CNode::Write(io::CBlock& block)
{
    // The items go into a block of their own, which is then nested in the caller's. ReadFromBlock
    // looks for them directly in the block it gets, so it must be given this inner one.
    io::CBlock node(GetItemName());
    WriteBaseItems(node);
    block << node;
    return true;
}

io::ReadError CNode::DoDataExchange(io::CBlock& block, bool read)
{
    if (read)
        return ReadFromBlock(block);
    return Write(block) ? io::kReadOK : io::kReadBadData;
}

bool CNode::IsBelowTopLevel() const { return m_design && node_hierarchy::GetParent(m_design); }

AString CNode::GetDesignInstanceName() const { return node_hierarchy::GetInstanceName(m_design); }

AString CNode::GetOutputName() const
{
    // Below the top level, quantity V of component R1 under path X1 gives "X1.R1.V"; at the top
    // level it gives "R1.V". A net gets no path at either level.
    switch (m_nodeType) {
    case kNodeCompInst:
        if (IsBelowTopLevel())
            return GetInstancePath(m_design) + L"." + m_compName + L"." + m_quantityName;
        return m_compName + L"." + m_quantityName;
    case kNodeNet:
        return m_compName + L"." + m_quantityName;
    default:
        return m_quantityName;
    }
}

AString CNode::GetKey() const
{
    if (!m_design)
        return AString();
    if (m_nodeType == kNodeCompInst || m_nodeType == kNodeNet)
        return GetDesignInstanceName() + L"_" + m_compName + L"_" + m_quantityName;
    return GetDesignInstanceName() + L"_" + m_quantityName;
}

AString CNode::GetInstancePath(IDesignInstance* instance) const { return node_hierarchy::BuildPath(instance, L":"); }
