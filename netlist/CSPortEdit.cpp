// The edit of a port as a whole: the data blocks and sources that come with it, the commit
// that applies every pending change under one command, and the script arguments that
// describe a pending edit and play it back onto an edit copy.
#include "netlist/CSPort.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/EditScriptArgs.h"
#include "netlist/NportDataBlock.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/Factory.h"

#include <algorithm>

namespace {

// Changes to a port's properties, template, data blocks and sources are queued on an edit copy and
// reach the design together when CommitEdit runs under a command. The two Apply...Edit methods
// serve both phases: without a command they append to the pending lists, and with one they change
// the design's managers. GetScriptArguments turns the pending state into an argument tree, and
// ApplyScriptArguments walks such a tree to fill the same pending state on another edit copy.
// Playback therefore changes nothing in the design until that copy is committed. Properties must
// be played before data blocks, because a new block's type is found through the pending
// properties.
const char* const kSource = "CCSPort";

// The design an argument tree is played for: the instance's, else the port's own.
CCSCircuit* DesignOf(IDesignInstance* instance, CCSCircuit* fallback)
{
    // A null instance passes through both casts as null, so callers need no check of their own and
    // get the fallback.
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    auto* design = base ? dynamic_cast<CCSCircuit*>(base->GetDesignBase()) : nullptr;
    return design ? design : fallback;
}

// The template property name of the design's product dialect.
AString ProductTemplatePropertyName(CCSCircuit* design)
{
    // The dialect object is created just to be asked for its name and is destroyed on return.
    // Without a design, a circuit factory or a dialect, the COrvelSimPort name is used.
    std::unique_ptr<IProductNetlist> dialect;
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    if (auto* circuitFactory = factory ? dynamic_cast<ICircuitDesignFactory*>(factory) : nullptr)
        dialect.reset(circuitFactory->CreateProductNetlist(nullptr, nullptr));
    if (!dialect) return COrvelSimPort::GetTemplatePropertyName();
    return dialect->GetTemplatePropertyName(dialect->GetProductName());
}

// Compares addresses and never dereferences the source, so the pointer may be one that has since
// been deleted.
bool IsListed(const std::vector<CCSSource*>& sources, const CCSSource* source)
{
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

}  // namespace

// Data blocks and sources of an edit ---------------------------------------------------

void CCSPort::ApplyDataBlockEdit(CDataBlock* current, std::unique_ptr<CDataBlock> replacement, BrevixCommand* command)
{
    // The pair of pointers selects the operation: both means overwrite, current alone means
    // remove, replacement alone means insert. Neither is no edit and is not queued, so it cannot
    // make a later commit report a change.
    if (!current && !replacement) return;
    if (!command) {
        // The queue owns the replacement but merely refers to current, which stays in the design
        // and may be gone by commit time. That is why the commit path looks it up again.
        m_pendingBlocks.push_back(PendingBlock{current, std::move(replacement)});
        return;
    }
    CCSDataBlockMgr* mgr = m_design ? m_design->GetDataBlockMgr() : nullptr;
    if (current) {
        // A block that left the design since the edit began is not touched.
        if (!mgr || !mgr->Contains(current)) return;
        if (replacement) {
            // The undo record has to be taken before Assign overwrites the block. The block keeps
            // its address, so pointers to it elsewhere stay valid, and the replacement is
            // destroyed on return.
            command->AddObjectToUndo(current);
            current->Assign(replacement.get());
        } else {
            // The removal that a deleted block of an edit asks for, undoable as the others.
            mgr->RemoveDataBlockUndoable(current, command);
        }
    } else if (mgr && mgr->InsertDataBlock(replacement.get(), command)) {
        // Ownership is given up after a successful insert. If the manager refuses the block, the
        // unique_ptr still holds it and deletes it.
        replacement.release();  // the manager's now
    }
}

// Same two phases and same pointer pairs as ApplyDataBlockEdit, except that an edited source
// carries its own pending changes, which are committed here under the port's command.
void CCSPort::ApplySourceEdit(CCSSource* current, std::unique_ptr<CCSSource> edited, BrevixCommand* command)
{
    if (!current && !edited) return;
    if (!command) {
        m_pendingSources.push_back(PendingSource{current, std::move(edited)});
        return;
    }
    CCSSourceMgr* mgr = m_design ? m_design->GetSourceMgr() : nullptr;
    if (!mgr) return;
    // A source that left the design since the edit began is not touched.
    if (current && !IsListed(mgr->GetSources(), current)) return;
    // The owner is set before the source commits, so its commit already runs against the port that
    // stays in the design. With both pointers given, this commit is the whole step: neither branch
    // below runs, and the edited copy is destroyed on return.
    if (edited) {
        // A new source belongs to the committed port, not to this copy.
        if (!current) edited->SetOwnerPort(GetCommittedPort());
        edited->CommitEdit(command, false);
    }
    if (current && !edited)
        mgr->RemoveSource(current->GetName(), command);
    else if (!current)
        mgr->AddSource(edited.release(), command, false);
}

// Finds the design's port by name, ignoring case, since an edit copy holds no pointer to it here.
// When the design lists no port of that name, the object itself is the answer, so the result is
// never null.
CCSPort* CCSPort::GetCommittedPort()
{
    CCSPortMgr* ports = m_design ? m_design->GetPortMgr() : nullptr;
    if (!ports) return this;
    const auto it = ports->FindPortByName(GetName());
    return it == ports->GetPorts().end() ? this : *it;
}

// Applies the queues in a fixed order: properties, template, data blocks, sources, then symbol and
// tuner link. Returns true if there was something to apply. A queued block or source counts even
// when its target has left the design and is skipped.
bool CCSPort::CommitEdit(BrevixCommand* command, bool keepEditing)
{
    if (!m_editing) return false;
    if (!BRV_ASSERT_TEXT(kSource, command, "cmd")) return false;
    bool result = false;
    // ChangeAllProps takes the whole list at once, so the property changes are handed to the
    // component in one call.
    if (m_component && !m_pending.empty()) {
        m_component->GetProps().ChangeAllProps(m_pending, command, 1);
        result = true;
    }
    m_pending.clear();
    // Name and text count as one change: a template with either half empty is not written, and
    // both halves are cleared afterwards.
    if (!m_pendingTemplateName.IsEmpty() && !m_pendingTemplateText.IsEmpty()) {
        SetNetlistTemplate(m_pendingTemplateName, m_pendingTemplateText, command);
        result = true;
    }
    m_pendingTemplateName.Empty();
    m_pendingTemplateText.Empty();
    // Taken out first: the lists are empty again whatever the steps below do.
    std::vector<PendingBlock> blocks = std::move(m_pendingBlocks);
    // Moving also passes ownership of the queued replacements and edited sources to these locals,
    // so whatever the Apply calls do not take over is freed when the method returns.
    std::vector<PendingSource> sources = std::move(m_pendingSources);
    m_pendingBlocks.clear();
    m_pendingSources.clear();
    for (PendingBlock& b : blocks) {
        ApplyDataBlockEdit(b.current, std::move(b.replacement), command);
        result = true;
    }
    for (PendingSource& s : sources) {
        ApplySourceEdit(s.current, std::move(s.edited), command);
        result = true;
    }
    // The symbol follows what the edit changed; an edit of nothing leaves it as stored (a
    // port read without one keeps none).
    if (result) UpdateSymbol(command);
    // The committed port follows a tuner the edit named.
    if (!blocks.empty()) GetCommittedPort()->LinkTuner();
    // Keeping the edit open starts a fresh one on top of the values just committed. Otherwise the
    // edit copy is dropped, and a further CommitEdit returns false until editing starts again.
    if (keepEditing) {
        StartEditing();
    } else {
        m_editing = false;
        m_editCopy.Clear();
    }
    return result;
}

// Drops the queued changes but leaves the port in editing mode, so the same copy can take new
// changes. A commit straight afterwards finds its queues as StartEditing leaves them.
// COrvelSimPortMgr::EditPort relies on this when its dialog is closed with OK but left as it
// opened.
void CCSPort::DiscardEdit()
{
    if (!m_editing) return;
    m_pending.clear();
    m_pendingTemplateName.Empty();
    m_pendingTemplateText.Empty();
    m_pendingBlocks.clear();
    m_pendingSources.clear();
    StartEditing();
}

// Script arguments ------------------------------------------------------------------------

std::vector<AString> CCSPort::GetDisabledSourceNames(const AString& templateText)
{
    // The disabled names stand at the head of the template's exclusion list, before the fixed
    // entry Name. "^(I1,V2,Name,pnum)" is cut to "I1,V2,Name,pnum" and gives I1 and V2, while the
    // generic port template, starting "^(Name,pnum", gives none. A text without the marker gives
    // an empty result.
    std::vector<AString> names;
    const AString marker(L"^(");
    const int at = templateText.Find(marker);
    if (at < 0) return names;
    AString list = templateText.Mid(at + marker.GetLength());
    const int close = list.Find(AString(L")"));
    if (close >= 0) list = list.Left(close);
    std::vector<AString> pieces;
    list.TokenizeString(AString(L","), pieces);
    for (const AString& piece : pieces) {
        if (piece.EqualsNoCase(AString(L"Name"))) break;
        names.push_back(piece);
    }
    return names;
}

bool CCSPort::IsTemplatePropertyName(const AString& name)
{
    // Filters the property name that a script supplies, so that playback cannot queue template
    // text under an unrelated property. The two literals are the names ApplyDisabledSources
    // chooses between.
    return name.EqualsNoCase(COrvelSimPort::GetTemplatePropertyName()) || name.EqualsNoCase(AString(L"CircuitNetlist")) ||
           name.EqualsNoCase(AString(L"SystemNetlist"));
}

// Appends one unnamed block to out and leaves the pending state untouched, so it must run before
// CommitEdit empties the queues. The Properties part is written even when no property changed; the
// others appear when they have content.
void CCSPort::GetScriptArguments(std::vector<ScriptArgInfo>& out, BrevixCommand* command)
{
    std::vector<ScriptArgInfo> parts;
    parts.push_back(editargs::PropertiesArgument(m_pending, kFlagChanged));
    ScriptArgInfo blocks;
    if (editargs::DataBlocksArgument(m_pendingBlocks, command, blocks)) parts.push_back(std::move(blocks));
    if (!m_pendingSources.empty()) {
        std::vector<ScriptArgInfo> added, changed, deleted;
        for (const PendingSource& s : m_pendingSources) {
            std::vector<ScriptArgInfo> args;
            if (s.edited) s.edited->GetScriptArguments(args, command);
            if (!s.current) {
                if (!args.empty()) added.push_back(args.front());
            } else if (s.edited) {
                // The name and its arguments go in as two consecutive entries, which
                // ApplyScriptSources reads back in steps of two. Skipping before the name is
                // pushed keeps the pairs aligned.
                if (args.empty()) continue;
                changed.emplace_back(AString(), s.current->GetName());
                changed.push_back(args.front());
            } else {
                deleted.emplace_back(AString(), s.current->GetName());
            }
        }
        std::vector<ScriptArgInfo> sources;
        if (!added.empty()) sources.push_back(ScriptArgInfo::MakeBlock(AString(L"NewSource"), added));
        if (!changed.empty()) sources.push_back(ScriptArgInfo::MakeBlock(AString(L"ChangedSource"), changed));
        if (!deleted.empty()) sources.emplace_back(AString(L"DeletedSource"), deleted);
        parts.push_back(ScriptArgInfo::MakeBlock(AString(L"Sources"), sources));
    }
    if (!m_pendingTemplateName.IsEmpty() && !m_pendingTemplateText.IsEmpty()) {
        if (m_pendingTemplateText.Contains(AString(L"^("))) {
            std::vector<ScriptArgInfo> names;
            for (const AString& name : GetDisabledSourceNames(m_pendingTemplateText)) names.emplace_back(AString(), name);
            if (!names.empty()) {
                // The names are wrapped in one inner list, and ApplyDisabledSources expects
                // exactly that: it reads the first element of the block and takes the names from
                // there.
                std::vector<ScriptArgInfo> list{ScriptArgInfo(AString(), names)};
                parts.push_back(ScriptArgInfo::MakeBlock(AString(L"DisabledSources"), list));
            }
        }
        // The full template is written as well as the disabled names. On playback this pair is
        // read last, so an accepted one replaces the template rebuilt from the names.
        std::vector<ScriptArgInfo> pair{ScriptArgInfo(AString(), m_pendingTemplateName),
                                        ScriptArgInfo(AString(), m_pendingTemplateText)};
        std::vector<ScriptArgInfo> list{ScriptArgInfo(AString(), pair)};
        parts.push_back(ScriptArgInfo::MakeBlock(AString(L"NetlistProperty"), list));
    }
    out.push_back(ScriptArgInfo::MakeBlock(AString(), parts));
}

bool CCSPort::ApplyScriptArguments(const ScriptArgInfo& arguments, IDesignInstance* instance)
{
    // Played onto a committed port the changes would stay unapplied: only an edit copy takes them.
    if (!BRV_ASSERT_TEXT(kSource, m_editing, "m_bEditing")) return true;
    CCSCircuit* design = DesignOf(instance, m_design);
    // Cleared first so that the return value speaks for this playback alone. A refused block or
    // source leaves its reason here, while the parts that were accepted stay queued.
    m_valueError.Empty();
    // Has to come first: MakeReferencedBlock, called while the data blocks are read, searches the
    // property changes queued by this step.
    if (const ScriptArgInfo* properties = editargs::Element(arguments, L"Properties")) ApplyScriptProperties(*properties);
    if (const ScriptArgInfo* blocks = editargs::Element(arguments, L"DataBlocks")) {
        editargs::DataBlockReader reader;
        reader.make = [this](const AString& name) { return MakeReferencedBlock(name); };
        reader.record = [this](CDataBlock* current, std::unique_ptr<CDataBlock> replacement) {
            // A block whose values its field table refuses (a tuner's) is not taken.
            if (replacement)
                if (const AString why = replacement->GetValueError(); !why.IsEmpty()) {
                    // The first refusal's text is kept when several blocks fail. The refused block
                    // is never queued and is destroyed with its pointer.
                    if (m_valueError.IsEmpty()) m_valueError = why;
                    return;
                }
            ApplyDataBlockEdit(current, std::move(replacement), nullptr);
        };
        editargs::ReadDataBlocksArgument(*blocks, design ? design->GetDataBlockMgr() : nullptr, reader);
    }
    if (const ScriptArgInfo* sources = editargs::Element(arguments, L"Sources"))
        ApplyScriptSources(*sources, design, instance);
    if (const ScriptArgInfo* disabled = editargs::Element(arguments, L"DisabledSources"))
        ApplyDisabledSources(*disabled, design);
    if (const ScriptArgInfo* netlist = editargs::Element(arguments, L"NetlistProperty")) {
        const auto& list = netlist->GetList();
        AString name, text;
        // Accepts just the shape GetScriptArguments writes: a list whose first element is itself a
        // list of two values, name then text. Anything else leaves the pending template as it was.
        if (!list.empty() && list.front().GetKind() == ScriptArgInfo::kList && list.front().GetList().size() == 2 &&
            list.front().GetList()[0].GetValue(name) && list.front().GetList()[1].GetValue(text) &&
            IsTemplatePropertyName(name)) {
            m_pendingTemplateName = name;
            m_pendingTemplateText = text;
        }
    }
    return m_valueError.IsEmpty();
}

void CCSPort::ApplyScriptProperties(const ScriptArgInfo& properties)
{
    // New and changed properties carry their name as the element's own name and the text under
    // Value. Deleted ones differ: there the name is the element's value.
    auto valueOf = [](const ScriptArgInfo& e, AString& text) {
        const ScriptArgInfo* value = editargs::Element(e, L"Value");
        return !e.GetName().IsEmpty() && value && editargs::FirstValue(*value, text);
    };
    AString text;
    if (const ScriptArgInfo* added = editargs::Element(properties, L"NewProps"))
        for (const ScriptArgInfo& e : added->GetList())
            if (valueOf(e, text)) AddTextProperty(e.GetName(), text, nullptr);
    if (const ScriptArgInfo* changed = editargs::Element(properties, L"ChangedProps"))
        for (const ScriptArgInfo& e : changed->GetList())
            if (valueOf(e, text)) ChangeProperty(e.GetName(), text, nullptr);
    if (const ScriptArgInfo* deleted = editargs::Element(properties, L"DeletedProps"))
        for (const ScriptArgInfo& e : deleted->GetList()) {
            AString name;
            if (e.GetValue(name)) DeleteProperty(name, nullptr);
        }
}

// A script names a new block without its type, so the type comes from the pending property that
// refers to it. If "tuner" was set to "T1", asking for "t1" gives a CIPortLPT; had "term" held
// that text, it would be a CNportDataBlock. The first match wins, no match gives null, and the
// caller owns the result.
CDataBlock* CCSPort::MakeReferencedBlock(const AString& name) const
{
    if (!m_design) return nullptr;
    for (const PropChange& c : m_pending) {
        const bool tuner = c.name.EqualsNoCase(AString(L"tuner")), term = c.name.EqualsNoCase(AString(L"term"));
        if ((!tuner && !term) || !c.prop || !c.prop->GetText().EqualsNoCase(name)) continue;
        if (tuner) return new CIPortLPT(m_design, true);
        return new CNportDataBlock(m_design, nullptr, true);
    }
    return nullptr;
}

void CCSPort::ApplyScriptSources(const ScriptArgInfo& sources, CCSCircuit* design, IDesignInstance* instance)
{
    CCSSourceMgr* mgr = design ? design->GetSourceMgr() : nullptr;
    if (!mgr) return;
    if (const ScriptArgInfo* added = editargs::Element(sources, L"NewSource")) {
        const AString templateName = ProductTemplatePropertyName(design);
        for (const ScriptArgInfo& e : added->GetList()) {
            const ScriptArgInfo* props = editargs::Element(e, L"Properties");
            const ScriptArgInfo* newProps = props ? editargs::Element(*props, L"NewProps") : nullptr;
            // The kind of a new source is known only from its primitive property, so that is dug
            // out of the tree before the object can be created. An entry without it is skipped.
            const ScriptArgInfo* primitive = newProps ? editargs::Element(*newProps, L"primitive") : nullptr;
            const ScriptArgInfo* value = primitive ? editargs::Element(*primitive, L"Value") : nullptr;
            AString keyword;
            if (!value || !editargs::FirstValue(*value, keyword)) continue;
            std::unique_ptr<CCSSource> source(mgr->CreatePortSource(keyword));
            if (!source) continue;
            // A provisional owner while the source is being set up; ApplySourceEdit replaces it
            // with the committed port at commit.
            source->SetOwnerPort(this);
            AString text;
            // The template belonging to the primitive is stored under the product's property name
            // before the script's arguments are played, so they act on a source that already has
            // one.
            source->GetNetlistTemplate(keyword, text, nullptr);
            source->SetNetlistTemplate(templateName, text, nullptr);
            if (source->ApplyScriptArguments(e, instance))
                ApplySourceEdit(nullptr, std::move(source), nullptr);
            else
                m_valueError = source->GetValueError();
        }
    }
    if (const ScriptArgInfo* changed = editargs::Element(sources, L"ChangedSource")) {
        const auto& list = changed->GetList();
        // Entries come in pairs of name and arguments; the i + 1 bound ignores a last name that
        // has no partner.
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
            AString name;
            if (!list[i].GetValue(name)) continue;
            const auto it = mgr->FindSource(name);
            if (it == mgr->GetSources().end()) continue;
            // The arguments are played onto a clone, so the design's source keeps its values until
            // the commit, and a refused change just discards the clone.
            std::unique_ptr<CCSSource> copy((*it)->Clone());
            if (copy && copy->ApplyScriptArguments(list[i + 1], instance))
                ApplySourceEdit(*it, std::move(copy), nullptr);
            else if (copy)
                m_valueError = copy->GetValueError();
        }
    }
    if (const ScriptArgInfo* deleted = editargs::Element(sources, L"DeletedSource")) {
        for (const ScriptArgInfo& e : deleted->GetList()) {
            AString name;
            if (!e.GetValue(name)) continue;
            const auto it = mgr->FindSource(name);
            if (it != mgr->GetSources().end()) ApplySourceEdit(*it, nullptr, nullptr);
        }
    }
}

