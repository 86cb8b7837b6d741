#include "netlist/NportDataBlock.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlockCommands.h"
#include "module/FieldTable.h"
#include "module/OrvelSimDesign.h"
#include "netlist/BasicProductNetlist.h"
#include "netlist/CSPortMgr.h"
#include "netlist/IProductNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

namespace {

constexpr const char* kSource = "NPortData";

ButtonProp* DataButton(IComponent* component)
{
    Property* p = component ? component->GetProps().Find(AString(L"Data")) : nullptr;
    return p && p->GetKind() == Property::kButton ? dynamic_cast<ButtonProp*>(p) : nullptr;
}

CNportDataObject* NportDataOf(IButtonPropClient* client)
{
    auto* data = dynamic_cast<IComponentData*>(client);
    return data ? dynamic_cast<CNportDataObject*>(data->GetComponentData()) : nullptr;
}

}  // namespace

CNportDataBlock::CNportDataBlock(CCSCircuit* owner, IComponent* component, bool) : CDataBlock(owner), m_component(component)
{
    SetType(kNportDataType);
    const CNportDataObject* object = GetComponentDataObject();
    SetIconId(object ? object->GetIconId() : kDefaultIcon);
}

CNportDataObject* CNportDataBlock::GetDataObject() const
{
    return m_object ? m_object.get() : GetComponentDataObject();
}

CNportDataObject* CNportDataBlock::GetComponentDataObject() const
{
    ButtonProp* button = DataButton(m_component);
    if (!button) return nullptr;
    auto* stored = dynamic_cast<StoredButtonPropClient*>(button->GetButtonClient());
    if (stored && stored->GetClientKind().EqualsNoCase(AString(L"NportData"))) {
        // A component read back or written by hand: its button's value is the data file, and
        // the data is named after the component's definition, as the component placed on it
        // named it (components of one definition share one data name). Without a definition
        // it is named after the file. Its pins are one for each port and, last, the reference.
        auto object = std::make_unique<CNportDataObject>();
        const AString file = stored->GetText();
        object->SetFileName(file);
        object->SetNumberOfPorts(std::max(m_component->GetPinCount() - 1, 0));
        const std::wstring path = file;
        const size_t slash = path.find_last_of(L"/\\");
        std::wstring stem = slash == std::wstring::npos ? path : path.substr(slash + 1);
        stem = stem.substr(0, stem.size() - static_cast<size_t>(DotExt(AString(stem)).GetLength()));
        const IComponentDef* def = m_component->GetDefinition();
        if (def && !def->GetDefName().IsEmpty())
            object->SetName(def->GetDefName());
        else
            object->SetName(stem.empty() ? m_component->GetInstanceName() : AString(stem));
        button->SetIButtonPropClient(std::move(object), true);
    }
    return NportDataOf(button->GetButtonClient());
}

void CNportDataBlock::SetDataObject(CNportDataObject* object)
{
    SetDataObject(std::shared_ptr<CNportDataObject>(object, [](CNportDataObject*) {}));
}

void CNportDataBlock::SetDataObject(std::shared_ptr<CNportDataObject> object)
{
    m_object = std::move(object);
    if (m_object) {
        SetName(m_object->GetName());
        SetIconId(m_object->GetIconId());
    }
}

void CNportDataBlock::TakeOwnDataObject()
{
    if (m_object) m_object.reset(static_cast<CNportDataObject*>(m_object->Clone()));
}

bool ShowNportDataDialog(CNportDataObject& object, CCSCircuit* design, const CNportDataBlock* block)
{
    CCSDataBlockMgr* mgr = design ? design->GetDataBlockMgr() : nullptr;
    if (!block && design)
        for (CDataBlock* each : design->GetDataBlocks())
            if (auto* nport = dynamic_cast<const CNportDataBlock*>(each); nport && nport->GetDataObject() == &object)
                block = nport;
    const AString current = block ? block->GetName() : AString();
    object.SetNameCheck([&](const AString& name) -> AString {
        if (block && name == current) return AString();
        if (AString fault = DataBlockNameFault(name); !fault.IsEmpty()) return fault;
        if (mgr && !mgr->IsNameAvailable(block, name)) return AString(L"The name '") + ShownText(name) + L"' is taken";
        return block ? block->GetEditRenameRefusal(name) : AString();
    });
    const bool ok = object.ShowBaseComponentDialog();
    object.SetNameCheck(nullptr);
    return ok;
}

