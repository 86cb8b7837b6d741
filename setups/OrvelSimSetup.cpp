/*
 * Keeps one analysis setup of a design as a data block and ties it to a host-side simulation setup
 * through m_simSetupId. The host-side object is made on demand, either with a new id or with the
 * stored one. Reading fills the texts, the load-pull settings and the output lists, whose nodes
 * stay unresolved until ResolveOutputQuantities is given a design instance. Sweeps and output
 * nodes are owned here; the output getters hand out new copies, while GetSweepDefinitions lends
 * the held objects. The stored form of a kind is built between BeginKindBlock and EndKindBlock.
 */
#include "setups/OrvelSimSetup.h"

#include <algorithm>
#include <memory>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "module/ModuleDesktop.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/values/Units.h"
#include "ui/tools/OrvelNode.h"

namespace {

const char* const kSource = "OrvelSimSetup";
const wchar_t* const kDataBlockID = L"DataBlockID";
const wchar_t* const kSimSetupID = L"SimSetupID";
const wchar_t* const kOptionName = L"OptionName";
const wchar_t* const kAdditionalOptions = L"AdditionalOptions";
const wchar_t* const kAlterBlockName = L"AlterBlockName";
const wchar_t* const kFilterText = L"FilterText";
const wchar_t* const kAnalysisEnabled = L"AnalysisEnabled";
const wchar_t* const kOutputQuantities = L"OutputQuantities";
const wchar_t* const kNoiseOutputQuantities = L"NoiseOutputQuantities";

// The name a node has in a filter text: its output name without a design, that is
// Q(path.name) with the stored instance path.
AString FilterTextName(const COrvelNode& node)
{
    const int type = node.GetNodeType();
    if (type != kNodeCompInst && type != kNodeNet)
        return node.GetQuantityName();
    // Quantity V of "out" in the instance path "x1" gives "V(x1.out)", and at the top level
    // "V(out)". ConvertLegacyOutputTexts takes texts of this form apart again.
    const AString path = node.GetPathText();
    return node.GetQuantityName() + L"(" + (path.empty() ? AString() : path + L".") + node.GetCompName() + L")";
}

}  // namespace

COrvelSimSetup::COrvelSimSetup(CCSCircuit* owner, COrvelSimSetupMgr* manager)
    : CDataBlock(owner), m_manager(manager), m_simSetupId(id::invalidID)
{
}

COrvelSimSetup::~COrvelSimSetup() = default;

CCSDataBlockMgr* COrvelSimSetup::GetDataBlockMgr() { return m_manager; }

COrvelSimDesign* COrvelSimSetup::GetDesign() const { return dynamic_cast<COrvelSimDesign*>(GetOwnerDesign()); }

// ---------------------------------------------------------------------------------------
// The host-side setup

OrvelSolutionMgr* COrvelSimSetup::GetSolutionMgrChecked() const
{
    COrvelSimDesign* design = GetDesign();
    OrvelSolutionMgr* manager = design ? design->GetSolutionMgr() : nullptr;
    // The assertion only reports: a null manager is still returned, so callers have to test the
    // result.
    BRV_ASSERT_TEXT(kSource, manager, "sol_mgr != 0");
    return manager;
}

// Returns true only when it has made a host-side setup. False means either that there is no
// solution manager or that the id already leads to a setup, so it is not by itself a failure.
bool COrvelSimSetup::MakeSimulationSetup(bool reuseStoredId)
{
    OrvelSolutionMgr* manager = GetSolutionMgrChecked();
    if (!manager || manager->FindSimulationSetup(m_simSetupId))
        return false;
    BrevixIDServer& ids = manager->GetIDServer();
    // The setup's id is taken before its default solution takes one: the stored id (the
    // server moved past it), or a new one. The manager keeps it when no object has it.
    if (reuseStoredId && m_simSetupId != id::invalidID && ids.FetchNextUniqueID() <= m_simSetupId) {
        // The id server takes its position from a block, so one is built for it here. With a
        // stored id of 12 and a server about to give 5, the reset is made with 12; a server
        // already at 20 is left alone.
        io::CBlock next(L"IDServer");
        next << io::CBlock_named_value(AString(L"NextUniqueID"), io::CBlock_value(m_simSetupId));
        ids.ResetNextUniqueID(next);
    }
    // A new id is drawn when reuse is not asked for, and also when it is asked for but no id was
    // ever stored.
    const long id = reuseStoredId && m_simSetupId != id::invalidID ? m_simSetupId : ids.NewUniqueID();
    OrvelSimulationSetup* setup = manager->MakeSimulationSetup(GetName());
    if (setup) setup->SetID(id);
    manager->AddSimulation(setup, nullptr);
    // Only the path that reuses the id does this here. OnDataBlockCommand takes the other path and
    // makes the call itself, passing its command along.
    if (reuseStoredId)
        setup->UpdateAlterSolutions(nullptr);
    // Read back from the setup and not taken from `id`, as the manager may have given it another
    // id when it was added.
    m_simSetupId = setup->GetID();
    return true;
}

