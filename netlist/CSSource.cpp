/*
 * Models a signal source of a circuit design, either a component on the schematic or a source
 * attached to a port, as a property list read by name. Edits go one of two ways: with a command, a
 * change is made on a working copy and applied to the committed list as an undoable step; without
 * one, it goes into an edit copy and a queue of pending records. CommitEdit replays that queue
 * under a command, then brings the template, the data blocks, the schematic symbol and the owning
 * port's reference into line. Reads see the edit copy while editing and the committed list
 * otherwise. Script arguments are turned into the same pending records.
 */
#include "netlist/CSSource.h"

#include "module/CSCircuit.h"
#include "module/ComponentChangeRules.h"
#include "module/ComponentValueKinds.h"
#include "module/FieldTable.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/EditScriptArgs.h"
#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Variable.h"

#include <unordered_set>
#include <utility>

namespace {

const char* const kSource = "CCSSource";

// The data-block type codes of the blocks a source refers to by name.
constexpr int kModulationSourceType = 34405;
constexpr int kNoiseSourceType = 34403;

// One source kind: its code, the keyword pattern that selects it and the name shown to the user.
// The leading `?` of a pattern stands for the letter that FindKindRow limits to v, i or p, so
// "vsin", "isin" and "psin" all give code 2.
struct KindRow {
    SourceKind code;
    const wchar_t* pattern;
    const wchar_t* display;
};
const KindRow kKinds[] = {
    {1, L"?dc", L"DC"},           {2, L"?sin", L"Sinusoidal"},       {3, L"?exp", L"Exponential"},
    {4, L"?sffm", L"SingleFreqFM"}, {5, L"?pulse", L"PulseTime"},   {6, L"?sq", L"PulseDuty"},
    {7, L"?tri", L"Triangular"},  {8, L"?saw", L"Sawtooth"},         {9, L"?pwl", L"Piecewise"},
    {10, L"?prbs", L"PRBS"},      {11, L"?sinmt", L"MultitoneSinusoidal"},
};

const KindRow* FindKindRow(const AString& keyword)
{
    // The empty test must come first, because the next step reads the first character. Matching
    // ignores case, and null means that the keyword names no kind in the table.
    if (keyword.IsEmpty()) return nullptr;
    const wchar_t first = keyword[0];
    if (first != L'v' && first != L'V' && first != L'i' && first != L'I' && first != L'p' && first != L'P')
        return nullptr;
    for (const KindRow& row : kKinds)
        if (keyword.MatchNoCase(AString(row.pattern))) return &row;
    return nullptr;
}

// The addresses of the sources that exist now. Constructors enter a source and the destructor
// takes it out, so code holding a plain pointer, such as a button callback, can test it through
// IsLiveSource without dereferencing it.
std::unordered_set<const CCSSource*>& LiveSources()
{
    static std::unordered_set<const CCSSource*> sources;
    return sources;
}

// True for a property that the running edit has deleted. Such a property stays in the edit copy
// until the commit, so lookups have to treat it as absent; a null property is not hidden.
bool IsHidden(const Property* p)
{
    return p && p->TestPropFlag(CCSSource::kFlagPendingDelete);
}

AString TextOf(const Property* p)
{
    return p ? p->GetText() : AString();
}

// Reads value properties again in the design's variables: a value holds the variables of
// its own design, as ChangeProperty reads it and as the design reads it back when opened.
void RereadValues(CCSCircuit* design, std::initializer_list<Property*> props)
{
    VariableNameSpace scope(1, 1, 0);
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    if (circuit) scope.AddVariableServer(circuit->GetVariableScope());
    // Setting a value's text to itself makes it parse again inside the scope opened above.
    // Properties that are not values have nothing to resolve and are skipped.
    for (Property* p : props)
        if (dynamic_cast<ValueProp*>(p)) p->SetText(p->GetText());
}

void RereadValues(CCSCircuit* design, PropList& list)
{
    for (const auto& p : list) RereadValues(design, {p.get()});
}

// A model parameter stored as a text (as a source edit added it before parameters took
// their kind) becomes the value of its unit kind it stands for, with its text and flags:
// the statement writes it as the value it is.
void ConvertParameterTexts(PropList& list, CCSCircuit* design)
{
    // The keyword decides which names are parameters and of what unit kind, so a list without
    // "primitive" is left as it is.
    const Property* primitive = list.Find(AString(L"primitive"));
    if (!primitive) return;
    const AString keyword = primitive->GetText();
    // The new values are collected first and added after the loop, since adding to the list while
    // iterating over it could invalidate the iteration.
    std::vector<std::unique_ptr<Property>> values;
    for (const auto& p : list) {
        int unitType = Units::kAnyUnit, units = Units::kNoUnit;
        if (p->GetKind() != Property::kText || !CCSSource::GetPropValueKind(keyword, p->PropertyName(), unitType, units))
            continue;
        auto value = std::make_unique<ValueProp>(p->PropertyName(), p->GetText(), units);
        value->SetFlags(p->GetFlags());
        values.push_back(std::move(value));
    }
    for (auto& value : values) RereadValues(design, {list.Add(std::move(value))});
}

}  // namespace

// Kinds ---------------------------------------------------------------------------------

SourceKind GetSourceKindCode(const AString& keyword)
{
    const KindRow* row = FindKindRow(keyword);
    return row ? row->code : 0;
}

// Accepts a kind keyword with or without the "mh" prefix, in any case: "MHvsin" is lowered, cut to
// "vsin" and found as kind 2. GetSourceKindCode does not cut the prefix itself, so the same text
// passed there directly gives 0.
bool IsSourceKindName(const AString& text)
{
    AString lower = text.Lower();
    if (lower.Left(2) == AString(L"mh")) lower = lower.Mid(2);
    return GetSourceKindCode(lower) != 0;
}

