/*
 * Keeps what a product tells the host about itself and answers the host's requests from it.
 * SetProductSettings has to run before GetProductBitmap, which loads from the stored module state
 * and resource id. InitializeFactory supplies the desktop through which OnInsertDesign later finds
 * the active project.
 */
#include "platform/host/design/Factory.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/ModuleState.h"

FactoryBase::~FactoryBase() = default;

void FactoryBase::SetProductSettings(AFX_MODULE_STATE* moduleState, UINT productResourceId, UINT firstCommandId,
                                     UINT insertCommandId)
{
    m_moduleState = moduleState;
    m_productResourceId = productResourceId;
    m_firstCommandId = firstCommandId;
    m_insertCommandId = insertCommandId;
}

void FactoryBase::SetEngineManager(EngineManager* manager) { m_engineManager.reset(manager); }

bool FactoryBase::InitializeFactory(IDesktop* desktop)
{
    // The desktop is kept only once it has accepted the product, so a refusal leaves m_desktop as
    // it was.
    if (!desktop || !desktop->RegisterProduct(GetProductName())) return false;
    m_desktop = desktop;
    return true;
}

void* FactoryBase::GetInterface(int kind)
{
    switch (kind) {
    case 1: return static_cast<IFactory*>(this);
    // A cross-cast: FactoryBase does not derive from ICircuitDesignFactory, so the answer is null
    // unless the concrete product does. The caller must cast the void pointer back to exactly the
    // interface of the kind it asked for.
    case 2: return dynamic_cast<ICircuitDesignFactory*>(this);
    default: return nullptr;
    }
}

CBitmap* FactoryBase::GetProductBitmap()
{
    if (!m_bitmap) {
        // Makes the product's module state current until the block ends, so that the resource id
        // is looked up in the product's module. A failed load is not remembered, and the next call
        // tries again.
        AFX_MANAGE_STATE(m_moduleState);
        auto bmp = std::make_unique<CBitmap>();
        if (!bmp->LoadBitmap(m_productResourceId)) return nullptr;
        m_bitmap = std::move(bmp);
    }
    return m_bitmap.get();
}

bool FactoryBase::OnInsertDesign(IDesignEditorInstance*)
{
    IProject* project = m_desktop ? m_desktop->GetActiveProject() : nullptr;
    if (!project) return false;
    // The number goes up before the product is asked, so a creation that answers null still uses
    // one up.
    AString name = GetDesignKindName() + AString(std::to_wstring(++m_inserted));
    IDesign* design = CreateDesign(project, name, 0);
    if (!design) return false;
    project->AddDesign(design);
    return true;
}