bool COrvelSimSetup::EnsureSimulationSetup() { return MakeSimulationSetup(false); }

// For a setup that should come back under its stored id; EnsureSimulationSetup gives a new id
// whenever the stored one leads nowhere.
bool COrvelSimSetup::CreateSimulationSetup() { return MakeSimulationSetup(true); }

OrvelSimulationSetup* COrvelSimSetup::GetSimulationSetup()
{
    OrvelSolutionMgr* manager = GetSolutionMgrChecked();
    if (!manager)
        return nullptr;
    // This lookup can change the object: if the stored id finds nothing, a host-side setup is made
    // and m_simSetupId is replaced.
    EnsureSimulationSetup();
    return manager->FindSimulationSetup(m_simSetupId);
}

// m_simSetupId is kept after the deletion, so CreateSimulationSetup can later make the setup again
// under the same id.
void COrvelSimSetup::RemoveSimulationSetup()
{
    OrvelSolutionMgr* manager = GetSolutionMgrChecked();
    if (manager && manager->FindSimulationSetup(m_simSetupId))
        manager->DeleteSimulationSetup(m_simSetupId, nullptr);
}

void COrvelSimSetup::SetName(const AString& name)
{
    // Taken before the base class changes the name, because both rename calls below need the old
    // one.
    const AString old = GetName();
    CDataBlock::SetName(name);
    OrvelSolutionMgr* manager = GetSolutionMgrChecked();
    // Only a setup of the design renames host-side setups: a copy being pasted or read
    // carries its source's id and name, and must not rename the source's.
    if (!manager || !IsInManager())
        return;
    manager->SimulationSetupWasRenamed(old, name);
    if (OrvelSimulationSetup* setup = manager->FindSimulationSetup(m_simSetupId))
        setup->SolutionWasRenamed(old, name);
}

bool COrvelSimSetup::IsInManager() const
{
    if (!m_manager)
        return false;
    const auto& blocks = m_manager->GetDataBlocks();
    // Compares addresses, not names or ids, so a copy that carries the same id as a held setup
    // does not count as being in the manager.
    return std::find(blocks.begin(), blocks.end(), static_cast<const CDataBlock*>(this)) != blocks.end();
}

void COrvelSimSetup::OnDataBlockCommand(BrevixCommand* command)
{
    if (!dynamic_cast<CAddDataBlockCmd*>(command))
        return;
    // A pasted copy carries its source's id: it gets a host-side setup of its own, so
    // that the two never share solutions and removing one keeps the other's.
    if (m_simSetupId != id::invalidID && m_manager) {
        for (CDataBlock* block : m_manager->GetDataBlocks()) {
            auto* other = dynamic_cast<COrvelSimSetup*>(block);
            if (other && other != this && other->m_simSetupId == m_simSetupId) {
                // Only this object gives up the id. If a held setup has id 7 and the pasted copy
                // also carries 7, the copy becomes invalid here and draws a new id in the call
                // below, while the first setup keeps 7 and its solutions.
                m_simSetupId = id::invalidID;
                break;
            }
        }
    }
    EnsureSimulationSetup();
    if (OrvelSimulationSetup* setup = GetSimulationSetup())
        setup->UpdateAlterSolutions(command);
}

// ---------------------------------------------------------------------------------------
// Texts, ports and load pull

AString COrvelSimSetup::GetOutputFilterText(int kind)
{
    // The noise texts are stored by kind, while the other kinds share the one m_filterText.
    if (kind == kNoiseOutputs || kind == kCustomNoiseOutputs)
        return GetNoiseFilterText(kind);
    return m_filterText;
}

