/*
 * Holds the sources of one design, finds them by name or component, and moves them to and from the
 * design's stored block. Additions and removals run through delta states handed to a command, so
 * the list changes at once and can be undone. Sources still being edited sit in a separate pending
 * list, which counts only for lookups and for finding free names. Reading rebuilds the list
 * through the same adding path as editing. A multitone source can also be expanded here into one
 * netlist statement per tone.
 */
#include "netlist/CSSourceMgr.h"

#include "module/CSCircuit.h"
#include "module/DataBlock.h"
#include "module/VectorDeltaState.h"
#include "netlist/CSPort.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Factory.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "platform/host/schematic/Schematic.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const char* const kSource = "CCSSourceMgr";
// The length of "portsrc_", which precedes a port source's name in the stored list:
// "portsrc_Pulse1" gives "Pulse1".
constexpr size_t kPrefixLength = 8;
}  // namespace

CCSSourceMgr::~CCSSourceMgr()
{
    Clear();
}

// Deletes the listed sources directly, with no undo step. Pending sources are neither deleted nor
// taken off their list.
void CCSSourceMgr::Clear()
{
    for (CCSSource* s : m_sources) delete s;
    m_sources.clear();
}

// Ignores case and gives the first match, or the end of m_sources, which callers must test before
// dereferencing.
CCSSourceMgr::const_iterator CCSSourceMgr::FindSource(const AString& name) const
{
    return std::find_if(m_sources.begin(), m_sources.end(),
                        [&](const CCSSource* s) { return s->GetName().CompareNoCase(name) == 0; });
}

CCSSource* CCSSourceMgr::FindComponentSource(const IComponent* component) const
{
    // Port sources have a null component, so a null argument would otherwise match the first of
    // them.
    if (!component) return nullptr;
    const auto it = std::find_if(m_sources.begin(), m_sources.end(),
                                 [&](const CCSSource* s) { return s->GetComponent() == component; });
    return it == m_sources.end() ? nullptr : *it;
}

CCSSource* CCSSourceMgr::FindPendingSource(const AString& name) const
{
    const auto it = std::find_if(m_pendingSources.begin(), m_pendingSources.end(),
                                 [&](const CCSSource* s) { return s->GetName().CompareNoCase(name) == 0; });
    return it == m_pendingSources.end() ? nullptr : *it;
}

// Sources share one name space with the design's data blocks, and pending sources count too, so
// two open edits do not get the same name. Without a design only the two source lists are checked.
bool CCSSourceMgr::IsNameFree(const AString& name) const
{
    if (FindSource(name) != m_sources.end() || FindPendingSource(name)) return false;
    if (!m_design) return true;
    for (const CDataBlock* b : m_design->GetDataBlocks())
        if (b->GetName().CompareNoCase(name) == 0) return false;
    return true;
}

AString CCSSourceMgr::MakeDefaultName(const AString& primitive) const
{
    return MakeFreeName(GetSourceKindDisplayName(primitive));
}

// Gives the lowest free number: with "Sinusoidal1" and "Sinusoidal3" taken, the stem "Sinusoidal"
// gives "Sinusoidal2".
AString CCSSourceMgr::MakeFreeName(const AString& stem) const
{
    for (int n = 1;; ++n) {
        const AString name = stem + AString::Format(L"%d", n);
        if (IsNameFree(name)) return name;
    }
}

// Only registers the pointer; ownership stays with the caller. Each call adds an entry and
// RemovePendingSource takes away one.
void CCSSourceMgr::AddPendingSource(CCSSource* source)
{
    if (source) m_pendingSources.push_back(source);
}

void CCSSourceMgr::RemovePendingSource(CCSSource* source)
{
    const auto it = std::find(m_pendingSources.begin(), m_pendingSources.end(), source);
    if (it != m_pendingSources.end()) m_pendingSources.erase(it);
}

// The source goes to the manager's own design, whatever design is passed. A null component gives
// an empty port source, which ReadFromBlock relies on.
CCSSource* CCSSourceMgr::CreateComponentSource(IComponent* component, CCSCircuit*)
{
    return new CCSSource(component, m_design);
}

// The new source is in neither list, so its name is not reserved until it is added or registered
// as pending. With no command, the name is recorded as a pending change on the edit copy.
CCSSource* CCSSourceMgr::CreatePortSource(const AString& primitive)
{
    auto* source = new CCSSource(primitive, m_design);
    source->SetName(MakeDefaultName(source->GetPrimitive()), nullptr);
    return source;
}

