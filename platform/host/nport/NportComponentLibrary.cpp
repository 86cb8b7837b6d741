/*
 * Keeps the component definitions made for N-port data, linked models and named pins, and runs the
 * dialogs that edit the data behind them. A definition made from a data object carries a clone of
 * it in its "Data" property; one made from a pin list has an entry in m_pinDefs instead, and much
 * of the code branches on that difference. WriteUsedDefinitions stores what a circuit uses and
 * RestoreDefinitions rebuilds it from that block. RestoreComponentData and RebindComponentData
 * need a circuit whose components already exist. GetNportComponentLibrary hands out the one shared
 * library.
 */
#include "platform/host/nport/NportComponentLibrary.h"

#include "platform/mfc/Resources.h"

#include <algorithm>
#include <utility>

namespace {

const ControlResource kLinkedModelControls[] = {
    {-1, ControlKind::Static, L"Name"},
    {CLinkedNportModelDlg::kName, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Linked design"},
    {CLinkedNportModelDlg::kDesign, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Number of ports"},
    {CLinkedNportModelDlg::kPorts, ControlKind::Edit, L""},
    {CLinkedNportModelDlg::kCommonReference, ControlKind::CheckBox, L"Common reference pin"},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kNportDataControls[] = {
    {-1, ControlKind::Static, L"Name"},
    {CNportDataDlg::kName, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Data file"},
    {CNportDataDlg::kFile, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Number of ports"},
    {CNportDataDlg::kPorts, ControlKind::Edit, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kNportDataTemplate = {CNportDataDlg::kTemplateId, L"N-port Data", kNportDataControls,
                                           TARVIC_COUNT(kNportDataControls)};
const DialogResource kLinkedModelTemplate = {CLinkedNportModelDlg::kTemplateId, L"Linked N-port Model",
                                             kLinkedModelControls, TARVIC_COUNT(kLinkedModelControls)};

// The kinds of definitions of named pins: the word a project keeps, and what the reason for
// refusing the name to another kind calls it.
struct PinDefinitionKindName {
    PinDefinitionKind kind;
    const wchar_t* word;
    const wchar_t* what;
};
const PinDefinitionKindName kPinDefinitionKinds[] = {
    {PinDefinitionKind::kLine, L"Line", L"a line's definition"},
    {PinDefinitionKind::kPlacedNport, L"PlacedNport", L"a placed N-port's definition"},
    {PinDefinitionKind::kNportComponent, L"NportComponent", L"an N-port component's definition"},
};

// Answers null for a kind without a row in the table, such as kUnclaimed. Callers rely on that: a
// null here means that the definition is still open to the first kind that asks for it, and that
// no "Kind" item is written.
const PinDefinitionKindName* NameOfKind(PinDefinitionKind kind)
{
    for (const PinDefinitionKindName& k : kPinDefinitionKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// The commands that insert linked models, by the model they insert.
constexpr int kKreltModel = 34232;
constexpr int kZarnModel = 34235;
constexpr int kPellowModel = 55543;

}  // namespace

// Counts up from 1 until a name is free: with base "N" and both "N1" and "N2" taken, the item
// becomes "N3". Without `unique` the first try is used, so the result is the base followed by 1
// even when that name exists.
void BaseComponentData::AutoGenerateName(bool unique)
{
    const CNportComponentLibrary& library = GetNportComponentLibrary();
    for (int n = 1;; ++n) {
        const AString name = GetNameBase() + AString::Format(L"%d", n);
        if (!unique || !library.IsNameTaken(name)) {
            SetItemText(name);
            return;
        }
    }
}

bool CNportDataObject::ShowBaseComponentDialog()
{
    CNportDataDlg dialog(*this);
    return dialog.DoModal() == IDOK;
}

// The members are copies of the data's values, and the controls exchange with these copies alone.
// The object itself changes in OnOK, so Cancel needs no undo.
CNportDataDlg::CNportDataDlg(CNportDataObject& data, CWnd* parent)
    : CDialog(kTemplateId, parent), m_data(data), m_name(data.GetName()), m_file(data.GetFileName()),
      m_ports(data.GetNumberOfPorts())
{
}

const DialogResource* CNportDataDlg::FindTemplate(UINT templateId) const
{
    return templateId == kTemplateId ? &kNportDataTemplate : nullptr;
}

void CNportDataDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kName, m_name);
    DDX_Text(dx, kFile, m_file);
    DDX_Text(dx, kPorts, m_ports);
}

void CNportDataDlg::OnOK()
{
    // Moves the controls' contents into the members through DoDataExchange. When that fails, the
    // return leaves the dialog open, as do the returns after the messages below, since only
    // CDialog::OnOK ends it.
    if (!UpdateData(TRUE)) return;
    m_name.Trim();
    if (m_name.IsEmpty()) {
        MessageBox(AString(L"The data needs a name."), AString(L"N-port Data"));
        return;
    }
    if (m_ports < 1 || m_ports > kMaxPorts) {
        MessageBox(AString::Format(L"The number of ports must be between 1 and %d.", kMaxPorts), AString(L"N-port Data"));
        return;
    }
    // CheckName gives the reason a name cannot be used, or an empty text. It has to run before the
    // first setter, so that a refused name leaves the file and the port count unchanged too.
    if (const AString why = m_data.CheckName(m_name); !why.IsEmpty()) {
        MessageBox(why, AString(L"N-port Data"));
        return;
    }
    m_data.SetName(m_name);
    m_data.SetFileName(m_file.Trimmed());
    m_data.SetNumberOfPorts(m_ports);
    CDialog::OnOK();
}

bool CDynamicNportDataObject::ShowBaseComponentDialog()
{
    CLinkedNportModelDlg dialog(*this);
    return dialog.DoModal() == IDOK;
}

// A model that has no ports yet is shown with 1, the smallest number OnOK accepts, so the user
// does not start from a value that would be refused.
CLinkedNportModelDlg::CLinkedNportModelDlg(CDynamicNportDataObject& model, CWnd* parent)
    : CDialog(kTemplateId, parent), m_model(model), m_name(model.GetName()), m_design(model.GetLinkedDesign()),
      m_ports(model.GetNumberOfPorts() > 0 ? model.GetNumberOfPorts() : 1), m_common(model.GetCommonReference())
{
}

const DialogResource* CLinkedNportModelDlg::FindTemplate(UINT templateId) const
{
    return templateId == kTemplateId ? &kLinkedModelTemplate : nullptr;
}

void CLinkedNportModelDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kName, m_name);
    DDX_Text(dx, kDesign, m_design);
    DDX_Text(dx, kPorts, m_ports);
    DDX_Check(dx, kCommonReference, m_common);
}

// Takes the same steps as CNportDataDlg::OnOK: read the controls, check the name, the port range
// and CheckName, and only then call the setters. A check added later belongs before SetName, or a
// refusal would leave the model half changed.
void CLinkedNportModelDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_name.Trim();
    if (m_name.IsEmpty()) {
        MessageBox(AString(L"The model needs a name."), AString(L"Linked N-port Model"));
        return;
    }
    if (m_ports < 1 || m_ports > kMaxPorts) {
        MessageBox(AString::Format(L"The number of ports must be between 1 and %d.", kMaxPorts),
                   AString(L"Linked N-port Model"));
        return;
    }
    if (const AString why = m_model.CheckName(m_name); !why.IsEmpty()) {
        MessageBox(why, AString(L"Linked N-port Model"));
        return;
    }
    m_model.SetName(m_name);
    m_model.SetLinkedDesign(m_design);
    m_model.SetNumberOfPorts(m_ports);
    m_model.SetCommonReference(m_common);
    CDialog::OnOK();
}

// Compares names ignoring case, so "Amp" and "AMP" are one definition. The library keeps ownership
// of the result; m_defs holds pointers, so adding further definitions does not move the ones
// already handed out.
const IComponentDef* CNportComponentLibrary::FindDefinition(const AString& name) const
{
    for (const auto& def : m_defs)
        if (def->GetDefName().EqualsNoCase(name)) return def.get();
    return nullptr;
}

bool CNportComponentLibrary::IsNameTaken(const AString& name) const
{
    return FindDefinition(name) != nullptr || GetSystemSymbolLibrary().FindDefinition(name) != nullptr;
}

// The kind is the id of the command that inserts the model; an id of no linked model gives null.
// CreateModelOfKind goes through the same ids to find a stored model, so a new model has to be
// added in both places.
std::unique_ptr<CDynamicNportDataObject> CNportComponentLibrary::CreateLinkedModel(int kind)
{
    switch (kind) {
    case kKreltModel: return std::make_unique<CKreltNportDataObject>();
    case kZarnModel: return std::make_unique<CZarnDynamicDataObject>();
    case kPellowModel: return std::make_unique<CPellowDynamicDataObject>();
    default: return nullptr;
    }
}

// Makes a new definition on each call, even for data that already has one, and answers null for
// data without ports. Data without a name uses its name base.
const CComponentDef* CNportComponentLibrary::CreateComponentDefinition(const CNportDataObject& data)
{
    if (data.GetNumberOfPorts() < 1) return nullptr;
    const AString base = data.GetName().IsEmpty() ? data.GetNameBase() : data.GetName();
    AString name = base;
    // The first candidate is the bare name and numbering starts at 2: with "Amp" and "Amp_2"
    // taken, the definition is named "Amp_3".
    for (int n = 2; IsNameTaken(name); ++n) name = base + AString::Format(L"_%d", n);
    return MakeDefinition(name, data);
}

// Adds a definition without checking the name, so callers must have made sure that it is free. The
// signal pins come first, then the references: two ports give 1, 2, ref with a common reference
// and 1, 2, ref1, ref2 without one. RestoreDefinitions compares these names, so their order
// matters.
CComponentDef* CNportComponentLibrary::MakeDefinition(const AString& name, const CNportDataObject& data)
{
    const int ports = data.GetNumberOfPorts();
    std::vector<AString> pins;
    for (int i = 1; i <= ports; ++i) pins.push_back(AString::Format(L"%d", i));
    if (data.GetCommonReference())
        pins.push_back(AString(L"ref"));
    else
        for (int i = 1; i <= ports; ++i) pins.push_back(AString::Format(L"ref%d", i));
    auto def = std::make_unique<CComponentDef>(name, std::move(pins));
    def->SetPortCount(ports);
    // The definition gets its own clone, so later edits of the caller's data do not reach it.
    // DefinitionData and RebindComponentData look the property up by the name "Data", which must
    // stay the same in all three.
    def->GetDefaultProps().Add(
        std::make_unique<ButtonProp>(AString(L"Data"), std::unique_ptr<IButtonPropClient>(data.Clone())));
    m_defs.push_back(std::move(def));
    return m_defs.back().get();
}

const CComponentDef* CNportComponentLibrary::DefinePinDefinition(const AString& name, const std::vector<AString>& pins,
                                                                PinDefinitionKind kind, AString& error)
{
    return DefinePinDefinition(name, pins, kind, PropList(), error);
}

// Answers the existing definition when name, pins and kind agree, and makes a new one when the
// name is free. On a refusal the result is null and `error` names the definition in the way. For
// an existing definition `defaults` is not looked at: it keeps the properties it was made with.
const CComponentDef* CNportComponentLibrary::DefinePinDefinition(const AString& name, const std::vector<AString>& pins,
                                                                PinDefinitionKind kind, const PropList& defaults,
                                                                AString& error)
{
    if (const IComponentDef* known = FindDefinition(name)) {
        // A definition without a pin entry was made from N-port data. Its name cannot serve for
        // named pins, even if the pin names happened to match.
        PinDefinition* pin = FindPinDefinition(known);
        if (!pin) {
            error = AString::Format(L"the name '%s' is taken by the definition of N-port data '%s'", name,
                                    known->GetDefName());
            return nullptr;
        }
        const PinDefinitionKindName* taken = NameOfKind(pin->kind);
        // Two kinds clash only when both are known: a line's definition is refused to a placed
        // N-port, but a caller that asks with kUnclaimed may share it.
        if (taken && kind != pin->kind && kind != PinDefinitionKind::kUnclaimed) {
            error = AString::Format(L"the name '%s' is taken by %s '%s'", name, taken->what, known->GetDefName());
            return nullptr;
        }
        // The lists must agree in order as well as in names: pins 1, 2 do not match 2, 1.
        if (known->GetPinNames() != pins) {
            error = AString::Format(L"a component definition named '%s' with other pins exists", known->GetDefName());
            return nullptr;
        }
        // The first caller with a kind claims an unclaimed definition, and from then on other
        // kinds are refused. Claiming after the pin check keeps a refused call from changing the
        // kind.
        if (!taken) pin->kind = kind;
        return static_cast<const CComponentDef*>(known);
    }
    if (const IComponentDef* system = GetSystemSymbolLibrary().FindDefinition(name)) {
        error = AString::Format(L"'%s' names a component definition of the system library", system->GetDefName());
        return nullptr;
    }
    auto def = std::make_unique<CComponentDef>(name, pins);
    // The properties are cloned into the definition, while m_pinDefs keeps the list as given,
    // which is what WriteUsedDefinitions stores. The definition must be in m_defs before the entry
    // is made, because the entry refers to it by address.
    for (const auto& p : defaults) def->GetDefaultProps().Add(std::unique_ptr<Property>(p->Clone()));
    m_defs.push_back(std::move(def));
    m_pinDefs.push_back({m_defs.back().get(), defaults, kind});
    return m_defs.back().get();
}

// Searches by address, not by name. Null means that the definition was made from N-port data or
// does not belong to this library.
const CNportComponentLibrary::PinDefinition* CNportComponentLibrary::FindPinDefinition(const IComponentDef* def) const
{
    for (const PinDefinition& pin : m_pinDefs)
        if (pin.def == def) return &pin;
    return nullptr;
}

CNportComponentLibrary::PinDefinition* CNportComponentLibrary::FindPinDefinition(const IComponentDef* def)
{
    return const_cast<PinDefinition*>(std::as_const(*this).FindPinDefinition(def));
}

// The component receives only an address, so m_links has to keep the data alive. The cast to
// INportEngineData matters because a base part may lie at another address than the whole object;
// OwnedLink makes the same cast before it compares.
void CNportComponentLibrary::LinkComponentData(CComponent& component, std::unique_ptr<CKreltNportDataObject> data)
{
    component.SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(data.get()));
    m_links.push_back(std::move(data));
}

const wchar_t* const CNportComponentLibrary::kBlockName = L"NportDefinitions";

namespace {

// Null when the definition has no "Data" property or when its button client is not N-port data;
// callers then pass over the definition.
const CNportDataObject* DefinitionData(const IComponentDef& def)
{
    const Property* p = def.GetDefaultProps().Find(AString(L"Data"));
    return p ? dynamic_cast<const CNportDataObject*>(p->GetButtonClient()) : nullptr;
}

// The data object of a stored model kind (the name base it is listed under), or null.
std::unique_ptr<CNportDataObject> CreateModelOfKind(const AString& model)
{
    // A model is recognised by the name base that WriteUsedDefinitions stores as "Model", so each
    // candidate is created just to ask for it. Changing a model's name base would make stored
    // projects unreadable for that model.
    for (int kind : {kKreltModel, kZarnModel, kPellowModel})
        if (auto linked = CNportComponentLibrary::CreateLinkedModel(kind); linked->GetNameBase() == model)
            return linked;
    if (auto plain = std::make_unique<CNportDataObject>(); plain->GetNameBase() == model) return plain;
    return nullptr;
}

}  // namespace

// Compares addresses, so a definition of the same name from another library does not count as
// owned.
bool CNportComponentLibrary::Owns(const IComponentDef* def) const
{
    for (const auto& own : m_defs)
        if (own.get() == def) return true;
    return false;
}

// Writes each definition of this library that the circuit uses once, in the order of the
// components that first use it, followed by the data linked to single components. Definitions no
// component uses are left out of the block.
void CNportComponentLibrary::WriteUsedDefinitions(const ICircuit& circuit, io::CBlock& block) const
{
    io::CBlock defs(kBlockName);
    std::vector<const IComponentDef*> written;
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
        const IComponentDef* def = circuit.GetComponent(i)->GetDefinition();
        if (!def || !Owns(def) || std::find(written.begin(), written.end(), def) != written.end()) continue;
        // A definition of named pins is written with "Pins" and without "Model";
        // RestoreDefinitions tells the two forms apart by exactly that.
        if (const PinDefinition* pinDef = FindPinDefinition(def)) {
            written.push_back(def);
            io::CBlock one(L"Definition");
            one << io::CBlock_named_value(L"Name", io::CBlock_value(def->GetDefName()));
            io::CBlock_func pins(AString(L"Pins"));
            for (const AString& pin : def->GetPinNames()) pins << io::CBlock_value(pin);
            one << pins;
            // An unclaimed definition gets no "Kind" item, and reading takes a missing item as
            // kUnclaimed, so the state survives a save.
            if (const PinDefinitionKindName* kind = NameOfKind(pinDef->kind))
                one << io::CBlock_named_value(L"Kind", io::CBlock_value(AString(kind->word)));
            if (!pinDef->defaults.Empty()) {
                io::CBlock props(L"Properties");
                pinDef->defaults.WriteToBlock(props);
                one << props;
            }
            defs << one;
            continue;
        }
        const CNportDataObject* data = DefinitionData(*def);
        if (!data) continue;
        written.push_back(def);
        io::CBlock one(L"Definition");
        one << io::CBlock_named_value(L"Name", io::CBlock_value(def->GetDefName()));
        one << io::CBlock_named_value(L"Model", io::CBlock_value(data->GetNameBase()));
        one << io::CBlock_named_value(L"DataName", io::CBlock_value(data->GetName()));
        // DoDataExchange both reads and writes, with false meaning write here, so it runs on a
        // clone and the definition's own data stays constant. The same is done for linked data
        // below.
        std::unique_ptr<IButtonPropClient> copy(data->Clone());
        static_cast<CNportDataObject&>(*copy).DoDataExchange(one, false);
        defs << one;
    }
    // The data of components linked to data of their own, with each component.
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
        const IComponent* component = circuit.GetComponent(i);
        // Data that a component got from elsewhere is not in m_links and is passed over; only
        // links made by LinkComponentData are stored.
        const CKreltNportDataObject* data = OwnedLink(component->GetInterface(INportEngineData::kInterfaceId));
        if (!data) continue;
        io::CBlock one(L"ComponentData");
        one << io::CBlock_named_value(L"Component", io::CBlock_value(component->GetInstanceName()));
        one << io::CBlock_named_value(L"Model", io::CBlock_value(data->GetNameBase()));
        one << io::CBlock_named_value(L"DataName", io::CBlock_value(data->GetName()));
        CKreltNportDataObject copy(*data);
        copy.DoDataExchange(one, false);
        for (const auto& [key, engine] : data->GetKeptEngineData()) {
            io::CBlock kept(L"EngineData");
            kept << io::CBlock_named_value(L"Key", io::CBlock_value(key));
            if (!engine.packedText.IsEmpty()) kept << io::CBlock_named_value(L"Packed", io::CBlock_value(engine.packedText));
            io::CBlock solution(L"SolutionData");
            // The solution goes in only when there is an object, a solution library is present and
            // WriteSolution succeeds. The block is filled first and attached afterwards, so a
            // failed write leaves no partial solution behind.
            if (engine.object && GetNetworkSolutionLibrary() &&
                GetNetworkSolutionLibrary()->WriteSolution(*engine.object, solution))
                kept << solution;
            one << kept;
        }
        defs << one;
    }
    // A circuit that uses none of this adds no block at all.
    if (defs.Size() > 0) block << defs;
}

const CKreltNportDataObject* CNportComponentLibrary::OwnedLink(const void* engineData) const
{
    if (!engineData) return nullptr;
    for (const auto& link : m_links)
        if (static_cast<const INportEngineData*>(link.get()) == engineData) return link.get();
    return nullptr;
}

// Reads every "ComponentData" block into `read` first and links afterwards, so an error in the
// third block leaves the first two components as they were. The circuit must already hold the
// components, since they are found by instance name.
bool CNportComponentLibrary::RestoreComponentData(const io::CBlock& block, ICircuit& circuit, AString& error)
{
    std::vector<std::pair<CComponent*, std::unique_ptr<CKreltNportDataObject>>> read;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"ComponentData")) continue;
        const auto& one = static_cast<const io::CBlock&>(*item);
        AString name, model, dataName;
        const io::CBlock_named_value* v = one.FindValue(L"Component");
        auto* component = v && v->Value().Query(name) ? dynamic_cast<CComponent*>(circuit.FindComponent(name)) : nullptr;
        if (!component) {
            error = AString::Format(L"N-port data of component '%s': no such component", name);
            return false;
        }
        std::unique_ptr<CKreltNportDataObject> data;
        // Only this one model can be linked to a component, because LinkComponentData takes this
        // type; another name base is reported as an unknown model.
        if ((v = one.FindValue(L"Model")) != nullptr && v->Value().Query(model) &&
            model == CKreltNportDataObject().GetNameBase())
            data = std::make_unique<CKreltNportDataObject>();
        if (!data) {
            error = AString::Format(L"N-port data of component '%s': unknown model '%s'", name, model);
            return false;
        }
        if ((v = one.FindValue(L"DataName")) != nullptr) v->Value().Query(dataName);
        io::CBlock items = one;
        // The exchange answers 0 on success, and at least one "EngineData" block is required.
        // After the first failure `ok` stays false and ends the loop, so one message covers a bad
        // item at any point.
        bool ok = data->DoDataExchange(items, true) == 0 && one.FindBlock(L"EngineData");
        for (auto e = one.begin(); ok && e != one.end(); ++e) {
            const io::CBlock_item* kept = io::CBlock::Item(e);
            if (kept->ItemKind() != io::CBlock_item::kBlock || !kept->Name().EqualsNoCase(L"EngineData")) continue;
            const auto& engine = static_cast<const io::CBlock&>(*kept);
            AString key, cause;
            EngineData_T<CNetworkDataSolution> kept_data;
            if (const io::CBlock_named_value* k = engine.FindValue(L"Key")) ok = k->Value().Query(key);
            if (const io::CBlock_named_value* p = engine.FindValue(L"Packed"); ok && p)
                ok = p->Value().Query(kept_data.packedText);
            // A stored solution can be read only through the solution library. Without that
            // library, or when ReadSolution gives null, the whole restore is refused rather than
            // the solution dropped.
            if (const io::CBlockPtr solution = engine.FindBlock(L"SolutionData"); ok && solution)
                ok = GetNetworkSolutionLibrary() &&
                     (kept_data.object = GetNetworkSolutionLibrary()->ReadSolution(*solution, cause)) != nullptr;
            ok = ok && !kept_data.IsEmpty();
            if (ok) data->SetEngineData(key, kept_data);
        }
        if (!ok) {
            error = AString::Format(L"N-port data of component '%s': malformed or missing items", name);
            return false;
        }
        data->SetName(dataName);
        read.emplace_back(component, std::move(data));
    }
    // All are read before any component is linked.
    for (auto& [component, data] : read) LinkComponentData(*component, std::move(data));
    return true;
}

