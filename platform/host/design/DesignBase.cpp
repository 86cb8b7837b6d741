#include "platform/host/design/DesignBase.h"

#include "platform/host/core/Command.h"

DesignBase::DesignBase(FactoryBase* factory, IProject* project, const AString& name)
    : m_factory(factory), m_project(project), m_name(name)
{
}

DesignBase::~DesignBase()
{
    // Commands refer to the design's objects: they go first.
    m_commands.ClearHistory();
}

void* DesignBase::GetInterface(int)
{
    return nullptr;
}

void DesignBase::AddDesignInstance(IDesignInstance* instance, BrevixCommand*)
{
    if (instance) m_instances.emplace_back(instance);
}

void DesignBase::SetMenuIds(int designMenu, int subDesignMenu, int insertMenu, int subInsertMenu)
{
    m_menuIds[0] = designMenu;
    m_menuIds[1] = subDesignMenu;
    m_menuIds[2] = insertMenu;
    m_menuIds[3] = subInsertMenu;
}

bool DesignBase::WriteItem(io::CBlock& block, bool, int)
{
    block << io::CBlock_named_value(AString(L"name"), io::CBlock_value(m_name));
    return true;
}

io::ReadError DesignBase::ReadItem(const io::CBlock& block, int, CloneContext*)
{
    const io::CBlock_named_value* v = block.FindValue(AString(L"name"));
    AString name;
    if (v && v->Value().Query(name)) m_name = name;
    return io::kReadOK;
}

void* HierarchyDesignBase::GetInterface(int kind)
{
    if (kind == kIHierarchyDesignId) return dynamic_cast<IHierarchyDesign*>(this);
    return DesignBase::GetInterface(kind);
}
