#include "module/CSCircuit.h"

#include <memory>

#include "module/CSDataBlockMgr.h"
#include "netlist/BasicProductNetlist.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/IProductNetlist.h"
#include "netlist/NportDataBlock.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

namespace {

// Host property flag mask of a netlist template the design writes into a component.
constexpr uint32_t kTemplateFlags = 0x20;
// The host property editor's display style of such a template.
constexpr int kTemplateDisplayStyle = 1;

// Held data (kind 2) of these file types carries its own reference impedances.
bool HasOwnReferenceImpedances(const CNportDataObject& object)
{
    if (object.GetDataSourceKind() != kNportSourceSolution) return false;
    const int type = GetHostFileType(object.GetFileName());
    return type == 30 || type == 31 || type == 51;
}

// The product's netlist writer of the design; a design made without the product's factory
// still writes the product's own dialect.
std::unique_ptr<IProductNetlist> ProductNetlistOf(const CCSCircuit& design)
{
    auto* factory = dynamic_cast<ICircuitDesignFactory*>(design.GetFactory());
    std::unique_ptr<IProductNetlist> writer(factory ? factory->CreateProductNetlist(nullptr, nullptr) : nullptr);
    if (!writer) writer = std::make_unique<OrvelSimIPNetlist>(nullptr, nullptr, nullptr);
    return writer;
}

// A text from outside (a file path, a device name, an option) as literal template text:
// control characters and double quotes, which would end the quoted text or the statement,
// become '_'; everything else the template language would act on is escaped.
AString TemplateLiteral(const AString& text, IProductNetlist& writer)
{
    AString plain = ReplaceControlChars(text);
    plain.Replace(L'"', L'_');
    wchar_t open = L'{', close = L'}';
    writer.GetQuoteChars(open, close);
    return EscapeTemplateText(plain, open, close);
}

CNportDataObject* NportDataOfClient(IButtonPropClient* client)
{
    auto* data = dynamic_cast<IComponentData*>(client);
    return data ? dynamic_cast<CNportDataObject*>(data->GetComponentData()) : nullptr;
}

// Placing an N-port component: the component, then what the design does for a component
// placed on its schematic; undo takes both back.
class CPlaceNportComponentCmd : public BrevixCommand {
public:
    CPlaceNportComponentCmd(CCSCircuit* design, const IComponentDef* def, IDesignEditorInstance* editor)
        : BrevixCommand(design->GetIProject(), editor), m_design(design), m_def(def)
    {
        Initialize(true, false);
    }
    bool DoIt() override
    {
        CCircuit& schematic = m_design->GetSchematic();
        const AString prefix = m_def->GetInstancePrefix().IsEmpty() ? AString(L"N") : m_def->GetInstancePrefix();
        AString id;
        // The first free name of the prefix that no other component's statement goes by.
        for (int n = 1; id.IsEmpty() || !schematic.NewComponentNameRefusal(id).IsEmpty(); ++n) {
            if (n > 100000) return false;
            id = prefix + AString::Format(L"%d", n);
        }
        // Inserted as the user's own placing is: the design gives it its data block and
        // template, its property rules and its substrate.
        m_placed = schematic.InsertComponent(id, m_def, this);
        if (!m_placed) return false;
        m_design->SyncDataBlockFolders();
        return true;
    }
    bool UndoIt() override
    {
        const bool ok = BrevixCommand::UndoIt();
        m_design->SyncDataBlockFolders();
        return ok;
    }
    bool RedoIt() override
    {
        const bool ok = BrevixCommand::RedoIt();
        m_design->SyncDataBlockFolders();
        return ok;
    }
    AString GetUndoString() override { return AString(L"Place N-port Component"); }
    IComponent* GetPlaced() const { return m_placed; }

private:
    CCSCircuit* m_design;
    const IComponentDef* m_def;
    IComponent* m_placed = nullptr;
};

}  // namespace

AString CCSCircuit::GetNportTemplatePropertyName() const
{
    std::unique_ptr<IProductNetlist> writer = ProductNetlistOf(*this);
    return writer->GetTemplatePropertyName(writer->GetProductName());
}