// Works in three steps: read and check the block by itself, compare it with the definitions
// already loaded, then add. The first two change nothing in the library, so a false answer leaves
// it as it was.
bool CNportComponentLibrary::RestoreDefinitions(const io::CBlock& block, AString& error)
{
    std::vector<std::pair<AString, std::unique_ptr<CNportDataObject>>> read;
    struct PinDefinitionRead {
        AString name;
        std::vector<AString> pins;
        PropList defaults;
        PinDefinitionKind kind;
    };
    std::vector<AString> names;  // one definition per name, in any letter case
    std::vector<PinDefinitionRead> pinDefs;
    int index = 0;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"Definition")) continue;
        // Counts only "Definition" blocks, from 1, so that a block without a name can still be
        // pointed out in the message.
        ++index;
        const auto& one = static_cast<const io::CBlock&>(*item);
        AString name, model, dataName;
        const io::CBlock_named_value* v = one.FindValue(L"Name");
        if (!v || !v->Value().Query(name) || name.IsEmpty()) {
            error = AString::Format(L"N-port definition %d has no name", index);
            return false;
        }
        // Lookup ignores case, so "Amp" and "AMP" in one block would fight for the same
        // definition; the second is refused here.
        for (const AString& before : names)
            if (before.EqualsNoCase(name)) {
                error = AString::Format(L"N-port definitions '%s' and '%s' are one name", before, name);
                return false;
            }
        names.push_back(name);
        if (GetSystemSymbolLibrary().FindDefinition(name)) {
            error = AString::Format(L"N-port definition '%s' names a component definition of the system library", name);
            return false;
        }
        if (const io::CBlock_func* pins = one.FindFunc(L"Pins"); pins && !one.FindValue(L"Model")) {
            std::vector<AString> pinNames;
            for (const auto& arg : *pins) {
                AString pin;
                // Pins must be plain, non-empty texts; a single bad one refuses the whole block.
                if (arg.named || !arg.value.Query(pin) || pin.IsEmpty()) {
                    error = AString::Format(L"N-port definition '%s': malformed pins", name);
                    return false;
                }
                pinNames.push_back(pin);
            }
            PinDefinitionKind kind = PinDefinitionKind::kUnclaimed;
            if (const io::CBlock_named_value* k = one.FindValue(L"Kind")) {
                AString word;
                const PinDefinitionKindName* known = nullptr;
                if (k->Value().Query(word))
                    for (const PinDefinitionKindName& each : kPinDefinitionKinds)
                        if (word == each.word) known = &each;
                if (!known) {
                    error = AString::Format(L"N-port definition '%s': unknown kind '%s'", name, word);
                    return false;
                }
                kind = known->kind;
            }
            PropList defaults;
            AString propError;
            if (const io::CBlockPtr props = one.FindBlock(L"Properties"); props && !defaults.ReadFromBlock(*props, propError)) {
                error = AString::Format(L"N-port definition '%s': %s", name, propError);
                return false;
            }
            pinDefs.push_back({name, std::move(pinNames), std::move(defaults), kind});
            continue;
        }
        std::unique_ptr<CNportDataObject> data;
        if ((v = one.FindValue(L"Model")) != nullptr && v->Value().Query(model)) data = CreateModelOfKind(model);
        if (!data) {
            error = AString::Format(L"N-port definition '%s': unknown model '%s'", name, model);
            return false;
        }
        if ((v = one.FindValue(L"DataName")) != nullptr) v->Value().Query(dataName);
        io::CBlock items = one;
        // Data without ports is refused here because MakeDefinition does not check for it and
        // would build a component without signal pins.
        if (data->DoDataExchange(items, true) != 0 || data->GetNumberOfPorts() < 1) {
            error = AString::Format(L"N-port definition '%s': malformed or missing model items", name);
            return false;
        }
        data->SetName(dataName);
        read.emplace_back(name, std::move(data));
    }
    // All are checked before any is added.
    std::vector<const CNportDataObject*> fresh;
    for (const auto& [name, data] : read) {
        const IComponentDef* known = FindDefinition(name);
        if (!known) {
            fresh.push_back(data.get());
            continue;
        }
        // A scratch library builds the definition the stored data would give, so its pins and port
        // count can be compared without touching this library. The model's other items are not
        // compared: when pins and ports agree, the loaded definition stays and the stored data is
        // dropped. `same` belongs to the scratch library and is valid only within this pass.
        CNportComponentLibrary scratch;
        const CComponentDef* same = scratch.MakeDefinition(name, *data);
        if (FindPinDefinition(known) || known->GetPinNames() != same->GetPinNames() ||
            known->GetPortCount() != same->GetPortCount()) {
            error = AString::Format(L"N-port definition '%s' differs from the one of that name already loaded", name);
            return false;
        }
    }
    for (const auto& [name, pins, defaults, kind] : pinDefs) {
        const IComponentDef* known = FindDefinition(name);
        const PinDefinition* pin = known ? FindPinDefinition(known) : nullptr;
        // Follows the rules of DefinePinDefinition, so kinds differ only when both sides have one:
        // a stored "Line" fits a loaded unclaimed definition, but not one claimed as
        // "PlacedNport".
        if (known && (!pin || known->GetPinNames() != pins ||
                      (kind != pin->kind && kind != PinDefinitionKind::kUnclaimed &&
                       pin->kind != PinDefinitionKind::kUnclaimed))) {
            error = AString::Format(L"N-port definition '%s' differs from the one of that name already loaded", name);
            return false;
        }
    }
    for (const auto& [name, data] : read)
        if (std::find(fresh.begin(), fresh.end(), data.get()) != fresh.end() && !FindDefinition(name))
            MakeDefinition(name, *data);
    // The checks above cover each reason DefinePinDefinition has to refuse, so its error text is
    // not needed. The call may still change a known definition: an unclaimed one takes the stored
    // kind. If the checks there grow, the ones above must grow with them.
    for (const auto& [name, pins, defaults, kind] : pinDefs) {
        AString unused;
        DefinePinDefinition(name, pins, kind, defaults, unused);
    }
    return true;
}