std::vector<AString> COrvelSimSetup::GetDesignPortNames() const
{
    std::vector<AString> names;
    CCSCircuit* design = GetOwnerDesign();
    // Without an owner design or a port manager the list is simply empty.
    if (CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr) {
        for (const CCSPort* port : ports->GetPorts())
            names.push_back(port->GetName());
    }
    return names;
}

bool COrvelSimSetup::IsPortName(const AString& name) const
{
    for (const AString& port : GetDesignPortNames()) {
        // Ignores case, unlike the check of the load-pull port, which wants the exact spelling.
        if (port.EqualsNoCase(name))
            return true;
    }
    return false;
}

AString COrvelSimSetup::GetProbeNetlistName(const AString& name) const
{
    // Ports are tested first, so a port whose name contains an underscore is not taken apart
    // below: "Port1" gives "RPort1".
    if (IsPortName(name))
        return L"R" + name;
    const std::wstring& text = name;
    // The component id is what follows the last underscore. "a_12" looks up "12" and gives "V12"
    // for a current probe, or the definition's instance prefix followed by "12" for another
    // component. No underscore, nothing behind it, or an unknown id gives an empty text.
    const std::size_t last = text.rfind(L'_');
    if (last == std::wstring::npos)
        return AString();
    const AString id(text.substr(last + 1));
    CCSCircuit* design = GetOwnerDesign();
    const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    const IComponent* component = circuit && !id.IsEmpty() ? circuit->FindComponent(id) : nullptr;
    const IComponentDef* def = component ? component->GetDefinition() : nullptr;
    if (!component)
        return AString();
    const bool currentProbe = def && def->GetTypeText().EqualsNoCase(L"IPROBE");
    // A component without a definition is named by its id alone.
    return (currentProbe ? AString(L"V") : def ? def->GetInstancePrefix() : AString()) + id;
}

void COrvelSimSetup::UpdateNoiseFilterTexts()
{
    AString texts[3];
    for (const auto& node : m_noiseOutputs) {
        // Sorts the nodes into three texts: 1 for custom nodes, 2 for owner nodes and 0 for the
        // rest. They are stored under the kinds 1 to 3, hence the i + 1 below.
        const int which = node->GetNodeType() == kNodeCustom ? 1 : node->GetNodeType() == kNodeOwner ? 2 : 0;
        texts[which] += FilterTextName(*node) + L" ";
    }
    // All three kinds are set, including the empty ones, so that a kind whose last node has gone
    // loses its old text.
    for (int i = 0; i < 3; ++i)
        SetNoiseFilterText(texts[i].Trimmed(), i + 1);
}

// ---------------------------------------------------------------------------------------
// Sweeps

int COrvelSimSetup::GetSweepDefinitions(std::vector<SweepDefinition*>& definitions)
{
    // Appends to the caller's vector without clearing it, and the count returned is that of this
    // setup's sweeps alone. The pointers still belong to the setup and end with its sweeps.
    for (const auto& sweep : m_sweeps)
        definitions.push_back(sweep.get());
    return static_cast<int>(m_sweeps.size());
}

SweepDefinition* COrvelSimSetup::FindSweepDefinition(const AString& name) const
{
    for (const auto& sweep : m_sweeps) {
        // The name must match exactly, and the first sweep with that name is returned.
        if (sweep->GetVariableName() == name)
            return sweep.get();
    }
    return nullptr;
}

bool COrvelSimSetup::IsSweepOffset(const AString& name, int& offset) const
{
    const SweepDefinition* sweep = FindSweepDefinition(name);
    // When no sweep has the name, `offset` is left untouched.
    if (!sweep)
        return false;
    offset = sweep->IsOffset() ? 1 : 0;
    return true;
}

// Takes ownership of the pointer. Passing one that is already held changes nothing, since a second
// owner would delete the same object twice.
void COrvelSimSetup::AddSweepDefinition(SweepDefinition* definition)
{
    if (!definition)
        return;
    for (const auto& sweep : m_sweeps) {
        if (sweep.get() == definition)
            return;
    }
    m_sweeps.emplace_back(definition);
}