CNportDataObject* CNportDataBlock::AppendNetlistString(AString& text)
{
    CNportDataObject* object = GetDataObject();
    if (!object) return nullptr;
    const bool isFree = !IsLinked();
    const int kind = object->GetDataSourceKind();
    int used = kind;
    bool force = false;
    if (kind == kNportSourceSolution) {
        const AString ext = DotExt(object->GetFileName());
        const bool product = dynamic_cast<COrvelSimDesign*>(GetOwnerDesign()) != nullptr;
        if (product) {
            if (!ext.IsEmpty() && (ext.EqualsNoCase(GetHostFileExtension(51)) || ext.EqualsNoCase(GetHostFileExtension(54))))
                force = true;
            else
                used = kNportSourceFile;
        } else if ((!ext.IsEmpty() && ext.EqualsNoCase(GetHostFileExtension(48))) || isFree) {
            used = kNportSourceFile;
        }
    }
    const bool reset = (isFree && kind == kNportSourceSolution) || used != kind;
    if (reset) object->ResetSolution();
    // A data file written as a file source holds the data the host reads its solution from.
    const bool fileData = used == kNportSourceFile && !object->GetFileName().IsEmpty();
    if (object->GetSolution(false) || fileData || force) {
        if (reset) object->SetDataSourceKind(used);
        FactoryBase* factory = GetOwnerDesign() ? GetOwnerDesign()->GetFactory() : nullptr;
        auto* circuitFactory = factory ? dynamic_cast<ICircuitDesignFactory*>(factory) : nullptr;
        // Without the circuit factory the object writes its statement without the product's
        // writer (the object's own form).
        std::unique_ptr<IProductNetlist> writer;
        if (BRV_ASSERT_TEXT(kSource, circuitFactory, "icdf"))
            writer.reset(circuitFactory->CreateProductNetlist(nullptr, nullptr));
        // A data file is written as the engine opens it: resolved against the project's
        // folders, in this system's form, in double quotes.
        AString file;
        if (object->GetDataSourceKind() == kNportSourceFile && !object->GetFileName().IsEmpty()) {
            CCSCircuit* design = GetOwnerDesign();
            IDesktop* desktop = design ? design->GetDesktop() : nullptr;
            file = QuotedFileName(object->GetFileName(), design ? design->GetIDesignMgr() : nullptr,
                                  desktop ? desktop->GetMessageHandler() : GetNetlistMessageHandler(writer.get()),
                                  L"N-port data '" + ShownText(GetName()) + L"'");
        }
        text += object->GetNetlistString(writer.get(), file);
    }
    object->SetDataSourceKind(kind);
    return object;
}

void CNportDataBlock::GetNetlistTexts(std::vector<NetlistText>& texts) const
{
    const CNportDataObject* object = GetDataObject();
    if (object && !object->GetFileName().IsEmpty()) texts.push_back({L"file name", object->GetFileName(), true});
}

AString CNportDataBlock::GetValueError() const
{
    const CNportDataObject* object = IsLinked() ? nullptr : GetDataObject();
    if (!object || dynamic_cast<const CDynamicNportDataObject*>(object) ||
        object->GetDataSourceKind() == kNportSourceSolution)
        return AString();
    const FieldEntry* entry = FindFieldEntry(AString(L"N-port data"), AString(L"file"));
    const AString why = entry ? FieldFault(GetOwnerDesign(), *entry, object->GetFileName()) : AString();
    if (why.IsEmpty()) return why;
    CCSCircuit* design = GetOwnerDesign();
    return AString(L"Design '") + ShownText(design ? design->GetName() : AString()) + L"', N-port data '" +
           ShownText(GetName()) + L"': " + why;
}

MUndoableObject* CNportDataBlock::Clone()
{
    auto* copy = new CNportDataBlock(GetOwnerDesign(), m_component);
    copy->m_object = m_object;
    copy->SetIconId(GetIconId());
    copy->CDataBlock::SetName(GetName());
    return copy;
}

void CNportDataBlock::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CNportDataBlock*>(source);
    if (!other || other == this) return;
    m_object = other->m_object;
    m_component = other->m_component;
    SetIconId(other->GetIconId());
    CDataBlock::SetName(other->GetName());
    if (m_object && !m_component) m_object->SetName(other->GetName());
}

io::ReadError CNportDataBlock::DoDataExchange(io::CBlock& block, bool read)
{
    // A script's block describes a free block's data anew.
    if (read && !IsLinked()) m_object.reset();
    return CDataBlock::DoDataExchange(block, read);
}