// Rebuilds the template from the generic one instead of editing the current text, so names
// disabled earlier but absent from the list are enabled again. This is the reverse of
// GetDisabledSourceNames.
void CCSPort::ApplyDisabledSources(const ScriptArgInfo& disabled, CCSCircuit* design)
{
    if (disabled.GetList().empty()) return;
    const ScriptArgInfo& names = disabled.GetList().front();
    AString text = CCSPortMgr::GetGenericPortTemplate();
    const AString marker(L"^(");
    const int at = text.Find(marker);
    if (at < 0) return;
    bool inserted = false;
    for (const ScriptArgInfo& e : names.GetList()) {
        AString name;
        if (!e.GetValue(name) || name.IsEmpty()) continue;
        // Each name goes in directly behind the marker, so the position in at stays valid but the
        // order is reversed: A then B turns "^(Name," into "^(A,Name," and then "^(B,A,Name,".
        text = text.Left(at + marker.GetLength()) + name + AString(L",") + text.Mid(at + marker.GetLength());
        inserted = true;
    }
    // With no usable name, or for a design of neither kind below, the pending template is left
    // untouched.
    if (!inserted || !design) return;
    AString property;
    if (design->IsCircuitNetlistDesign())
        property = AString(L"CircuitNetlist");
    else if (design->IsSystemNetlistDesign())
        property = AString(L"SystemNetlist");
    else
        return;
    m_pendingTemplateName = property;
    m_pendingTemplateText = text;
}
