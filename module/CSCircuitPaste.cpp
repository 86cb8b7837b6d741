// The paste of schematic components with what the design keeps beside them: the sources of
// the copied ports (cloned, under free names in the receiving design), the noise and
// modulation blocks the pasted sources name, and the N-port data or field-solver reference
// a copied port takes its reference impedance from.
#include "module/CSCircuit.h"

#include <unordered_map>
#include <unordered_set>

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSource.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/ModulationSource.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/NportDataBlock.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/I18n.h"

namespace {

constexpr const char* kSource = "CSCircuit";

CCSCircuit* CircuitOf(IDesignInstance* instance)
{
    return instance ? dynamic_cast<CCSCircuit*>(instance->GetIDesign()) : nullptr;
}

// Names taken in a design, and the first free name of the form "%s%d" for a taken one: the
// base and number the host's name parser finds in it (the whole name and 0 when it finds
// none), counted up from there. Each base remembers a run of numbers known to be taken, so
// naming many copies of one base costs time in proportion to the names, not their square.
class FreeNames {
public:
    void Take(const AString& name) { m_taken.insert(name.Lower()); }
    bool IsFree(const AString& name) const { return m_taken.count(name.Lower()) == 0; }
    // The name itself when free, else the first free one; taken afterwards either way.
    AString MakeFree(const AString& name)
    {
        if (m_taken.insert(name.Lower()).second) return name;
        AString base;
        long number = 0;
        i18n::ParseName(name, base, number);
        Run& run = m_runs[base.Lower()];
        long n = number + 1;
        const bool inRun = n >= run.from && n < run.next;
        if (inRun) n = run.next;
        AString candidate;
        for (;; ++n) {
            candidate = base + AString::Format(L"%ld", n);
            if (m_taken.insert(candidate.Lower()).second) break;
        }
        if (!inRun) run.from = number + 1;
        run.next = n + 1;
        return candidate;
    }

private:
    struct Run {
        long from = 0;  // every number in [from, next) is taken
        long next = 0;
    };
    std::unordered_set<AString> m_taken;
    std::unordered_map<AString, Run> m_runs;
};

// By lower-cased name, the first in list order.
std::unordered_map<AString, CCSPort*> PortsByName(const CCSCircuit& design)
{
    std::unordered_map<AString, CCSPort*> ports;
    if (const CCSPortMgr* manager = design.GetPortMgr())
        for (CCSPort* port : manager->GetPorts()) ports.emplace(port->GetName().Lower(), port);
    return ports;
}

std::unordered_map<AString, CDataBlock*> BlocksByName(const CCSCircuit& design)
{
    std::unordered_map<AString, CDataBlock*> blocks;
    for (CDataBlock* block : design.GetDataBlocks()) blocks.emplace(block->GetName().Lower(), block);
    return blocks;
}

template <class Map>
typename Map::mapped_type Lookup(const Map& map, const AString& name)
{
    const auto it = map.find(name.Lower());
    return it == map.end() ? nullptr : it->second;
}

// The block `made` with the content the original writes of itself under the item name of
// `made`, under `name`; null when the original holds no such content or it does not read.
std::unique_ptr<CDataBlock> CopyBlockContent(CDataBlock& original, std::unique_ptr<CDataBlock> made,
                                             const AString& name)
{
    io::CBlock written(AString(L"Copy"));
    if (!original.Write(written)) return nullptr;
    const io::CBlockPtr content = written.FindBlock(made->GetItemName());
    if (!content || !written.Found()) return nullptr;
    const io::ReadError read = made->ReadFromBlock(*content);
    if (read != io::kReadOK && read != 1) return nullptr;
    made->SetName(name);
    return made;
}

// Inserts the block with the command; the manager's list (or the command) owns it then.
bool InsertBlock(CCSCircuit& design, std::unique_ptr<CDataBlock> block, BrevixCommand* command)
{
    CCSDataBlockMgr* manager = design.GetDataBlockMgr();
    if (!block || !manager || !manager->InsertDataBlock(block.get(), command)) return false;
    block.release();
    return true;
}

bool IsPortComponent(const IComponent* component)
{
    return component && IsInterfacePortDefinition(component->GetDefinition());
}

// The paste into one receiving design: the names taken there and the lookups the paste
// needs, made once.
class PasteInto {
public:
    PasteInto(CCSCircuit& target, CCSCircuit& origin, CloneContext& context)
        : m_target(target), m_origin(origin), m_context(context), m_command(context.GetCommand()),
          m_ports(PortsByName(target)), m_originBlocks(BlocksByName(origin))
    {
        for (CDataBlock* block : target.GetDataBlocks()) {
            m_blockNames.Take(block->GetName());
            m_sourceNames.Take(block->GetName());
        }
        if (const CCSSourceMgr* sources = target.GetSourceMgr())
            for (CCSSource* source : sources->GetSources()) {
                m_sourceNames.Take(source->GetName());
                if (IComponent* component = source->GetComponent())
                    m_componentSources.emplace(component->GetInstanceName().Lower(), source);
            }
    }