AString CCSCircuit::MakeNportTemplate(const IComponent* component, const CNportDataObject* object) const
{
    const IComponentDef* def = component ? component->GetDefinition() : nullptr;
    const int ports = object ? object->GetNumberOfPorts() : def ? def->GetPortCount() : 0;
    AString data;
    bool common = false;
    if (object) {
        std::unique_ptr<IProductNetlist> writer = ProductNetlistOf(*this);
        const AString path = object->GetFilePath();
        int kind = object->GetDataSourceKind();
        if (kind == 2 && GetHostFileType(path) == 48) kind = 1;
        if (kind == 2) {
            // The data is read from its file: the device in it and the file as the engine
            // opens it (resolved against the project's folders, in this system's form).
            if (!object->GetDeviceName().IsEmpty())
                data = AString(L"device=\"") + TemplateLiteral(object->GetDeviceName(), *writer) + AString(L"\"");
            IDesktop* desktop = GetDesktop();
            const AString file =
                EngineFilePath(path, GetIDesignMgr(),
                               desktop ? desktop->GetMessageHandler() : GetNetlistMessageHandler(writer.get()),
                               L"component '" + ShownText(component ? component->GetInstanceName() : AString()) + L"'");
            data = data + AString(L" file=\"") + TemplateLiteral(file, *writer) + AString(L"\" ");
        } else {
            // The component's own "Data"; the back-slash ends the reference and makes the
            // closing quote literal.
            data = AString(L"data=\"@Data\\\" ");
        }
        const CNPortProductCustomization& options = object->GetProductCustomization();
        const std::pair<const wchar_t*, const AString*> named[] = {{L" dc=", &options.GetNetlistDCOption()},
                                                                   {L" interp=", &options.GetNetlistInterpOption()},
                                                                   {L" extrap=", &options.GetNetlistExtrapOption()}};
        for (const auto& [keyword, value] : named)
            if (!value->IsEmpty()) data = data + AString(keyword) + TemplateLiteral(*value, *writer) + AString(L" ");
        common = object->GetCommonReference();
    }
    AString line(L"nport:@ID ");
    for (int i = 0; i < ports; ++i) line += AString::Format(L"%%%d ", i);
    for (int i = 0; i < ports; ++i) line += AString::Format(L"%%%d ", common ? ports : ports + i);
    line += AString::Format(L"np=%d ", ports);
    return line + data;
}

CDynamicNportDataObject* CCSCircuit::UpdateNportNetlistTemplate(IComponent* component, CNportDataObject* object)
{
    if (auto* link = dynamic_cast<CKreltNportDataObject*>(object)) return link;
    if (!component) return nullptr;
    SetNportTemplate(component, MakeNportTemplate(component, object));
    return nullptr;
}

bool CCSCircuit::AddNportDataBlockOfComponent(BrevixCommand* command, IComponent* component)
{
    Property* p = component ? component->GetProps().Find(AString(L"Data")) : nullptr;
    if (!p) return false;
    if (p->GetKind() != Property::kButton) return true;
    IButtonPropClient* client = p->GetButtonClient();
    AString name = p->GetText();
    if (auto* data = dynamic_cast<IComponentData*>(client)) name = data->GetComponentData()->GetItemText();
    CNportDataObject* object = NportDataOfClient(client);
    // One block per data: a block of the data's name, or one showing data of that name.
    bool shown = FindDataBlockByName(name) != nullptr;
    for (CDataBlock* block : GetDataBlocks()) {
        if (shown) break;
        auto* nport = dynamic_cast<CNportDataBlock*>(block);
        const CNportDataObject* data = nport ? nport->GetDataObject() : nullptr;
        shown = data && data->GetName().EqualsNoCase(name);
    }
    if (!shown && m_dataBlocks) {
        auto block = std::make_unique<CNportDataBlock>(this, component, true);
        block->SetName(name);
        if (m_dataBlocks->InsertDataBlock(block.get(), command)) block.release();
    }
    if (object) UpdateNportNetlistTemplate(component, object);
    return true;
}

IComponent* CCSCircuit::PlaceNportComponent(const IComponentDef* def, IDesignEditorInstance* editor)
{
    if (!def) return nullptr;
    auto* command = new CPlaceNportComponentCmd(this, def, editor);
    if (!ExecCommand(command)) return nullptr;
    return command->GetPlaced();
}

void CCSCircuit::SetNportTemplate(IComponent* component, const AString& line) const
{
    if (!component) return;
    const AString name = GetNportTemplatePropertyName();
    PropList& props = component->GetProps();
    if (props.ChangeProp(name, line)) return;
    const IComponentDef* def = component->GetDefinition();
    std::unique_ptr<IButtonPropClient> client = def ? def->CreateTemplateButtonClient() : nullptr;
    auto button = std::make_unique<ButtonProp>(name, std::move(client));
    button->SetText(line);
    button->SetFlags(kTemplateFlags);
    button->SetDisplayStyle(kTemplateDisplayStyle);
    props.Add(std::move(button));
}

bool CCSCircuit::ComposeNportNetlistLine(const CNportDataObject* object, AString& line) const
{
    if (!object || dynamic_cast<const CDynamicNportDataObject*>(object)) return false;
    const int ports = object->GetNumberOfPorts();
    line = AString(L"S@ID ");
    for (int i = 0; i <= ports; ++i) line += AString::Format(L"%%%d ", i);
    // The back-slash ends the reference and makes the closing quote literal.
    line += AString(L"FQMODEL=\"@Data\\\" ");
    if (!HasOwnReferenceImpedances(*object)) line += AString(L"Zo=50");
    return true;
}

CDynamicNportDataObject* CCSCircuit::GetNportNetlistLine(IComponent* component, CNportDataObject* object)
{
    if (auto* dynamic = dynamic_cast<CDynamicNportDataObject*>(object)) return dynamic;
    AString line;
    if (!component || !ComposeNportNetlistLine(object, line)) return nullptr;
    SetNportTemplate(component, line);
    return nullptr;
}