// Gives components of this library's definitions a clone of the definition's data when their
// "Data" property has no client that is an IComponentData. A component that already has such a
// client keeps it, so data of its own is not overwritten and a second call finds nothing more to
// do there.
void CNportComponentLibrary::RebindComponentData(const ICircuit& circuit) const
{
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
        IComponent* c = circuit.GetComponent(i);
        const IComponentDef* def = c->GetDefinition();
        const CNportDataObject* data = def && Owns(def) ? DefinitionData(*def) : nullptr;
        auto* prop = dynamic_cast<ButtonProp*>(c->GetProps().Find(AString(L"Data")));
        if (!data || !prop || dynamic_cast<IComponentData*>(prop->GetButtonClient())) continue;
        prop->SetIButtonPropClient(std::unique_ptr<IButtonPropClient>(data->Clone()), false);
    }
}

// The first lookup, when there is one, takes precedence; the N-port library is asked only for
// names it does not know.
const IComponentDef* CProjectDefinitionLookup::FindDefinition(const AString& name) const
{
    const IComponentDef* def = m_first ? m_first->FindDefinition(name) : nullptr;
    return def ? def : GetNportComponentLibrary().FindDefinition(name);
}

CNportComponentLibrary& GetNportComponentLibrary()
{
    // Never destroyed: the module equips the definitions with button clients of its own,
    // whose code is gone once the module is unloaded.
    static auto* library = new CNportComponentLibrary;
    return *library;
}