    // The sources of the copied ports and components with their noise and modulation blocks.
    // A port's sources are those it names: a source read with its design knows no port of
    // its own until something attaches it.
    void PasteSources()
    {
        std::unordered_map<AString, CCSPort*> portOfSource;
        if (const CCSPortMgr* ports = m_origin.GetPortMgr())
            for (CCSPort* port : ports->GetPorts())
                for (int i = 1; i <= port->GetSourceCount(); ++i)
                    portOfSource.emplace(port->GetSourceName(i).Lower(), port);
        const std::vector<CCSSource*> sources = m_origin.GetSourceMgr()->GetSources();
        for (CCSSource* source : sources) {
            CCSPort* port = source->GetOwnerPort();
            if (!port || !CCSPort::IsLivePort(port))
                port = source->GetComponent() ? nullptr : Lookup(portOfSource, source->GetName());
            if (port && CCSPort::IsLivePort(port))
                PastePortSource(*source, *port);
            else if (source->GetComponent())
                PasteComponentSourceBlocks(*source);
        }
    }

    // The reference impedances of the copied ports: their N-port data, their field-solver
    // reference, or none.
    void PastePortReferences()
    {
        const std::unordered_map<AString, CCSPort*> originPorts = PortsByName(m_origin);
        std::vector<IComponent*> components;
        bool componentsListed = false;
        for (IComponent* original : m_context.GetOriginals()) {
            if (!IsPortComponent(original)) continue;
            CCSPort* copyPort = Lookup(m_ports, m_context.MapName(original->GetInstanceName()));
            CCSPort* originPort = Lookup(originPorts, original->GetInstanceName());
            if (!BRV_ASSERT_TEXT(kSource, originPort != nullptr, "origPort") || !copyPort) continue;
            const AString term = originPort->GetTerm();
            if (term.IsEmpty()) continue;
            if (CDataBlock* data = Lookup(m_originBlocks, term)) {
                const AString name = m_blockNames.MakeFree(term);
                m_sourceNames.Take(name);
                if (!InsertBlock(m_target,
                                 CopyBlockContent(*data, std::make_unique<CNportDataBlock>(&m_target, nullptr), name),
                                 m_command))
                    continue;
                copyPort->SetTerm(name, true, m_command);
                copyPort->ClearImpedance(m_command);
                copyPort->ClearAdmittance(m_command);
                continue;
            }
            if (!componentsListed) {
                components = PortRenormalization::GetCircuitComponents(&m_target.GetSchematic());
                componentsListed = true;
            }
            IComponent* nport = nullptr;
            AString pin;
            if (PortRenormalization::FindNportComponentByReference(term, components, nport, pin)) {
                const IComponentDef* def = nport->GetDefinition();
                const AString reference = (def ? def->GetDefName() : AString()) + AString(L";") +
                                          nport->GetInstanceName() + AString(L"(") + pin + AString(L")");
                copyPort->SetTerm(reference, false, m_command);
                copyPort->ClearImpedance(m_command);
                copyPort->ClearAdmittance(m_command);
            } else {
                copyPort->SetTerm(AString(), false, m_command);
            }
        }
    }

private:
    // A port source goes with its port: a source whose port was not copied stays behind
    // (its clone would have no port to belong to), and one that cannot be cloned is
    // reported and left out without ending the paste of the others.
    void PastePortSource(CCSSource& source, CCSPort& port)
    {
        CCSPort* target = Lookup(m_ports, m_context.MapName(port.GetName()));
        if (!target) return;
        CCSSource* clone = m_target.GetSourceMgr()->CloneSource(source);
        if (!BRV_ASSERT_TEXT(kSource, clone != nullptr, "pClone")) return;
        std::unique_ptr<CCSSource> owned(clone);
        clone->SetDesign(&m_target);
        clone->SetOwnerPort(target);
        const AString name = clone->GetName();
        const AString free = m_sourceNames.MakeFree(name);
        if (free != name) clone->SetName(free, m_command);
        const AString noise = CopyBlock<CNoiseSourceBlock>(source.GetNoiseBlockName());
        if (noise != source.GetNoiseBlockName()) clone->SetNoiseBlockName(noise, m_command);
        const AString modulation = CopyBlock<CModulationSource>(source.GetModulationName());
        if (modulation != source.GetModulationName()) clone->SetModulationName(modulation, m_command);
        m_target.GetSourceMgr()->AddSource(owned.release(), m_command, false);
    }