// A keyword outside the table is returned unchanged, so a model without a display name still shows
// something.
AString GetSourceKindDisplayName(const AString& keyword)
{
    const KindRow* row = FindKindRow(keyword);
    return row ? AString(row->display) : keyword;
}

Property* FindComponentProperty(IComponent* component, const AString& name)
{
    return component ? component->GetProps().Find(name) : nullptr;
}

// Button callback ---------------------------------------------------------------------

IButtonPropClient* CCSSource::CBtnCallback::OnClickButton(ButtonProp* button)
{
    // The callback holds a plain pointer and sits in a button property that can outlive the
    // source, so the pointer is tested before use. A click after the source is gone does nothing
    // and returns null.
    return CCSSource::IsLiveSource(m_source) ? m_source->OnClickButton(button) : nullptr;
}

AString CCSSource::CBtnCallback::GetButtonText(const ButtonProp* button) const
{
    return CCSSource::IsLiveSource(m_source) ? m_source->GetButtonText(button) : AString();
}

// Construction --------------------------------------------------------------------------

CCSSource::CCSSource(IComponent* component, CCSCircuit* design) : m_design(design), m_component(component)
{
    LiveSources().insert(this);
    // Without a component the source owns its property list. With one, the list is the
    // component's, and the constructor goes on to adjust it directly, with no command and so no
    // undo step.
    if (!component) {
        m_ownedProperties = std::make_unique<PropList>();
        m_ownProperties = m_ownedProperties.get();
        return;
    }
    // A symbol's "V" is no parameter of the source: it goes from the component's definition
    // properties, while an instance property "v" (the source's value) stays.
    if (PropList* definition = component->GetProps().GetDefinitionProps()) definition->Remove(AString(L"V"));
    ConvertParameterTexts(component->GetProps(), design);
    EquipComponentValueKinds(design, component);
    EquipComponentChangeRules(design, component);
}

CCSSource::CCSSource(const AString& primitive, CCSCircuit* design)
    : m_design(design), m_component(nullptr), m_ownedProperties(std::make_unique<PropList>())
{
    LiveSources().insert(this);
    m_ownProperties = m_ownedProperties.get();
    // Editing has to be on before "primitive" is added: with no command, Begin refuses a source
    // that is not being edited. The keyword therefore starts as a pending record and reaches the
    // source's own list only at CommitEdit.
    m_editing = true;
    AddTextProperty(AString(L"primitive"), primitive, nullptr);
}

CCSSource::CCSSource(const CCSSource& other)
    : io::CStreamio_block_object(),
      m_design(other.m_design),
      m_component(other.m_component),
      m_ownerPort(other.m_ownerPort),
      m_editing(other.m_editing)
{
    // The copy gets its own deep copy of the property list, even where the other source only
    // borrows one. The other's edit copy, pending records, pending template and pending blocks are
    // not taken over.
    LiveSources().insert(this);
    if (other.m_ownProperties) {
        m_ownedProperties = std::make_unique<PropList>(*other.m_ownProperties);
        m_ownProperties = m_ownedProperties.get();
    }
}

CCSSource::~CCSSource()
{
    LiveSources().erase(this);
}

bool CCSSource::IsLiveSource(const CCSSource* source)
{
    return source && LiveSources().count(source) != 0;
}

bool CCSSource::IsSourceComponent(const IComponent* component)
{
    // A "primitive" property decides alone when there is one; the definition's name is asked only
    // without it. A component whose primitive is "res" is no source even if its definition is
    // called "vsin".
    if (!component) return false;
    if (const Property* primitive = component->GetProps().Find(AString(L"primitive")))
        return IsSourceKindName(primitive->GetText().Lower());
    const IComponentDef* def = component->GetDefinition();
    return def && IsSourceKindName(def->GetDefName());
}

// Reads ---------------------------------------------------------------------------------

PropList* CCSSource::GetEditProperties() const
{
    // The switch behind the reads: the edit copy while editing, else the committed list. The
    // const_cast lets const readers share this with code that modifies the list.
    return m_editing ? const_cast<PropList*>(&m_editCopy) : GetProperties();
}

PropList* CCSSource::GetProperties() const
{
    return m_component ? &m_component->GetProps() : m_ownProperties;
}

CCSSourceMgr* CCSSource::GetSourceMgr() const
{
    return m_design ? m_design->GetSourceMgr() : nullptr;
}

Property* CCSSource::FindProperty(const AString& name) const
{
    // Returns null for a property the edit has marked as deleted, although the entry is still in
    // the list. Code that must see such entries, such as AddProperty, searches the list directly.
    const PropList* list = GetEditProperties();
    Property* p = list ? list->Find(name) : nullptr;
    return IsHidden(p) ? nullptr : p;
}

AString CCSSource::GetName() const
{
    return TextOf(FindProperty(AString(L"Name")));
}

AString CCSSource::GetNoiseBlockName() const
{
    return TextOf(FindProperty(AString(L"noise")));
}

AString CCSSource::GetModulationName() const
{
    return TextOf(FindProperty(AString(L"mod")));
}

AString CCSSource::GetPrimitive() const
{
    // "vsin" stands in only when the property is absent or deleted in the edit; a property with an
    // empty text gives an empty keyword.
    const Property* p = FindProperty(AString(L"primitive"));
    return p ? p->GetText() : AString(L"vsin");
}

AString CCSSource::GetCommittedName() const
{
    // Goes to the committed list even during an edit, so that CommitEdit can compare the name
    // before and after the change.
    const PropList* list = GetProperties();
    const Property* p = list ? list->Find(AString(L"Name")) : nullptr;
    return TextOf(p);
}