void COrvelSimSetup::SetSweepDefinitions(const std::vector<SweepDefinition*>& definitions)
{
    // The old list is moved aside first, because `definitions` may point into it. With A and B
    // held, passing B, X, B moves B over, clones X, and clones B for its second place; A was not
    // passed back and is destroyed at the end.
    std::vector<std::unique_ptr<SweepDefinition>> held = std::move(m_sweeps);
    m_sweeps.clear();
    for (SweepDefinition* definition : definitions) {
        if (!definition)
            continue;
        // An entry already moved out holds null, so a repeated pointer is no longer found here and
        // goes to the Clone branch. Its object is still alive in m_sweeps at that point.
        const auto own = std::find_if(held.begin(), held.end(), [&](const auto& p) { return p.get() == definition; });
        if (own != held.end())
            m_sweeps.push_back(std::move(*own));  // the setup's own, once; a repeat is copied
        else
            m_sweeps.emplace_back(definition->Clone());
    }
    // `held` now keeps only the definitions that were not passed back: destroyed here.
}

void COrvelSimSetup::DeleteSweepDefinitions() { m_sweeps.clear(); }

bool COrvelSimSetup::WriteSweepDefinitions(io::CBlock& block)
{
    for (const auto& sweep : m_sweeps) {
        io::CBlock item(SweepDefinition::GetDataKeyword());
        sweep->Write(item);
        block << std::move(item);
    }
    return !block.Error();
}

io::ReadError COrvelSimSetup::ReadSweepDefinitions(const io::CBlock& block)
{
    // The block's sweeps replace the held ones (a script's edit reads into a copy).
    DeleteSweepDefinitions();
    const AString keyword = SweepDefinition::GetDataKeyword();
    // A sweep that does not read is dropped without changing the result, which is kReadOK in every
    // case.
    auto read = [this](const io::CBlock& sweepBlock) {
        auto definition = std::make_unique<SweepDefinition>();
        if (definition->Read(sweepBlock) == 0)
            m_sweeps.push_back(std::move(definition));
    };
    const io::CBlock* grouped = nullptr;
    bool present = false;
    for (const auto& item : block) {
        auto* sweepBlock = dynamic_cast<const io::CBlock*>(item.get());
        if (sweepBlock && sweepBlock->Name().EqualsNoCase(keyword)) {
            // Set before the sweep is read, so even one that fails to read keeps the older grouped
            // form from being used.
            present = true;
            read(*sweepBlock);
        } else if (sweepBlock && !grouped && sweepBlock->Name().EqualsNoCase(AString(L"Sweeps")))
            grouped = sweepBlock;
    }
    // Older projects group their sweeps in one block "Sweeps" of "Sweep" blocks holding the
    // same items; they are read when the block holds no sweep of the present form, and
    // written back in that form.
    if (!present && grouped)
        for (const auto& item : *grouped)
            if (auto* sweepBlock = dynamic_cast<const io::CBlock*>(item.get());
                sweepBlock && sweepBlock->Name().EqualsNoCase(AString(L"Sweep")))
                read(*sweepBlock);
    return io::kReadOK;
}

namespace {
// Warning 10 of the module's messages: a sweep that is not exported.
void ReportSweepNotExported(const AString& variable)
{
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window)
        return;
    BrevixMessage m(BrevixMessage::kWarning, 24000, 10, 24009, 0);
    m.AddArgument(variable);
    window->Post(m);
}
}  // namespace

void COrvelSimSetup::ExportFrequencySweeps(IFrequencySweepReceiver& receiver)
{
    for (const auto& definition : m_sweeps) {
        const AString& variable = definition->GetVariableName();
        // Only sweeps over the intrinsic frequency are exported. Others are reported by name and
        // the loop goes on with the next.
        if (!variable.EqualsNoCase(val::kIntrinsicF)) {
            ReportSweepNotExported(variable);
            continue;
        }
        // The list holds a clone, so the receiver may keep it after this setup has changed or
        // deleted its own sweep.
        std::vector<NamedSweepDefinition> list{
            NamedSweepDefinition{AString(L"Sweep"), std::shared_ptr<SweepDefinition>(definition->Clone()), 1}};
        Sweep sweep(Value::GetIntrinsicVariable(val::kIntrinsicF), Units::kFrequencyDefault);
        // The sweep is expanded only to test it and to find its last point. One that parses but
        // has no points is treated like one that does not parse, which also keeps the index count
        // - 1 below from going under zero.
        if (!definition->ParseSweepData(sweep, true) || sweep.GetCount() == 0) {
            BRV_FAIL(kSource, "!\"Failed in parse sweep\"");
            ReportSweepNotExported(variable);
            continue;
        }
        // A sweep of 11 points gives the point at index 10.
        const FloatValue last(sweep.GetSingleValueText(sweep.GetCount() - 1), Units::kFrequencyDefault);
        receiver.AddFrequencySweeps(AString(L"Setup"), last, list);
    }
}