bool CNportDataBlock::Edit(IDesignInstance* instance)
{
    CCSDataBlockMgr* mgr = GetDataBlockMgr();
    if (!IsLinked()) {
        std::unique_ptr<CNportDataBlock> copy(static_cast<CNportDataBlock*>(Clone()));
        // The dialog changes a copy of the data: the block changes by the command alone.
        copy->TakeOwnDataObject();
        CNportDataObject* object = copy->GetDataObject();
        if (!BRV_ASSERT_TEXT(kSource, object, "pObj")) return false;
        if (!ShowNportDataDialog(*object, GetOwnerDesign(), this) || !mgr) return false;
        // The name typed is the block's (the edit command checks it again).
        copy->SetName(object->GetName());
        return mgr->EditDataBlockFromDialog(instance, this, copy.release());
    }
    BRV_ASSERT_TEXT(kSource, !m_object, "!m_pObj");
    ButtonProp* button = DataButton(m_component);
    IButtonPropClient* client = button ? button->GetButtonClient() : nullptr;
    if (!client || !mgr || !GetOwnerDesign()) return false;
    std::unique_ptr<Property> edited(button->Clone());
    auto* editedButton = static_cast<ButtonProp*>(edited.get());
    std::unique_ptr<IButtonPropClient> replaced(editedButton->GetButtonClient()->OnClickButton(editedButton));
    if (!replaced) return false;
    editedButton->SetIButtonPropClient(std::move(replaced), true);
    auto* command = new CEditDataBlockCmd(instance, this, mgr, static_cast<CDataBlock*>(Clone()));
    m_component->GetProps().ChangeAllProps({PropChange(AString(L"Data"), edited.get(), PropChange::kChangedWithClient)},
                                           command);
    GetOwnerDesign()->ExecCommand(command);
    SetName(GetName());
    if (auto* object = NportDataOf(DataButton(m_component) ? DataButton(m_component)->GetButtonClient() : nullptr))
        GetOwnerDesign()->GetNportNetlistLine(m_component, object);
    return true;
}

void CNportDataBlock::SetNameUndoable(const AString& name, BrevixCommand* command)
{
    if (command)
        command->AddObjectToUndo(this);
    else
        BRV_ASSERT_TEXT(kSource, command, "cmd");
    SetName(name);
}

void CNportDataBlock::SetName(const AString& name)
{
    if (!m_component) {
        // A free block and its data go by one name.
        CDataBlock::SetName(name);
        if (m_object) m_object->SetName(name);
        return;
    }
    const IComponentDef* def = m_component->GetDefinition();
    CDataBlock::SetName((def ? def->GetDefName() : AString()) + AString(L"_") + m_component->GetInstanceName());
}

AString CNportDataBlock::GetEditRenameRefusal(const AString& name) const
{
    if (IsLinked() || name == GetName()) return AString();
    const CCSPortMgr* ports = GetOwnerDesign() ? GetOwnerDesign()->GetPortMgr() : nullptr;
    const CCSPort* port = ports ? ports->FindPortByTerm(GetName()) : nullptr;
    if (!port) return AString();
    return AString(L"The N-port data '") + ShownText(GetName()) + L"' keeps its name: port '" +
           ShownText(port->GetName()) + L"' terminates on it";
}

bool CNportDataBlock::CanDelete()
{
    if (IsLinked()) return false;
    if (!m_object) {
        BRV_ASSERT_TEXT(kSource, m_object, "m_pObj");
        return true;
    }
    const CCSPortMgr* ports = GetOwnerDesign() ? GetOwnerDesign()->GetPortMgr() : nullptr;
    return !ports || !ports->FindPortByTerm(GetName());
}

bool CNportDataBlock::Write(io::CBlock& block)
{
    io::CBlock inner(IsInScripting() ? GetItemName() : AString(L"NportData"));
    inner << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
    const CNportDataObject* object = GetDataObject();
    const bool dynamic = dynamic_cast<const CKreltNportDataObject*>(object) != nullptr;
    inner << io::CBlock_named_value(AString(L"Dynamic"), io::CBlock_value(dynamic));
    inner << io::CBlock_named_value(AString(L"DynamicIcon"), io::CBlock_value(static_cast<unsigned int>(GetIconId())));
    if (!IsLinked() && m_object) m_object->DoDataExchange(inner, false);
    inner << io::CBlock_named_value(AString(L"Id"), io::CBlock_value(IsLinked() ? m_component->GetInstanceName() : AString()));
    block << inner;
    return !(block.Error() && inner.Error());
}