AString CCSSource::GetComponentName() const
{
    return m_component ? m_component->GetInstanceName() : AString();
}

// 1 for v, 2 for i, 3 for p, looked for in the first letter of the keyword and then in the last.
// "isin" gives 2 by its first letter and "srci" gives 2 by its last; "dc" has neither and falls
// back to 1, as does an empty keyword.
SourcePolarity CCSSource::GetPolarity() const
{
    const AString primitive = GetPrimitive().Lower();
    if (primitive.IsEmpty()) return 1;
    for (const wchar_t c : {primitive[0], primitive[primitive.size() - 1]}) {
        if (c == L'v') return 1;
        if (c == L'i') return 2;
        if (c == L'p') return 3;
    }
    return 1;
}

int CCSSource::GetPortSourceIndex() const
{
    // The owner port is a plain pointer, so it is checked for being alive before it is asked
    // anything. Positions count from 1, which leaves 0 for a source with no live owner or one the
    // port does not name.
    if (!m_ownerPort || !CCSPort::IsLivePort(m_ownerPort)) return 0;
    const AString name = GetName();
    for (int i = 1; i <= m_ownerPort->GetSourceCount(); ++i)
        if (m_ownerPort->GetSourceName(i) == name) return i;
    return 0;
}

SourceKind CCSSource::GetKind() const
{
    return GetSourceKindCode(GetPrimitive().Lower());
}

AString CCSSource::GetItemName() const
{
    return AString(L"portsrc_") + GetName();
}

AString CCSSource::GetButtonText(const ButtonProp*) const
{
    return AString(L"Edit");
}

IButtonPropClient* CCSSource::OnClickButton(ButtonProp*)
{
    if (m_design) m_design->EditSourceItem(this);
    return nullptr;
}

// Component definition and model defaults ------------------------------------------------

namespace {

// A component source writes its netlist line by the template of its model keyword, kept in
// the product's template property (changed under the command when it differs). A keyword
// that no source kind or model of the catalogue knows gets none.
void UpdateComponentTemplate(CCSSource& source, BrevixCommand* command)
{
    // The keyword comes from the edit copy while editing, but the template is compared with the
    // committed one, because that is the one the command would change. Equal texts return early
    // and so add no undo step.
    const AString keyword = source.GetPrimitive();
    if (!source.GetComponent() || !command || keyword.IsEmpty() ||
        (!IsSourceKindName(keyword.Lower()) && !TheSourceModelCatalog.FindModel(keyword, AString(L"MH"))))
        return;
    AString text;
    source.GetNetlistTemplate(keyword, text, nullptr);
    const AString name = COrvelSimPort::GetTemplatePropertyName();
    const PropList* committed = source.GetProperties();
    const Property* current = committed ? committed->Find(name) : nullptr;
    if (text.IsEmpty() || (current && current->GetText() == text)) return;
    source.SetNetlistTemplate(name, text, command);
}

}  // namespace

void CCSSource::UpdateComponentDefinition(BrevixCommand* command)
{
    // Picks the schematic symbol that fits the source's kind and polarity; a port source has no
    // symbol and is left alone. The template is updated first, so it follows the keyword even when
    // no fitting symbol is found below.
    if (!m_component || !m_design) return;
    UpdateComponentTemplate(*this, command);
    const wchar_t* pattern = L"%cdc";
    // The schematic's source symbols are named after the generic kinds ("vsin", "ipulset"),
    // whatever kinds a product's sources know.
    switch (GetSourceKindCode(GetPrimitive().Lower())) {
    case 2:
    case 11: pattern = L"%csin"; break;
    case 3: pattern = L"%cexp"; break;
    case 4: pattern = L"%csffm"; break;
    case 5: pattern = L"%cpulset"; break;
    case 6: pattern = L"%cpulsed"; break;
    case 7: pattern = L"%ctri"; break;
    case 8: pattern = L"%csaw"; break;
    case 9: pattern = L"%cpwl"; break;
    case 10: pattern = L"%cprbs"; break;
    default: break;
    }
    // Only polarity 2 takes the `i` symbols; v and p sources share the `v` ones. So "isin" asks
    // for "isin" and "psin" for "vsin", and if the library has no such symbol the plain "idc" or
    // "vdc" is tried.
    const bool current = GetPolarity() == 2;
    AString wanted = AString::Format(pattern, current ? L'i' : L'v');
    const ICircuitMgr* library = m_design->GetComponentLibrary();
    const IComponentDef* def = library ? library->FindDefinition(wanted) : nullptr;
    if (!def) {
        wanted = AString(current ? L"idc" : L"vdc");
        def = library ? library->FindDefinition(wanted) : nullptr;
    }
    // A definition is accepted only if its own name is the one asked for, ignoring case; otherwise
    // the component keeps its present symbol.
    if (!def || !def->GetDefName().EqualsNoCase(wanted)) return;
    // Without a circuit or a schematic the change could not be shown: nothing is changed.
    ICircuit* circuit = m_design->GetICircuit();
    if (!BRV_ASSERT_TEXT(kSource, circuit, "ic")) return;
    ISchematic* schematic = circuit->GetSchematic();
    if (!BRV_ASSERT_TEXT(kSource, schematic, "isch")) return;
    // The old definition is fetched before the change because the schematic is told about it
    // afterwards. An unchanged definition returns early without an undo step, and the schematic is
    // notified only when the change succeeded.
    const IComponentDef* previous = m_component->GetDefinition();
    if (previous == def) return;
    if (m_component->SetDefinition(def, command)) schematic->OnComponentDefinitionChanged(command, m_component, previous);
}