    // A component's source came with the copy of its component: it takes copies of the
    // blocks the original's source names. Nothing for a component that was not copied.
    void PasteComponentSourceBlocks(CCSSource& source)
    {
        const AString copy = m_context.MapName(source.GetComponent()->GetInstanceName());
        CCSSource* target = copy.IsEmpty() ? nullptr : Lookup(m_componentSources, copy);
        if (!target) return;
        const AString noise = CopyBlock<CNoiseSourceBlock>(source.GetNoiseBlockName());
        if (!noise.IsEmpty()) target->SetNoiseBlockName(noise, m_command);
        const AString modulation = CopyBlock<CModulationSource>(source.GetModulationName());
        if (!modulation.IsEmpty()) target->SetModulationName(modulation, m_command);
    }

    // A copy of the originating design's block of that name as a new block of the kind,
    // under a free name of the receiving design, inserted; answers that name. The name
    // given back unchanged when the origin has no such block (or the copy fails).
    template <class Block>
    AString CopyBlock(const AString& name)
    {
        if (name.IsEmpty()) return name;
        CDataBlock* original = Lookup(m_originBlocks, name);
        if (!original) return name;
        const AString free = m_blockNames.MakeFree(name);
        m_sourceNames.Take(free);
        if (!InsertBlock(m_target, CopyBlockContent(*original, std::make_unique<Block>(&m_target), free), m_command))
            return name;
        return free;
    }

    CCSCircuit& m_target;
    CCSCircuit& m_origin;
    CloneContext& m_context;
    BrevixCommand* m_command;
    std::unordered_map<AString, CCSPort*> m_ports;
    std::unordered_map<AString, CDataBlock*> m_originBlocks;
    std::unordered_map<AString, CCSSource*> m_componentSources;
    FreeNames m_blockNames;
    FreeNames m_sourceNames;
};

}  // namespace

void CCSCircuit::CloneElementsFromDesign(CloneContext* context)
{
    CCSCircuit* origin = context ? CircuitOf(context->GetPrimaryDesignInstance()) : nullptr;
    if (!origin || !context->GetCommand() || !m_sourceMgr || !origin->GetSourceMgr()) return;
    PasteInto paste(*this, *origin, *context);
    paste.PasteSources();
    paste.PastePortReferences();
}

void CCSCircuit::CloneElementsToDesign(CloneContext* context)
{
    CCSCircuit* target = context ? CircuitOf(context->GetSecondaryDesignInstance()) : nullptr;
    BrevixCommand* command = context ? context->GetCommand() : nullptr;
    if (!target || target == this || !command || !m_sourceMgr || !target->GetSourceMgr()) return;
    const std::unordered_map<AString, CCSPort*> ports = PortsByName(*target);
    std::unordered_set<AString> targetBlocks;
    // The clones keep their names; only a name the receiving design has taken already is
    // made free, so that its sources stay told apart.
    FreeNames sourceNames;
    for (CDataBlock* block : target->GetDataBlocks()) {
        targetBlocks.insert(block->GetName().Lower());
        sourceNames.Take(block->GetName());
    }
    for (CCSSource* source : target->GetSourceMgr()->GetSources()) sourceNames.Take(source->GetName());
    // A block goes over once, and never over a block of that name the receiving design has.
    auto copyOver = [&](const AString& name, std::unique_ptr<CDataBlock> made) {
        CDataBlock* original = name.IsEmpty() ? nullptr : FindDataBlockByName(name);
        if (!original || !sourceNames.IsFree(name) || !targetBlocks.insert(name.Lower()).second) return;
        sourceNames.Take(name);
        InsertBlock(*target, CopyBlockContent(*original, std::move(made), name), command);
    };
    for (IComponent* copy : context->GetCopies()) {
        if (!IsPortComponent(copy)) continue;
        CCSPort* port = Lookup(ports, copy->GetInstanceName());
        if (!BRV_ASSERT_TEXT(kSource, port != nullptr, "pPort")) continue;
        for (int i = 1; i <= port->GetSourceCount(); ++i) {
            const AString name = port->GetSourceName(i);
            if (name.IsEmpty()) continue;
            const auto found = m_sourceMgr->FindSource(name);
            if (!BRV_ASSERT_TEXT(kSource, found != m_sourceMgr->GetSources().end(), "pSource")) continue;
            CCSSource* clone = m_sourceMgr->CloneSource(**found);
            if (!BRV_ASSERT_TEXT(kSource, clone != nullptr, "pClone")) continue;
            std::unique_ptr<CCSSource> owned(clone);
            clone->SetDesign(target);
            clone->SetOwnerPort(port);
            const AString free = sourceNames.MakeFree(clone->GetName());
            if (free != clone->GetName()) clone->SetName(free, command);
            target->GetSourceMgr()->AddSource(owned.release(), command, false);
        }
        copyOver(port->GetTerm(), std::make_unique<CNportDataBlock>(target, nullptr));
    }
    const std::vector<CCSSource*> sources = target->GetSourceMgr()->GetSources();
    for (CCSSource* source : sources) {
        copyOver(source->GetNoiseBlockName(), std::make_unique<CNoiseSourceBlock>(target));
        copyOver(source->GetModulationName(), std::make_unique<CModulationSource>(target));
    }
}