// ---------------------------------------------------------------------------------------
// Output lists

void COrvelSimSetup::CopyNodes(const std::vector<std::unique_ptr<COrvelNode>>& from, std::vector<CNode*>& to)
{
    // Each node is newly allocated and belongs to the caller, who has to delete it. The vector is
    // appended to, not cleared.
    for (const auto& node : from)
        to.push_back(new COrvelNode(*node));
}

void COrvelSimSetup::StoreCopies(const std::vector<CNode*>& from, std::vector<std::unique_ptr<COrvelNode>>& to)
{
    // The copies are completed before `to` is replaced, so `from` may hold pointers to the very
    // nodes that the assignment destroys. Nodes that are not COrvelNode objects are left out.
    std::vector<std::unique_ptr<COrvelNode>> copies;
    for (CNode* node : from) {
        if (auto* orvel = dynamic_cast<COrvelNode*>(node))
            copies.push_back(std::make_unique<COrvelNode>(*orvel));
    }
    to = std::move(copies);
}

std::vector<std::unique_ptr<COrvelNode>> COrvelSimSetup::CloneNodes(const std::vector<std::unique_ptr<COrvelNode>>& from)
{
    std::vector<std::unique_ptr<COrvelNode>> copies;
    for (const auto& node : from)
        copies.push_back(std::make_unique<COrvelNode>(*node));
    return copies;
}

void COrvelSimSetup::GetOutputQuantities(std::vector<CNode*>& nodes) const { CopyNodes(m_outputs, nodes); }

void COrvelSimSetup::GetNoiseOutputQuantities(std::vector<CNode*>& nodes) const { CopyNodes(m_noiseOutputs, nodes); }

void COrvelSimSetup::SetOutputQuantities(const std::vector<CNode*>& nodes) { StoreCopies(nodes, m_outputs); }

void COrvelSimSetup::SetNoiseOutputQuantities(const std::vector<CNode*>& nodes)
{
    StoreCopies(nodes, m_noiseOutputs);
}

void COrvelSimSetup::ReadNodes(const io::CBlock& block, const wchar_t* name,
                               std::vector<std::unique_ptr<COrvelNode>>& to)
{
    const io::CBlockPtr list = block.FindBlock(AString(name));
    // A block without this list leaves the held nodes alone, whereas an empty list clears them.
    // For this reason WriteBaseItems writes both lists even when they are empty.
    if (!list)
        return;
    // The list the block gives replaces the one held (a script's edit reads into a copy).
    to.clear();
    for (const auto& item : *list) {
        auto* nodeBlock = dynamic_cast<const io::CBlock*>(item.get());
        if (!nodeBlock)
            continue;
        // The node is made without a design and stays so until ResolveOutputQuantities looks it
        // up.
        auto node = std::make_unique<COrvelNode>(nullptr);
        if (node->ReadFromBlock(*nodeBlock) == io::kReadOK)
            to.push_back(std::move(node));
    }
}