// Adds the required parameters that the source's model has and the list lacks, each at its
// default; existing ones keep their text. It works with a command on the committed list or without
// one on the edit copy.
void CCSSource::AddModelDefaults(BrevixCommand* command)
{
    if (!GetProperties()) return;
    Change change;
    if (!Begin(change, command)) return;
    PropList& target = *change.target;
    // The model is looked up by "primitive", so a component without that property first gets one
    // from its definition's name, or an empty text if it has no definition.
    if (m_component && !target.Find(AString(L"primitive"))) {
        const IComponentDef* def = m_component->GetDefinition();
        Property* added = target.Add(std::make_unique<TextProp>(AString(L"primitive"), def ? def->GetDefName() : AString()));
        change.records.emplace_back(added->PropertyName(), added, PropChange::kAdded);
    }
    const SourceModelDescriptor* model =
        TheSourceModelCatalog.FindModel(TextOf(target.Find(AString(L"primitive"))), AString(L"MH"));
    // The parameter table ends with an entry whose name is null; an unknown model gives no table
    // and the loop does not run. The search sees deleted entries of an edit copy too, so without a
    // command a parameter deleted in the running edit is not added again.
    for (const SourceParamEntry* p = model ? model->GetParams() : nullptr; p && p->Name; ++p) {
        if (!p->IsRequired || target.Find(p->GetName())) continue;
        auto prop = std::make_unique<ValueProp>(p->GetName(), p->GetDefault(), Units::GetDefaultUnits(p->UnitKind));
        prop->SetPropFlag(kFlagChanged);
        Property* added = target.Add(std::move(prop));
        change.records.emplace_back(added->PropertyName(), added, PropChange::kAdded);
    }
    // The records are applied before the template is updated, because the template is chosen by
    // the keyword that this call may just have added.
    Finish(change, command);
    UpdateComponentTemplate(*this, command);
}

// Storage ---------------------------------------------------------------------------------

void CCSSource::SetDesign(CCSCircuit* design)
{
    m_design = design;
    // Only a list the source owns itself is read again in the new design's variables. A
    // component's properties belong to the component and are not touched here.
    if (!m_component && m_ownedProperties) RereadValues(m_design, *m_ownedProperties);
}

io::ReadError CCSSource::DoDataExchange(io::CBlock& block, bool read)
{
    // Reads into and writes from the edit copy while an edit is running, else the committed list.
    PropList* list = GetEditProperties();
    if (!list) return io::kReadBadData;
    if (!read) {
        io::CBlock props(AString(L"Properties"));
        list->WriteToBlock(props);
        block << std::move(props);
        return io::kReadOK;
    }
    // The list is emptied before anything is read, so a block without "Properties" is a valid,
    // empty source, while a failed read does not bring the old properties back.
    list->Clear();
    const io::CBlockPtr props = block.FindBlock(AString(L"Properties"));
    if (!props || !block.Found()) return io::kReadOK;
    AString error;
    if (!list->ReadFromBlock(*props, error)) return io::kReadBadData;
    // The order matters: the parameter conversion needs the "primitive" just read, and the last
    // step reads every value in the design's variables, including those just converted.
    ConvertLegacyNetlistKinds(*list);
    ConvertParameterTexts(*list, m_design);
    RereadValues(m_design, *list);
    return io::kReadOK;
}

// Moves a netlist template stored under an older name to the current one. If both exist the
// current text wins: "MurrelNetlist" with A and "CircuitNetlist" with B leave a single
// "CircuitNetlist" with B.
void CCSSource::ConvertLegacyNetlistKinds(PropList& list)
{
    const std::pair<const wchar_t*, const wchar_t*> kinds[] = {{L"CircuitNetlist", L"MurrelNetlist"},
                                                               {L"SystemNetlist", L"BrannicNetlist"}};
    for (const auto& [current, legacy] : kinds) {
        const Property* old = list.Find(AString(legacy));
        if (!old) continue;
        // The text is copied before the removal, after which the property behind `old` must not be
        // used.
        AString text = old->GetText();
        list.Remove(AString(legacy));
        if (const Property* existing = list.Find(AString(current))) {
            text = existing->GetText();
            list.Remove(AString(current));
        }
        list.AddText(AString(current), text, 1u << 5);
    }
}

// Copies and templates ------------------------------------------------------------------

void CCSSource::StartEditing()
{
    // Starts from a new copy of the committed properties and drops what the edit copy held.
    // Pending records are not cleared here; BecomeEditCopyOf and CommitEdit clear them before
    // calling.
    m_editing = true;
    m_editCopy.Clear();
    if (const PropList* committed = GetProperties()) committed->GetAllProps(m_editCopy);
}

void CCSSource::BecomeEditCopyOf(const CCSSource& source)
{
    // The copy edits the source's own list; the pending "primitive" of a new port source
    // refers to a copy that is refilled below, so it goes too.
    m_ownedProperties.reset();
    // The list is borrowed, not copied: committing this edit changes the list of the original
    // source, which must therefore outlive the copy.
    m_ownProperties = source.m_ownProperties;
    m_ownerPort = source.m_ownerPort;
    m_pending.clear();
    m_pendingTemplateName.Empty();
    m_pendingTemplateText.Empty();
    StartEditing();
}

CCSSource* CCSSource::Clone() const
{
    // The copy starts from the committed properties, so uncommitted edits of this source are not
    // in it. The pending "primitive" that the second constructor records is thrown away by
    // BecomeEditCopyOf. The caller owns the returned object.
    auto* copy = m_component ? new CCSSource(m_component, m_design) : new CCSSource(GetPrimitive(), m_design);
    copy->BecomeEditCopyOf(*this);
    return copy;
}