io::ReadError CNportDataBlock::ReadFromBlock(const io::CBlock& block)
{
    io::ReadError result = -1;
    // A component's own block holds no data of its own: its data are the component's, which
    // the file keeps with the component. Data read into it would be shown and never stored.
    if (IsLinked()) return result;
    AString name, id;
    bool dynamic = false;
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"Name"))) v->Value().Query(name);
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"Dynamic"))) v->Value().Query(dynamic);
    unsigned int icon = 0;
    const io::CBlock_named_value* iconValue = block.FindValue(AString(L"DynamicIcon"));
    if (iconValue && iconValue->Value().Query(icon))
        SetIconId(static_cast<int>(icon));
    else if (dynamic)
        SetIconId(kDynamicIcon);
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"Id"))) v->Value().Query(id);
    if (!id.IsEmpty()) {
        ICircuit* circuit = GetOwnerDesign() ? GetOwnerDesign()->GetICircuit() : nullptr;
        if (IComponent* component = circuit ? circuit->FindComponent(id) : nullptr) {
            m_component = component;
            result = 0;
        }
    } else if (m_object) {
        result = 0;
    } else if (CNportDataObject* made = nullptr; GenerateComponentData(block, made)) {
        m_object.reset(made);
        m_object->SetName(name);
        SetIconId(m_object->GetIconId());
        result = 0;
    }
    SetName(name);
    return result;
}

void VisitNportDataBlocks(CCSCircuit* design, const std::function<void(CNportDataBlock&)>& visit)
{
    if (!design) return;
    for (CDataBlock* block : design->GetDataBlocks())
        if (auto* nport = dynamic_cast<CNportDataBlock*>(block); nport && !nport->IsLinked()) visit(*nport);
    const ICircuit* circuit = design->GetICircuit();
    for (size_t i = 0; circuit && i < circuit->GetComponentCount(); ++i) {
        IComponent* component = circuit->GetComponent(i);
        if (!DataButton(component)) continue;
        CNportDataBlock linked(design, component);
        if (!linked.GetComponentDataObject()) continue;
        linked.SetName(AString());
        visit(linked);
    }
}

bool NportComponentNetlistLine(CCSCircuit* design, IComponent* component, AString& line)
{
    if (!design || !DataButton(component)) return false;
    CNportDataBlock linked(design, component);
    return design->ComposeNportNetlistLine(linked.GetComponentDataObject(), line);
}

void AppendNportStatements(CCSCircuit* design, AString& out)
{
    // One statement per model name, and no two names that differ only in letter case (the
    // engine takes them for one). Components whose data is the same share the statement;
    // the data of a component whose name a statement of other data took gets a name of its
    // own (its name, the component's and a number when needed), which the component's line
    // then names. Free blocks come first and keep their names.
    std::map<AString, AString> written;  // statements by their model's name in lower case
    std::map<AString, AString> freeNames;  // the free blocks by their model's name in lower case
    // The models that components' lines name but whose data gave no statement: (model, component).
    std::vector<std::pair<AString, AString>> undefined;
    VisitNportDataBlocks(design, [&](CNportDataBlock& block) {
        AString statement;
        CNportDataObject* object = block.AppendNetlistString(statement);
        if (!object) return;
        if (statement.IsEmpty()) {
            // The component's line names the model all the same (a dynamic model writes its own line).
            if (block.IsLinked() && !dynamic_cast<CDynamicNportDataObject*>(object))
                undefined.emplace_back(object->GetNetlistName(), block.GetComponent()->GetInstanceName());
            return;
        }
        auto taken = written.find(object->GetNetlistName().Lower());
        if (taken != written.end() && !block.IsLinked() && taken->second != statement) {
            // Two free blocks of one model name (a file written by hand) and other data: the
            // engine would take the second statement for the first, or the one for the other.
            NoteNetlistRefusal(L"N-port data '" + ShownText(block.GetName()) + L"': its model '" +
                               ShownText(object->GetNetlistName()) + L"' is the model of N-port data '" +
                               ShownText(freeNames[object->GetNetlistName().Lower()]) +
                               L"' too (names that differ only in letter case are one name); its statement is not "
                               L"written");
            return;
        }
        if (!block.IsLinked()) freeNames.emplace(object->GetNetlistName().Lower(), block.GetName());
        if (taken != written.end()) {
            if (taken->second == statement || !block.IsLinked()) return;
            const AString base = object->GetName() + AString(L"_") + block.GetComponent()->GetInstanceName();
            object->SetName(base);
            for (int n = 2; written.count(object->GetNetlistName().Lower()); ++n)
                object->SetName(base + AString::Format(L"_%d", n));
            statement.Empty();
            block.AppendNetlistString(statement);
        }
        written.emplace(object->GetNetlistName().Lower(), statement);
        out += statement;
        out += L'\n';
    });
    // A line naming a model that no statement defines: the engine cannot read it.
    for (const auto& [model, component] : undefined)
        if (written.count(model.Lower()) == 0)
            NoteNetlistRefusal(L"component '" + ShownText(component) + L"': the N-port model '" + ShownText(model) +
                               L"' it names is not defined (its data give no statement); its statement is not "
                               L"written");
}