CCSSource* CCSSourceMgr::CloneSource(const CCSSource& source)
{
    return new CCSSource(source);
}

// An existing source is returned whatever its primitive and still belongs to the list. A new one
// is not inserted, so it is the caller's to add or delete.
CCSSource* CCSSourceMgr::FindOrCreatePortSource(const AString& name, const AString& primitive)
{
    const auto it = FindSource(name);
    if (it != m_sources.end()) return *it;
    auto* source = new CCSSource(primitive, m_design);
    source->SetName(name, nullptr);
    return source;
}

// Takes over the source even when it fails: after false the caller's pointer must not be used.
bool CCSSourceMgr::AddSource(CCSSource* source, BrevixCommand* command, bool rename)
{
    if (!source) return false;
    // The delta state keeps the source while it is out of the list; without a command
    // nothing could.
    if (!BRV_ASSERT_TEXT(kSource, command, "cmd")) {
        delete source;
        return false;
    }
    source->EnsureEditSourceButton(command);
    // Renamed before it enters the list, so its own listed name cannot block it; inserted first, a
    // lone "Sinusoidal1" would become "Sinusoidal2".
    if (rename) source->SetName(MakeDefaultName(source->GetPrimitive()), command);
    auto* delta = new ManagedVectorDeltaState<CCSSource>(m_sources);
    delta->AddInserted(source);
    // Apply takes the items to insert, then those to remove. It makes the change now; the command
    // keeps the delta for undo.
    delta->Apply(delta->GetInserted(), {});
    command->AddDeltaState(delta);
    // Must follow the insertion, because the port's template is composed from the sources in this
    // list.
    ComposeOwnerPortTemplate(*source, command);
    return true;
}

// A port's template takes the kind of its first source (its letter, series or shunt) from
// this list: a port that came before its sources (a paste brings the port, then the
// sources) has it composed again once a source it names is here, as reading composes it.
// A template that drives some of the sources only is the port's choice and stays.
void CCSSourceMgr::ComposeOwnerPortTemplate(const CCSSource& source, BrevixCommand* command)
{
    auto* port = dynamic_cast<COrvelSimPort*>(source.GetOwnerPort());
    if (!port || !CCSPort::IsLivePort(port) || port->IsEditing() || !port->GetDesign() ||
        port->GetDesign()->GetSourceMgr() != this || port->HasSourceChoiceTemplate())
        return;
    bool named = false;
    for (int i = 1; i <= port->GetSourceCount() && !named; ++i)
        named = port->GetSourceName(i).EqualsNoCase(source.GetName());
    if (!named) return;
    AString text;
    port->BuildNetlistTemplate(text);
    const Property* stored = port->FindProperty(COrvelSimPort::GetTemplatePropertyName());
    // The template is stored only when its text differs, so an unchanged port adds no step to the
    // command.
    if (!stored || stored->GetText() != text) port->UpdateNetlistTemplate(command);
}

CCSSource* CCSSourceMgr::AddComponentSource(IComponent* component, BrevixCommand* command, bool rename)
{
    if (!component || !command) return nullptr;
    CCSSource* source = CreateComponentSource(component, m_design);
    if (!source) return nullptr;
    // Comes before AddSource because the default name is built from "primitive", which a component
    // source may get only here.
    source->AddModelDefaults(command);
    return AddSource(source, command, rename) ? source : nullptr;
}

CCSSource* CCSSourceMgr::AddPortSource(const AString& primitive, BrevixCommand* command, bool rename)
{
    if (!command) return nullptr;
    auto* source = new CCSSource(primitive, m_design);
    return AddSource(source, command, rename) ? source : nullptr;
}

// The source is not deleted: the delta state keeps it, so that undo can put the same object back.
bool CCSSourceMgr::RemoveSource(const AString& name, BrevixCommand* command)
{
    const auto it = FindSource(name);
    if (it == m_sources.end()) return false;
    if (!BRV_ASSERT_TEXT(kSource, command, "cmd")) return false;
    auto* delta = new ManagedVectorDeltaState<CCSSource>(m_sources);
    delta->AddRemoved(*it);
    delta->Apply({}, delta->GetRemoved());
    command->AddDeltaState(delta);
    return true;
}