void CCSSource::GetNetlistTemplate(const AString& key, AString& out, const PropList*) const
{
    // The key is used only for a component source, whose statement begins with it; a port source's
    // statement takes its model from the "primitive" property instead.
    if (m_component)
        out = key + AString(L":@ID %0 %1 &(#)^(Name,primitive,EditSource)");
    else
        out = AString(L".source @Name @primitive (&($=#)^(Name,primitive,EditSource))");
}

// The change mechanism ----------------------------------------------------------------

bool CCSSource::Begin(Change& change, BrevixCommand* command)
{
    // Chooses what a change works on. With a command it is a fresh copy of the committed list,
    // held in `change`, which must stay alive until Finish has applied the records. Without one it
    // is the edit copy, changed in place. A change made with a command during an edit does not
    // show up in the edit copy.
    if (command) {
        if (const PropList* committed = GetProperties()) committed->GetAllProps(change.fresh);
        change.target = &change.fresh;
        return true;
    }
    // A committed source has no edit copy to take a change: it would be recorded and
    // never applied.
    if (!BRV_ASSERT_TEXT(kSource, m_editing, "cmd")) return false;
    change.target = &m_editCopy;
    return true;
}

void CCSSource::Finish(Change& change, BrevixCommand* command)
{
    // Applies the records to the committed list as one undoable change, or queues them in order
    // for CommitEdit. Without records nothing happens, so no empty undo step appears.
    if (change.records.empty()) return;
    if (command) {
        if (PropList* committed = GetProperties()) committed->ChangeAllProps(change.records, command, 1);
    } else {
        for (PropChange& c : change.records) m_pending.push_back(std::move(c));
    }
    change.records.clear();
}

bool CCSSource::GetPropValueKind(const AString& primitive, const AString& name, int& unitType, int& defaultUnits)
{
    return GetSourceParamValueKind(primitive, name, unitType, defaultUnits);
}

AString CCSSource::CheckPropertyText(const AString& name, const AString& text) const
{
    // "ID" is no parameter of a model: a component source's statement goes by its component's
    // ID, which the schematic sets (and checks as one item's name), and a port source by its
    // name, which Rename sets. Set here it would be written again among the parameters.
    if (name.EqualsNoCase(AString(L"ID"))) {
        // Writing back the ID text that is already there is accepted, so applying a whole property
        // list with an unchanged "ID" is not refused.
        if (const Property* now = FindProperty(name); now && now->GetText() == text) return AString();
        return m_component ? AString(L"The source's name in its statement is its component's ID: it is set on the schematic")
                           : AString(L"'ID' is no parameter of a source: a source is renamed with Rename");
    }
    if (!m_design) return AString();
    return CheckSourcePropertyText(m_design, GetPrimitive(), name, text);
}

// Returns the reason a text is refused, or an empty text when it is accepted. Parameters with a
// unit kind are settled first and never reach the later checks; without a design, or with
// `unitKinds` false, their values are accepted unchecked.
AString CCSSource::CheckSourcePropertyText(const CCSCircuit* design, const AString& primitive, const AString& name,
                                           const AString& text, bool unitKinds)
{
    int unitType = Units::kAnyUnit, units = Units::kNoUnit;
    if (GetPropValueKind(primitive, name, unitType, units))
        return design && unitKinds ? design->CheckValueOfKind(text, unitType, units, name) : AString();
    // The noise table the source states, as the field table reads it.
    if (name.EqualsNoCase(AString(L"noisedata")) || name.EqualsNoCase(AString(L"noisefile")))
        if (const FieldEntry* field = FindFieldEntry(AString(L"source"), name)) return FieldFault(design, *field, text);
    // A parameter of the model's other kinds the field table knows (a harmonic number).
    const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(primitive, AString(L"MH"));
    const SourceParamEntry* entry = model ? model->FindParam(name) : nullptr;
    if (entry && entry->Kind == SourceParamKind::HarmonicNumber)
        if (const FieldEntry* field = FindFieldEntry(AString(L"source"), AString(L"hnum"))) {
            // The one "hnum" rule serves harmonic-number parameters of any name: a copy of the
            // entry gets the parameter's own name, and the shared table entry stays unchanged.
            FieldEntry named = *field;
            named.field = entry->Name;
            return FieldFault(design, named, text);
        }
    return AString();
}

Property* CCSSource::AddProperty(const Property& property, BrevixCommand* command)
{
    // Buttons carry no value to check. A refused text is kept in m_valueError and nothing is
    // added, whereas a duplicate name below returns null without setting an error.
    if (property.GetKind() != Property::kButton) {
        const AString refused = CheckPropertyText(property.PropertyName(), property.GetText());
        if (!refused.IsEmpty()) {
            m_valueError = refused;
            return nullptr;
        }
    }
    Change change;
    if (!Begin(change, command)) return nullptr;
    const AString name = property.PropertyName();
    if (Property* existing = change.target->Find(name)) {
        // An edit that deleted the property and adds it again brings it back.
        if (command || !IsHidden(existing)) return nullptr;
        change.target->Remove(name);
    }
    // A model parameter given as a text is a value of its unit kind, whichever route adds it
    // first: the statement writes it as a value.
    std::unique_ptr<Property> copy(property.Clone());
    int unitType = Units::kAnyUnit, units = Units::kNoUnit;
    if (property.GetKind() == Property::kText && GetPropValueKind(GetPrimitive(), name, unitType, units)) {
        copy = std::make_unique<ValueProp>(name, property.GetText(), units);
        copy->SetFlags(property.GetFlags());
    }
    Property* added = change.target->Add(std::move(copy));
    RereadValues(m_design, {added});
    change.records.emplace_back(name, added, PropChange::kAdded);
    Finish(change, command);
    // With a command, `added` belongs to the working copy that is destroyed on return, so the
    // committed property of that name is returned instead. Without one, the entry in the edit copy
    // is itself the result.
    if (!command) return added;
    const PropList* committed = GetProperties();
    return committed ? committed->Find(name) : nullptr;
}