void COrvelSimSetup::ConvertLegacyOutputTexts()
{
    // Converts only when no output was stored as a node, so the texts cannot add duplicates to a
    // list that was read.
    if (!m_outputs.empty() || (m_filterText.empty() && GetHarmonicsText().empty()))
        return;
    for (const AString& piece : GetHarmonicsText().Split(AString(L" "))) {
        if (piece.empty())
            continue;
        auto node = std::make_unique<COrvelNode>(nullptr, piece, kNodeHarmonics);
        node->SetSelected(true);
        m_outputs.push_back(std::move(node));
    }
    for (const AString& piece : m_filterText.Split(AString(L" "))) {
        std::vector<AString> parts;
        // A usable piece has the form "V(x1.out)", which splits at the brackets into "V", "x1.out"
        // and an empty end. Text behind the closing bracket or another number of parts makes the
        // piece be skipped.
        if (piece.TokenizeString(AString(L"()"), parts) != 3 || !parts[2].empty())
            continue;
        const AString& kind = parts[0];
        // Everything before the last dot is the instance path: "x1.x2.out" gives "x1.x2" and
        // "out". Without a dot the position is -1, so the path is empty and the name starts at 0.
        const int dot = parts[1].ReverseFind(L'.');
        const AString path = dot < 0 ? AString() : parts[1].Left(dot);
        const AString name = parts[1].Mid(dot + 1);
        std::unique_ptr<COrvelNode> node;
        if (kind.EqualsNoCase(L"V")) {
            node = std::make_unique<COrvelNode>(nullptr, name, AString(L"V"));
        } else if (kind.EqualsNoCase(L"I")) {
            // A current's name ends in the component id, so "a_12" passes "12" as the id; without
            // an underscore the id is empty.
            const int underscore = name.ReverseFind(L'_');
            node = std::make_unique<COrvelNode>(nullptr, name, underscore < 0 ? AString() : name.Mid(underscore + 1),
                                                AString(L"I"));
        } else {
            continue;
        }
        node->SetCircuitInstanceID(path);
        node->SetSelected(true);
        m_outputs.push_back(std::move(node));
    }
}

void COrvelSimSetup::ResolveOutputQuantities(IDesignInstance* top)
{
    // Without an instance nothing can be shown missing: the outputs stay as they are.
    if (!m_outputsUnresolved || !top)
        return;
    // Conversion appends only to an empty list, so `kept` is 0 whenever something was converted.
    // If outputs were already there, nothing is added and the loop below does not run.
    const size_t kept = m_outputs.size();
    ConvertLegacyOutputTexts();
    // Older files name sub-circuits by their instance names alone ("x1.out"): such
    // outputs keep their sub-circuit when it still exists, instead of being dropped.
    for (size_t i = kept; i < m_outputs.size(); ++i) {
        const AString path = ConvertLegacyInstancePath(top, m_outputs[i]->GetCircuitInstanceID());
        // An empty result means that the old path could not be converted; the output then keeps
        // its path and is judged by ResolveDesign like the rest.
        if (!path.empty())
            m_outputs[i]->SetCircuitInstanceID(path);
    }
    for (auto* list : {&m_outputs, &m_noiseOutputs}) {
        // The test does work of its own: it ties each node to the design under `top`, and the
        // nodes for which that fails are removed from both lists.
        std::erase_if(*list, [top](const std::unique_ptr<COrvelNode>& node) { return !node->ResolveDesign(top); });
    }
    // Later calls return at once, so outputs are dropped for not resolving only in the first call
    // with an instance after a read.
    m_outputsUnresolved = false;
}

// ---------------------------------------------------------------------------------------
// Stored form

bool COrvelSimSetup::WriteBaseItems(io::CBlock& block)
{
    block << io::CBlock_named_value(AString(kDataBlockID), io::CBlock_value(static_cast<unsigned>(GetType())));
    block << io::CBlock_named_value(AString(kSimSetupID), io::CBlock_value(m_simSetupId));
    block << io::CBlock_named_value(AString(kOptionName), io::CBlock_value(m_optionName));
    block << io::CBlock_named_value(AString(kAdditionalOptions), io::CBlock_value(m_additionalOptions));
    block << io::CBlock_named_value(AString(kAlterBlockName), io::CBlock_value(m_alterBlockName));
    block << io::CBlock_named_value(AString(kFilterText), io::CBlock_value(m_filterText));
    block << io::CBlock_named_value(AString(kAnalysisEnabled), io::CBlock_value(m_analysisEnabled ? 1 : 0));
    // Written only when enabled, because on reading the mere presence of the block turns load pull
    // on.
    if (m_loadPull.IsEnabled())
        m_loadPull.Write(block);
    for (auto [name, list] : {std::pair{kOutputQuantities, &m_outputs}, std::pair{kNoiseOutputQuantities, &m_noiseOutputs}}) {
        io::CBlock nodes{AString(name)};
        for (const auto& node : *list)
            node->Write(nodes);
        block << std::move(nodes);
    }
    return true;
}