bool CCSSourceMgr::RemoveSourceOfComponent(IComponent* component, BrevixCommand* command)
{
    const Property* name = FindComponentProperty(component, AString(L"Name"));
    return name && RemoveSource(name->GetText(), command);
}

void CCSSourceMgr::RenameBlockReferences(BlockReference reference, const AString& oldName, const AString& newName,
                                         BrevixCommand* command)
{
    // Sources without a reference have an empty name and would all match an empty old name. An
    // empty new name, by contrast, is valid and takes the reference away.
    if (oldName.IsEmpty()) return;
    const bool modulation = reference == BlockReference::kModulation;
    for (CCSSource* source : m_sources) {
        const AString current = modulation ? source->GetModulationName() : source->GetNoiseBlockName();
        if (!current.EqualsNoCase(oldName)) continue;
        if (modulation)
            source->SetModulationName(newName, command);
        else
            source->SetNoiseBlockName(newName, command);
    }
}

// The list is stored either as a function with unnamed values or as one text separated by spaces.
// The old sources are dropped first, so a missing list leaves the manager empty.
io::ReadError CCSSourceMgr::ReadFromBlock(const io::CBlock& designBlock)
{
    Clear();
    m_readItems.clear();
    std::vector<AString> names;
    if (const io::CBlock_func* func = designBlock.FindFunc(GetBlockName()); func && designBlock.Found()) {
        m_readItems.push_back(func);
        for (io::CBlock_func::const_iterator it = func->begin(); !it.AtEnd(); ++it) {
            AString name;
            if (!it->named && it->value.Query(name)) names.push_back(name);
        }
    } else if (const io::CBlock_named_value* text = designBlock.FindValue(GetBlockName()); text && designBlock.Found()) {
        AString all;
        if (!text->Value().Query(all)) return io::kReadMissing;
        m_readItems.push_back(text);
        all.TokenizeString(AString(L" "), names, AString::kSkipEmptyTokens);
    } else {
        return io::kReadMissing;
    }

    // AddSource refuses to work without a command, so reading brings its own.
    InitialReadCommand command;
    ICircuit* circuit = m_design ? m_design->GetICircuit() : nullptr;
    for (const AString& name : names) {
        if (name.IsEmpty()) continue;
        // A component's name needs no block of its own, since the source's state is in the
        // component's properties.
        if (IComponent* component = circuit ? circuit->FindComponent(name) : nullptr) {
            // A component named twice is one source.
            if (!FindComponentSource(component)) AddComponentSource(component, &command, false);
            continue;
        }
        if (!BRV_ASSERT_TEXT(kSource, name.size() > kPrefixLength, "szSrc.size() > 8")) continue;
        const AString sourceName = name.Mid(kPrefixLength);
        if (FindSource(sourceName) != m_sources.end()) continue;
        std::unique_ptr<CCSSource> source(CreateComponentSource(nullptr, m_design));
        if (!source) continue;
        // The name must be set before the lookup, because GetItemName builds the block's name from
        // it.
        source->SetName(sourceName, &command);
        const io::CBlockPtr stored = designBlock.FindBlock(source->GetItemName());
        if (!stored || !designBlock.Found()) continue;
        // A block that does not read is left to the design, which keeps it as stored.
        if (source->DoDataExchange(*stored, true) != io::kReadOK) continue;
        // The list's name is the one the block is stored and found under.
        if (source->GetName() != sourceName) source->SetName(sourceName, &command);
        // Recorded only after a successful read, so WasItemRead answers false for a block that was
        // skipped.
        m_readItems.push_back(stored.get());
        // Released because AddSource owns the source from here on, even if it fails.
        CCSSource* added = source.release();
        if (AddSource(added, &command, false)) added->ResetNetlistTemplate(&command);
    }
    return io::kReadOK;
}

// Component sources are written as a bare name, port sources as a block plus its "portsrc_" name,
// which is what ReadFromBlock tells apart.
bool CCSSourceMgr::WriteToBlock(io::CBlock& designBlock) const
{
    io::CBlock_func names{GetBlockName()};
    for (CCSSource* s : m_sources) {
        const AString component = s->GetComponentName();
        if (s->GetComponent() && !component.IsEmpty()) {
            names << io::CBlock_value(component);
            continue;
        }
        designBlock << *s;
        names << io::CBlock_value(s->GetItemName());
    }
    designBlock << names;
    return true;
}

bool CCSSourceMgr::WasItemRead(const io::CBlock_item* item) const
{
    return item && std::find(m_readItems.begin(), m_readItems.end(), item) != m_readItems.end();
}