Property* CCSSource::AddTextProperty(const AString& name, const AString& text, BrevixCommand* command,
                                     std::initializer_list<int> flags)
{
    TextProp prop(name, text);
    prop.SetPropFlags(flags);
    return AddProperty(prop, command);
}

bool CCSSource::ChangeProperty(const AString& name, const AString& text, BrevixCommand* command)
{
    // The text is checked before anything is changed. False with m_valueError set means a refused
    // text; a property that is missing or deleted in the edit also gives false but leaves the
    // error as it was.
    const AString refused = CheckPropertyText(name, text);
    if (!refused.IsEmpty()) {
        m_valueError = refused;
        return false;
    }
    Change change;
    if (!Begin(change, command)) return false;
    Property* p = change.target->Find(name);
    if (!p || IsHidden(p)) return false;
    {
        // A value reads in the design's variables, as it is checked above and as the design
        // reads it back.
        VariableNameSpace scope(1, 1, 0);
        ICircuit* circuit = m_design ? m_design->GetICircuit() : nullptr;
        if (circuit) scope.AddVariableServer(circuit->GetVariableScope());
        change.target->ChangeProp(name, text);
    }
    // The flag marks the property as set by the user, which is what later lets DeleteProperty
    // remove it. It is set before the record is built, so that the record describes the finished
    // state.
    p->SetPropFlag(kFlagChanged);
    change.records.emplace_back(name, p, dynamic_cast<ButtonProp*>(p) ? PropChange::kButtonChanged
                                                                      : PropChange::kValueChanged);
    Finish(change, command);
    return true;
}

void CCSSource::DeleteProperty(const AString& name, BrevixCommand* command)
{
    // Deletes only a property that carries kFlagChanged; others stay, without an error.
    // RemoveProperty has no such condition.
    const Property* found = FindProperty(name);
    if (!found || !found->TestPropFlag(kFlagChanged)) return;
    RemoveProperty(name, command);
}

void CCSSource::RemoveProperty(const AString& name, BrevixCommand* command)
{
    const Property* found = FindProperty(name);
    if (!found) return;
    if (!command && !BRV_ASSERT_TEXT(kSource, m_editing, "cmd")) return;
    std::vector<PropChange> records;
    records.emplace_back(name, found, PropChange::kDeleted);
    if (command) {
        if (PropList* committed = GetProperties()) committed->ChangeAllProps(records, command, 1);
        return;
    }
    // The deletion is queued and the property only marked, not taken out of the edit copy.
    // FindProperty then no longer returns it, so a second removal records nothing, and AddProperty
    // can bring it back.
    m_pending.push_back(std::move(records.front()));
    if (Property* inCopy = m_editCopy.Find(name)) inCopy->SetPropFlag(kFlagPendingDelete);
}

void CCSSource::ApplyProperties(const PropList& list, BrevixCommand* command)
{
    // Each property is handled on its own: a refused one leaves its reason in m_valueError and the
    // rest are still applied.
    for (const auto& p : list) {
        if (FindProperty(p->PropertyName()))
            ChangeProperty(p->PropertyName(), p->GetText(), command);
        else
            AddProperty(*p, command);
    }
}

void CCSSource::DeleteProperties(const PropList& list, BrevixCommand* command)
{
    for (const auto& p : list) DeleteProperty(p->PropertyName(), command);
}

void CCSSource::SetOrAddText(const AString& name, const AString& text, BrevixCommand* command)
{
    if (FindProperty(name))
        ChangeProperty(name, text, command);
    else
        AddTextProperty(name, text, command);
}

void CCSSource::SetName(const AString& name, BrevixCommand* command)
{
    // The old name is read before the change, because the port is searched for by it. Without a
    // command the port is not touched here; CommitEdit renames its reference later.
    const AString oldName = GetName();
    SetOrAddText(AString(L"Name"), name, command);
    RenameInPort(command, oldName);
}

void CCSSource::SetNoiseBlockName(const AString& name, BrevixCommand* command)
{
    // An empty name removes the reference instead of storing an empty text. RemoveProperty is used
    // because it also works on a property without kFlagChanged.
    if (name.IsEmpty())
        RemoveProperty(AString(L"noise"), command);
    else
        SetOrAddText(AString(L"noise"), name, command);
}

void CCSSource::SetModulationName(const AString& name, BrevixCommand* command)
{
    if (name.IsEmpty())
        RemoveProperty(AString(L"mod"), command);
    else
        SetOrAddText(AString(L"mod"), name, command);
}

// A port refers to its sources by name, so a renamed source must be renamed there too, under the
// same command. Component sources and sources that had no name before are skipped.
void CCSSource::RenameInPort(BrevixCommand* command, const AString& oldName)
{
    if (!command || oldName.IsEmpty() || m_component) return;
    // A source read with its design knows no owner port: the port naming it is its owner.
    CCSPort* owner = m_ownerPort && CCSPort::IsLivePort(m_ownerPort) ? m_ownerPort : nullptr;
    // The design's ports are searched only when no live owner is known. The first port that names
    // the source is taken, and the `!owner` condition stops the inner search from then on.
    const CCSPortMgr* ports = !owner && m_design ? m_design->GetPortMgr() : nullptr;
    for (CCSPort* port : ports ? ports->GetPorts() : std::vector<CCSPort*>{})
        for (int i = 1; !owner && i <= port->GetSourceCount(); ++i)
            if (port->GetSourceName(i) == oldName) owner = port;
    if (!owner) return;
    for (int i = 1; i <= owner->GetSourceCount(); ++i) {
        if (owner->GetSourceName(i) == oldName) {
            owner->SetSourceName(i, GetName(), command);
            return;
        }
    }
}