// Starts the block of one kind with the shared items and the name. The caller adds the kind's own
// items to the result and then hands it to EndKindBlock.
io::CBlock COrvelSimSetup::BeginKindBlock()
{
    io::CBlock own(GetItemName());
    WriteBaseItems(own);
    own << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
    return own;
}

bool COrvelSimSetup::EndKindBlock(io::CBlock& own, io::CBlock& block)
{
    WriteSweepDefinitions(own);
    // `own` is moved into the outer block, so the caller must not use it afterwards. The sweeps
    // have to be written before this.
    block.Append(std::make_shared<io::CBlock>(std::move(own)));
    return !block.Error();
}

void COrvelSimSetup::ReadBaseItemsAndName(const io::CBlock& block)
{
    // The qualified call runs this class's own reading even when a derived class overrides
    // ReadFromBlock, so an override can call this method without recursing.
    COrvelSimSetup::ReadFromBlock(block);
    AString name;
    if (const io::CBlock_named_value* item = block.FindValue(AString(L"Name")))
        item->Value().Query(name);
    // Comes after the read, so that for a setup in the manager the rename looks up the host-side
    // setup by the id just read.
    SetName(name);
}

io::ReadError COrvelSimSetup::ReadFromBlock(const io::CBlock& block)
{
    // An item that is absent leaves its field as it is, so a partial block changes only what it
    // holds. Sweeps are not read here; ReadSweepDefinitions does that.
    ReadNamedLong(block, MakeNamedLongTarget(kSimSetupID, m_simSetupId));
    ReadNamedAString(block, MakeNamedAStringTarget(kOptionName, m_optionName));
    ReadNamedAString(block, MakeNamedAStringTarget(kAdditionalOptions, m_additionalOptions));
    ReadNamedAString(block, MakeNamedAStringTarget(kAlterBlockName, m_alterBlockName));
    ReadNamedAString(block, MakeNamedAStringTarget(kFilterText, m_filterText));
    // Absent, the flag keeps what the setup holds (a new setup's is on).
    int enabled = m_analysisEnabled ? 1 : 0;
    ReadNamedInt(block, MakeNamedIntTarget(kAnalysisEnabled, enabled));
    // Only a stored 1 means enabled; any other number turns the analysis off.
    m_analysisEnabled = enabled == 1;
    // Unlike the items above, load pull is reset when its block is absent, so a partial block
    // without it turns load pull off.
    m_loadPull.Read(block);
    ReadNodes(block, kOutputQuantities, m_outputs);
    // Set after every read, even one that brought no output list, so that the next
    // ResolveOutputQuantities checks the nodes against the design.
    m_outputsUnresolved = true;
    ReadNodes(block, kNoiseOutputQuantities, m_noiseOutputs);
    // The noise filter texts are not read from the block but rebuilt from the noise nodes, so this
    // must follow their reading.
    UpdateNoiseFilterTexts();
    return io::kReadOK;
}

void COrvelSimSetup::AssignBase(const COrvelSimSetup& other)
{
    // Needed because the sweeps are cleared before they are cloned: assigning a setup to itself
    // would lose them.
    if (&other == this)
        return;
    // The id is copied too, so both objects lead to the same host-side setup until
    // OnDataBlockCommand gives an added copy its own. The name and the manager are not taken over
    // here.
    m_simSetupId = other.m_simSetupId;
    m_optionName = other.m_optionName;
    m_additionalOptions = other.m_additionalOptions;
    m_alterBlockName = other.m_alterBlockName;
    m_filterText = other.m_filterText;
    m_analysisEnabled = other.m_analysisEnabled;
    m_outputsUnresolved = other.m_outputsUnresolved;
    m_loadPull = other.m_loadPull;
    m_sweeps.clear();
    // Sweeps and nodes are cloned one by one, so later edits or deletions in either setup do not
    // reach the other.
    for (const auto& sweep : other.m_sweeps)
        m_sweeps.emplace_back(sweep->Clone());
    m_outputs = CloneNodes(other.m_outputs);
    m_noiseOutputs = CloneNodes(other.m_noiseOutputs);
}