// Works on a copy of the committed properties, so the source stays unchanged and pending edits do
// not show. With ncarriers 2 it gives three statements: the tone at "f", then two carriers.
AString CCSSourceMgr::ExpandMultitoneSource(const CCSSource& source) const
{
    // The design's and the project's variables are those of the enclosing name space here.
    VariableNameSpace scope(1, 1, 0);
    const PropList* own = source.GetProperties();
    if (!own) return AString();
    PropList props(*own);
    static const wchar_t* const kAmplitudes[][2] = {{L"v", L"cv"}, {L"i", L"ci"}, {L"p", L"cp"}};
    const SourcePolarity polarity = source.GetPolarity();
    const auto& names = kAmplitudes[polarity >= 1 && polarity <= 3 ? polarity - 1 : 0];
    const AString amplitude = names[0], carrierAmplitude = names[1];
    const Property* count = props.Find(AString(L"ncarriers"));
    const Property* carrier = props.Find(carrierAmplitude);
    const Property* deltaf = props.Find(AString(L"deltaf"));
    if (!count || !props.Find(amplitude) || !carrier || !props.Find(AString(L"f")) || !deltaf) return AString();

    // A count that is not a number, negative or beyond the bound expands to nothing rather
    // than to an unbounded (or undefined) number of lines.
    Value countValue(Units::kNoUnit);
    if (!countValue.SetValueText(count->GetText(), Units::kNoUnit)) return AString();
    const double carriers = countValue.GetValue();
    // The bound is one above the maximum because the fraction is cut off below: 2.7 gives 2
    // carriers, and the maximum plus 0.5 still gives the maximum. The check also keeps the cast to
    // int defined.
    if (!std::isfinite(carriers) || carriers < 0 || carriers >= kMaxMultitoneCarriers + 1.0) return AString();
    // Copied now, because both pointers lead into props and their properties are removed below.
    const AString c = carrier->GetText(), d = deltaf->GetText();
    const int n = c.IsEmpty() || d.IsEmpty() ? 0 : static_cast<int>(carriers);
    props.Remove(AString(L"ncarriers"));
    props.Remove(AString(L"deltaf"));
    props.Remove(carrierAmplitude);
    if (Property* primitive = props.Find(AString(L"primitive"))) {
        const AString text = primitive->GetText();
        // Drops the "mt" ending, so each tone is written with the single-tone model: "vsinmt"
        // becomes "vsin".
        props.ChangeProp(AString(L"primitive"), text.Left(std::max(0, text.GetLength() - 2)));
    }

    std::unique_ptr<IProductNetlist> dialect;
    FactoryBase* factory = m_design ? m_design->GetFactory() : nullptr;
    if (auto* circuitFactory = factory ? dynamic_cast<ICircuitDesignFactory*>(factory) : nullptr)
        dialect.reset(circuitFactory->CreateProductNetlist(nullptr, nullptr));
    if (!dialect) dialect = std::make_unique<OrvelSimIPNetlist>(nullptr, nullptr, nullptr);
    const AString templateProp = dialect->GetTemplatePropertyName(dialect->GetProductName());
    // Kept aside because the loop overwrites "f"; each carrier is offset from this base, not from
    // the carrier before it.
    const AString f = props.Find(AString(L"f"))->GetText();
    const AString name = source.GetName();
    const AString caption = AString::Format(L"Source '%s'", name.c_str());

    AString out(L"\n");
    int internalNets = 0;
    const std::vector<AString> noPins;
    out += ExpandNetlistProp(props, templateProp, noPins, *dialect, internalNets, nullptr, caption);
    out += L'\n';
    // The first statement used the source's own amplitude; from here on the carriers use the
    // carrier amplitude.
    props.ChangeProp(amplitude, c);
    for (int i = 1; i <= n; ++i) {
        // The parentheses keep expressions whole: "a+b" with spacing "x-y" gives "(a+b)+(2*(x-y))"
        // for the second carrier.
        props.ChangeProp(AString(L"f"), AString::Format(L"(%s)+(%d*(%s))", f.c_str(), i, d.c_str()));
        props.AddText(AString(L"Name"), AString::Format(L"%s_carrier%d", name.c_str(), i));
        out += ExpandNetlistProp(props, templateProp, noPins, *dialect, internalNets, nullptr, caption);
        out += L'\n';
    }
    return out;
}