void CCSSource::SetNetlistTemplate(const AString& propertyName, const AString& text, BrevixCommand* command)
{
    // Without a command the template waits apart from the other pending changes, and a later call
    // replaces an earlier one. CommitEdit applies it only if both name and text are non-empty.
    if (command) {
        SetNetlistTemplateProperty(command, propertyName, text);
        return;
    }
    m_pendingTemplateName = propertyName;
    m_pendingTemplateText = text;
}

void CCSSource::SetNetlistTemplateProperty(BrevixCommand* command, const AString& propertyName, const AString& text)
{
    PropList* committed = GetProperties();
    if (!command || !committed || propertyName.IsEmpty()) return;
    // The change is prepared on a copy and the committed list is altered only by ChangeAllProps,
    // so that the command can undo it.
    PropList work;
    committed->GetAllProps(work);
    std::vector<PropChange> records;
    // The schematic's components have no button client of their own in this build: a
    // component source's template is a text property, as a port source's is.
    if (Property* p = work.Find(propertyName)) {
        p->SetText(text);
        records.emplace_back(propertyName, p,
                             dynamic_cast<ButtonProp*>(p) ? PropChange::kButtonChanged : PropChange::kValueChanged);
    } else {
        Property* added = work.AddText(propertyName, text, 1u << 5);
        records.emplace_back(propertyName, added, PropChange::kAdded);
    }
    committed->ChangeAllProps(records, command, 1);
}

void CCSSource::EnsureEditSourceButton(BrevixCommand* command)
{
    PropList* committed = GetProperties();
    if (!committed) return;
    const AString name(L"EditSource");
    // An existing button is just pointed at this source, which needs no command because no
    // property text changes. A property of that name that is not a button is left alone. Only a
    // missing button is added, and that requires a command.
    if (Property* existing = committed->Find(name)) {
        auto* button = dynamic_cast<ButtonProp*>(existing);
        if (!button) return;
        if (auto* callback = dynamic_cast<CBtnCallback*>(button->GetButtonClient()))
            callback->SetSource(this);
        else
            button->SetIButtonPropClient(std::make_unique<CBtnCallback>(this), true);
        return;
    }
    if (!BRV_ASSERT_TEXT(kSource, command, "cmd")) return;
    PropList work;
    committed->GetAllProps(work);
    std::vector<PropChange> records;
    Property* added = work.Add(std::make_unique<ButtonProp>(name, std::make_unique<CBtnCallback>(this)));
    records.emplace_back(name, added, PropChange::kAdded);
    // The template's name comes from the design type: "Circuit" gives "CircuitNetlist".
    const AString templateName = (m_design ? m_design->GetDesignTypeName() : AString()) + AString(L"Netlist");
    if (Property* tmpl = work.Find(templateName)) {
        const AString marker(L")^(");
        AString text = tmpl->GetText();
        const int at = text.Find(marker);
        // Adds the button's name to the front of the list after the marker, whose three characters
        // explain the 3: ")^(Name,primitive)" becomes ")^(EditSource,Name,primitive)". A template
        // that already contains the name is not changed again.
        if (at >= 0 && !text.Contains(name)) {
            text = text.Left(at + 3) + name + AString(L",") + text.Mid(at + 3);
            tmpl->SetText(text);
            records.emplace_back(templateName, tmpl,
                                 dynamic_cast<ButtonProp*>(tmpl) ? PropChange::kButtonChanged : PropChange::kValueChanged);
        }
    }
    committed->ChangeAllProps(records, command, 1);
}

void CCSSource::ApplyDataBlockChange(CDataBlock* current, std::unique_ptr<CDataBlock> replacement, BrevixCommand* command)
{
    // The two blocks together say what is meant: both change the existing block, the replacement
    // alone adds a block, the current one alone removes it, and neither does nothing. Without a
    // command the request is queued until CommitEdit.
    if (!current && !replacement) return;
    if (!command) {
        m_pendingBlocks.push_back(PendingBlock{current, std::move(replacement)});
        return;
    }
    CCSDataBlockMgr* mgr = m_design ? m_design->GetDataBlockMgr() : nullptr;
    if (current && replacement) {
        current->SetNameUndoable(replacement->GetName(), command);
        current->Assign(replacement.get());
    } else if (current) {
        // The removal that a deleted block of an edit asks for, undoable as the others.
        if (mgr && mgr->Contains(current)) mgr->RemoveDataBlockUndoable(current, command);
    } else if (mgr && mgr->InsertDataBlock(replacement.get(), command)) {
        replacement.release();  // the manager's now
    }
}

bool CCSSource::CommitEdit(BrevixCommand* command, bool keepEditing)
{
    if (!m_editing) return false;
    if (!BRV_ASSERT_TEXT(kSource, command, "cmd")) return false;
    // Taken before the pending records are applied, since after that the committed list already
    // holds the new name.
    const AString committedName = GetCommittedName();
    // Whether anything was applied: an edit closed without a change commits nothing.
    bool result = false;
    bool deleted = false;
    if (PropList* committed = GetProperties(); committed && !m_pending.empty()) {
        for (const PropChange& c : m_pending) deleted = deleted || (c.flags & PropChange::kDeleted) != 0;
        committed->ChangeAllProps(m_pending, command, 1);
        result = true;
    }
    // A component source holds every required parameter of its model (its construction
    // gives them, so a reopened design has them): a deleted one is back at its default.
    if (deleted && m_component) AddModelDefaults(command);
    if (!m_pendingTemplateName.IsEmpty() && !m_pendingTemplateText.IsEmpty()) {
        SetNetlistTemplateProperty(command, m_pendingTemplateName, m_pendingTemplateText);
        result = true;
    }
    // The queue is moved to a local list and emptied before its blocks are applied, so each
    // request is carried out once.
    std::vector<PendingBlock> blocks = std::move(m_pendingBlocks);
    m_pendingBlocks.clear();
    for (PendingBlock& b : blocks) {
        ApplyDataBlockChange(b.current, std::move(b.replacement), command);
        result = true;
    }
    // These two steps must run before the edit copy is cleared: the source is still in editing
    // mode, so GetPrimitive and GetName read the new keyword and name from that copy.
    UpdateComponentDefinition(command);
    if (GetName() != committedName) RenameInPort(command, committedName);
    m_pending.clear();
    m_editCopy.Clear();
    m_pendingTemplateName.Empty();
    m_pendingTemplateText.Empty();
    // Either editing ends and reads go back to the committed list, or a new edit starts from the
    // list just committed, including any defaults added above.
    if (!keepEditing)
        m_editing = false;
    else
        StartEditing();
    return result;
}

// Script arguments ------------------------------------------------------------------------

void CCSSource::GetScriptArguments(std::vector<ScriptArgInfo>& out, BrevixCommand* command)
{
    // Describes the edit from its pending records and blocks, so it has to be called before
    // CommitEdit, which empties both.
    std::vector<ScriptArgInfo> source;
    source.push_back(editargs::PropertiesArgument(m_pending, kFlagChanged));
    ScriptArgInfo blocks;
    if (editargs::DataBlocksArgument(m_pendingBlocks, command, blocks)) source.push_back(std::move(blocks));
    out.push_back(ScriptArgInfo::MakeBlock(AString(L"Source"), source));
}

bool CCSSource::ApplyScriptArguments(const ScriptArgInfo& arguments, IDesignInstance* instance)
{
    // The properties go first because MakeReferencedBlock finds the type of a new data block from
    // the pending "mod" and "noise" records. A refused property makes the result false, but the
    // changes accepted before and after it stay pending.
    m_valueError.Empty();
    if (const ScriptArgInfo* properties = editargs::Element(arguments, L"Properties")) ApplyScriptProperties(*properties);
    if (const ScriptArgInfo* blocks = editargs::Element(arguments, L"DataBlocks")) ApplyScriptDataBlocks(*blocks, instance);
    return m_valueError.IsEmpty();
}

void CCSSource::ApplyScriptProperties(const ScriptArgInfo& properties)
{
    if (const ScriptArgInfo* added = editargs::Element(properties, L"NewProps")) {
        for (const ScriptArgInfo& e : added->GetList()) {
            const ScriptArgInfo* value = editargs::Element(e, L"Value");
            AString text;
            // An entry without a name or a readable value is skipped without an error.
            if (e.GetName().IsEmpty() || !value || !editargs::FirstValue(*value, text)) continue;
            Property* prop = AddTextProperty(e.GetName(), text, nullptr);
            const ScriptArgInfo* overriding = editargs::Element(e, L"OverridingDef");
            bool on = false;
            // A non-null result means that AddTextProperty has just queued its record, so the last
            // pending record is this property's. Nothing else may be queued in between.
            if (prop && overriding && editargs::FirstValue(*overriding, on) && on) {
                prop->SetPropFlag(kFlagChanged);
                // The pending record carries the property as it is now.
                m_pending.back() = PropChange(prop->PropertyName(), prop, PropChange::kAdded);
            }
        }
    }
    if (const ScriptArgInfo* changed = editargs::Element(properties, L"ChangedProps")) {
        for (const ScriptArgInfo& e : changed->GetList()) {
            const ScriptArgInfo* value = editargs::Element(e, L"Value");
            AString text;
            // Changing a property the source does not have has no effect and does not count as an
            // error.
            if (value && editargs::FirstValue(*value, text)) ChangeProperty(e.GetName(), text, nullptr);
        }
    }
    if (const ScriptArgInfo* deleted = editargs::Element(properties, L"DeletedProps")) {
        for (const ScriptArgInfo& e : deleted->GetList()) {
            AString name;
            // Goes through DeleteProperty, so a script can delete only properties that carry
            // kFlagChanged.
            if (e.GetValue(name)) DeleteProperty(name, nullptr);
        }
    }
}

// Creates an empty block of the type that the pending edit expects under this name: if "noise" was
// set to "n1", asking for "N1" gives a noise source block. Null when no pending "mod" or "noise"
// record names it, or without a design.
CDataBlock* CCSSource::MakeReferencedBlock(const AString& name) const
{
    if (!m_design) return nullptr;
    for (const PropChange& c : m_pending) {
        const bool mod = c.name.EqualsNoCase(AString(L"mod")), noise = c.name.EqualsNoCase(AString(L"noise"));
        if ((!mod && !noise) || !c.prop || !c.prop->GetText().EqualsNoCase(name)) continue;
        return m_design->CreateDataBlock(mod ? kModulationSourceType : kNoiseSourceType);
    }
    return nullptr;
}

void CCSSource::ApplyScriptDataBlocks(const ScriptArgInfo& blocks, IDesignInstance*)
{
    // Both callbacks use this source while the argument is being read. Blocks are recorded with a
    // null command, so they join the pending ones and reach the design only at CommitEdit.
    editargs::DataBlockReader reader;
    reader.make = [this](const AString& name) { return MakeReferencedBlock(name); };
    reader.record = [this](CDataBlock* current, std::unique_ptr<CDataBlock> replacement) {
        ApplyDataBlockChange(current, std::move(replacement), nullptr);
    };
    editargs::ReadDataBlocksArgument(blocks, m_design ? m_design->GetDataBlockMgr() : nullptr, reader);
}
