// A design kept in step after the host's commands (rename checked and passed on, derived
// data, changed project variables), and the paste of ports with their sources, noise and
// N-port blocks within a design and between designs.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <memory>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/ScriptChangeCommand.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/host/design/DesignSync.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/DesignDerivedDataManager.h"

namespace {

class DesignSyncTest : public SetupsDesktopTest {
protected:
    COrvelSimDesign* MakeDesign(const wchar_t* name)
    {
        auto* design = new COrvelSimDesign(GetProductFactory(), &project, name, false);
        project.AddDesign(design);
        EXPECT_NE(design->CreateDesignInstance(nullptr, nullptr, 0, 0), nullptr);
        return design;
    }
    static COrvelSimDesignInstance* Instance(COrvelSimDesign* design)
    {
        return dynamic_cast<COrvelSimDesignInstance*>(design->GetDesignInstances().front().get());
    }
    static bool Run(COrvelSimDesign* design, std::function<bool(BrevixCommand*)> change)
    {
        return design->ExecCommand(new CScriptChangeCommand(design, AString(L"Port"), AString(L"Edit"), std::move(change)));
    }
    // A port placed on the schematic, with a port source of the name (none when empty)
    // whose noise block is `noise` (none when empty; the block is made when the design
    // has none of that name).
    CCSPort* PlacePort(COrvelSimDesign* design, const wchar_t* id, const wchar_t* source = L"",
                       const wchar_t* noise = L"")
    {
        CCSPort* port = nullptr;
        EXPECT_TRUE(Run(design, [&](BrevixCommand* cmd) {
            const IComponentDef* def = GetSystemSymbolLibrary().FindDefinition(AString(L"defaultinterfaceport"));
            if (!design->GetSchematic().InsertComponent(AString(id), def, cmd)) return false;
            port = *design->GetPortMgr()->FindPortByName(AString(id));
            if (*source == 0) return true;
            CCSSource* s = design->GetSourceMgr()->AddPortSource(AString(L"vsdc"), cmd, false);
            if (!s) return false;
            s->SetName(AString(source), cmd);
            s->SetOwnerPort(port);
            port->SetSourceName(port->GetSourceCount() + 1, AString(source), cmd);
            if (*noise == 0) return true;
            s->SetNoiseBlockName(AString(noise), cmd);
            if (design->FindDataBlockByName(AString(noise))) return true;
            auto* block = new CNoiseSourceBlock(design);
            block->SetName(AString(noise));
            return design->GetDataBlockMgr()->InsertDataBlock(block, cmd);
        }));
        return port;
    }
    static CCSSource* Source(COrvelSimDesign* design, const wchar_t* name)
    {
        const auto it = design->GetSourceMgr()->FindSource(AString(name));
        return it == design->GetSourceMgr()->GetSources().end() ? nullptr : *it;
    }
    static CCSPort* Port(COrvelSimDesign* design, const wchar_t* name)
    {
        const auto it = design->GetPortMgr()->FindPortByName(AString(name));
        return it == design->GetPortMgr()->GetPorts().end() ? nullptr : *it;
    }
    static std::vector<AString> BlockNames(const COrvelSimDesign* design)
    {
        std::vector<AString> names;
        for (CDataBlock* block : design->GetDataBlocks()) names.push_back(block->GetName());
        return names;
    }
    static std::vector<AString> SourceNames(const COrvelSimDesign* design)
    {
        std::vector<AString> names;
        for (CCSSource* source : design->GetSourceMgr()->GetSources()) names.push_back(source->GetName());
        return names;
    }
    size_t Errors(int id)
    {
        size_t n = 0;
        for (const DesktopMessage& m : Messages().GetMessages()) n += m.GetMessage().GetIndex() == id ? 1 : 0;
        return n;
    }

    CProject project{L"P"};
};

TEST_F(DesignSyncTest, RenameIsCheckedThenPassedOn)
{
    COrvelSimDesign* amp = MakeDesign(L"Amp");
    CCSPort* port = PlacePort(amp, L"P1");
    ASSERT_TRUE(Run(amp, [&](BrevixCommand* cmd) {
        port->SetTerm(AString(L"Box;N1(1)"), false, cmd);
        return true;
    }));
    ASSERT_EQ(port->GetTerm(), AString(L"\"Box;N1(1):Amp\""));

    // A name with "+" or "-" is refused: told, not passed on, the old name kept.
    for (const wchar_t* bad : {L"Amp+1", L"Amp-1"}) {
        const size_t undo = amp->GetCommandProcessor().GetUndoCount();
        EXPECT_FALSE(RenameDesign(*amp, AString(bad))) << AString(bad).UTF8();
        EXPECT_EQ(amp->GetName(), AString(L"Amp"));
        EXPECT_EQ(port->GetTerm(), AString(L"\"Box;N1(1):Amp\""));
        EXPECT_EQ(amp->GetCommandProcessor().GetUndoCount(), undo);
    }
    EXPECT_EQ(Errors(24637), 2u);
    // Each refusal also calls the design's message handler with 48.
    const std::vector<DesignMessageHandler::Flush>& flushes = amp->GetIMessageHandler()->GetFlushes();
    ASSERT_EQ(flushes.size(), 2u);
    EXPECT_EQ(flushes[0].code, 48);
    EXPECT_TRUE(flushes[0].flag);
    EXPECT_EQ(flushes[0].context.GetProject(), &project);

    // A valid name: the reference impedance names the design anew, with no undo step of its own.
    const size_t undo = amp->GetCommandProcessor().GetUndoCount();
    EXPECT_TRUE(RenameDesign(*amp, AString(L"Amp2")));
    EXPECT_EQ(amp->GetName(), AString(L"Amp2"));
    EXPECT_EQ(port->GetTerm(), AString(L"\"Box;N1(1):Amp2\""));
    EXPECT_EQ(port->GetRefImpedanceText(), AString(L"Box;N1(1)"));
    EXPECT_EQ(amp->GetCommandProcessor().GetUndoCount(), undo + 1);
    EXPECT_EQ(Errors(24637), 2u);
}

TEST_F(DesignSyncTest, EnclosingDesignsAndWhatFollowsACommand)
{
    COrvelSimDesign* top = MakeDesign(L"Top");
    COrvelSimDesign* mid = MakeDesign(L"Mid");
    COrvelSimDesign* leaf = MakeDesign(L"Leaf");
    Instance(top)->InsertSubDesignInstance(Instance(mid));
    Instance(mid)->InsertSubDesignInstance(Instance(leaf));
    std::set<CCSCircuit*> enclosing;
    EXPECT_TRUE(leaf->GatherEnclosingCircuits(enclosing));
    EXPECT_EQ(enclosing, (std::set<CCSCircuit*>{top, mid}));
    enclosing.clear();
    EXPECT_FALSE(top->GatherEnclosingCircuits(enclosing));

    // Edits update the derived data; the analysis commands do not.
    DesignDerivedDataManager* derived = top->GetDerivedDataManager();
    AnalyzeAllDesignCmd all(&project);
    AnalyzeSingleSetupsCmd single(&project);
    InitialReadCommand edit(&project);
    EXPECT_TRUE(top->Synchronize(&all));
    EXPECT_TRUE(top->Synchronize(&single));
    EXPECT_EQ(derived->GetEditUpdateCount(), 0);
    EXPECT_TRUE(top->Synchronize(&edit));
    EXPECT_EQ(derived->GetEditUpdateCount(), 1);
    EXPECT_EQ(top->GetSynchronizeCount(), 3);

    // Changed project variables: every instance is told, then the design synchronises.
    top->OnProjectVariablesChanged(&edit);
    EXPECT_EQ(Instance(top)->GetProjectVariableChangeCount(), 1);
    EXPECT_EQ(top->GetSynchronizeCount(), 4);
    Instance(mid)->RemoveSubDesignInstance(Instance(leaf));
    Instance(top)->RemoveSubDesignInstance(Instance(mid));
}

TEST_F(DesignSyncTest, LayoutsAndThe3DEditorFollowUnlessTheProjectIsOnHold)
{
    COrvelSimDesign* amp = MakeDesign(L"Amp");
    InitialReadCommand edit(&project);
    // No layout made and no 3-D editor yet: nothing to bring in step.
    EXPECT_TRUE(amp->Synchronize(&edit));
    EXPECT_EQ(Instance(amp)->FindLayout(), nullptr);
    EXPECT_EQ(amp->FindEditor3D(), nullptr);

    CLayout& layout = Instance(amp)->GetLayout();
    I3DLayoutEditor* editor = amp->GetEditor3D();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(amp->GetEditor3D(), editor);
    auto* made = amp->InitializeAdditionalEditor(AString(L"layout3d"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(amp->InitializeAdditionalEditor(AString(L"other")), nullptr);

    struct Step {
        bool onHold;
        int layoutSyncs;
        int refreshes;
    };
    const Step steps[] = {{false, 1, 1}, {true, 1, 1}, {false, 2, 2}};
    for (const Step& step : steps) {
        project.SetOnHold(step.onHold);
        EXPECT_TRUE(amp->Synchronize(&edit));
        EXPECT_EQ(layout.GetSynchronizeCount(), step.layoutSyncs);
        EXPECT_EQ(made->GetRefreshCount(), step.refreshes);
    }
    project.SetOnHold(false);
}

TEST_F(DesignSyncTest, PasteWithinADesignTakesFreeNames)
{
    COrvelSimDesign* amp = MakeDesign(L"Amp");
    PlacePort(amp, L"P1", L"V1", L"noise1");
    CCSPort* data = PlacePort(amp, L"P3");
    auto* nport = new CNportDataBlock(amp, nullptr);
    auto object = std::make_shared<CNportDataObject>();
    object->SetName(AString(L"data"));
    object->SetFileName(AString(L"amp.s2p"));
    object->SetNumberOfPorts(2);
    nport->SetDataObject(object);
    nport->SetName(AString(L"data"));
    ASSERT_TRUE(Run(amp, [&](BrevixCommand* cmd) {
        data->SetTerm(AString(L"data"), true, cmd);
        return amp->GetDataBlockMgr()->InsertDataBlock(nport, cmd);
    }));
    const size_t undo = amp->GetCommandProcessor().GetUndoCount();

    AString error;
    ASSERT_TRUE(PasteComponents(*amp, *amp, {AString(L"P1"), AString(L"P3")}, false, error)) << error.UTF8();
    // P1 is copied as P2 with V1 as V2 using a copy of noise1; P3 as P4 with a copy of data.
    CCSSource* v2 = Source(amp, L"V2");
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->GetNoiseBlockName(), AString(L"noise2"));
    EXPECT_EQ(v2->GetOwnerPort(), Port(amp, L"P2"));
    EXPECT_EQ(v2->GetDesign(), amp);
    EXPECT_EQ(Port(amp, L"P2")->GetSourceName(1), AString(L"V2"));
    EXPECT_EQ(Source(amp, L"V1")->GetNoiseBlockName(), AString(L"noise1"));
    ASSERT_NE(Port(amp, L"P4"), nullptr);
    EXPECT_EQ(Port(amp, L"P4")->GetTerm(), AString(L"data1"));
    EXPECT_EQ(Port(amp, L"P3")->GetTerm(), AString(L"data"));
    // Each copy stands with the blocks of its kind, as the reopened design lists them.
    EXPECT_EQ(BlockNames(amp), (std::vector<AString>{L"noise1", L"noise2", L"data", L"data1"}));
    auto* copied = dynamic_cast<CNportDataBlock*>(amp->FindDataBlockByName(AString(L"data1")));
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetDataObject(), nullptr);
    EXPECT_EQ(copied->GetDataObject()->GetFileName(), AString(L"amp.s2p"));
    EXPECT_EQ(copied->GetComponent(), nullptr);
    EXPECT_EQ(amp->GetCommandProcessor().GetUndoCount(), undo + 1);

    // One undo takes the whole paste back; redo brings it again.
    ASSERT_TRUE(amp->Undo());
    EXPECT_EQ(SourceNames(amp), (std::vector<AString>{L"V1"}));
    EXPECT_EQ(BlockNames(amp), (std::vector<AString>{L"noise1", L"data"}));
    EXPECT_EQ(Port(amp, L"P2"), nullptr);
    ASSERT_TRUE(amp->Redo());
    EXPECT_EQ(SourceNames(amp), (std::vector<AString>{L"V1", L"V2"}));
    EXPECT_EQ(Port(amp, L"P2")->GetSourceName(1), AString(L"V2"));

    // A second paste counts on from the names taken.
    ASSERT_TRUE(PasteComponents(*amp, *amp, {AString(L"P1")}, false, error)) << error.UTF8();
    EXPECT_EQ(SourceNames(amp), (std::vector<AString>{L"V1", L"V2", L"V3"}));
    EXPECT_EQ(Source(amp, L"V3")->GetNoiseBlockName(), AString(L"noise3"));
}

TEST_F(DesignSyncTest, PasteBetweenDesigns)
{
    COrvelSimDesign* from = MakeDesign(L"From");
    COrvelSimDesign* to = MakeDesign(L"To");
    PlacePort(from, L"P1", L"V1", L"noise1");
    PlacePort(from, L"P5", L"V5", L"noise5");

    // Kept names: the sources and blocks keep theirs; what was not copied stays behind.
    AString error;
    ASSERT_TRUE(PasteComponents(*from, *to, {AString(L"P1")}, true, error)) << error.UTF8();
    EXPECT_EQ(SourceNames(to), (std::vector<AString>{L"V1"}));
    EXPECT_EQ(BlockNames(to), (std::vector<AString>{L"noise1"}));
    EXPECT_EQ(Source(to, L"V1")->GetOwnerPort(), Port(to, L"P1"));
    EXPECT_EQ(Source(to, L"V1")->GetDesign(), to);
    EXPECT_FALSE(PasteComponents(*from, *to, {AString(L"P1")}, true, error));

    // Free names in the receiving design: its P1, V1 and noise1 are taken.
    ASSERT_TRUE(PasteComponents(*from, *to, {AString(L"P1"), AString(L"P5")}, false, error)) << error.UTF8();
    EXPECT_EQ(SourceNames(to), (std::vector<AString>{L"V1", L"V2", L"V5"}));
    EXPECT_EQ(BlockNames(to), (std::vector<AString>{L"noise1", L"noise2", L"noise5"}));
    EXPECT_EQ(Source(to, L"V2")->GetNoiseBlockName(), AString(L"noise2"));
    EXPECT_EQ(Source(to, L"V5")->GetOwnerPort(), Port(to, L"P6"));
    EXPECT_EQ(SourceNames(from), (std::vector<AString>{L"V1", L"V5"}));
    ASSERT_TRUE(to->Undo());
    ASSERT_TRUE(to->Undo());
    EXPECT_TRUE(SourceNames(to).empty());
    EXPECT_TRUE(BlockNames(to).empty());
}

// Pastes, undos and redos in turn, a new paste dropping what could be redone: the lists hold
// what each step leaves, and the clones and blocks undone, dropped or kept are each freed
// once (the sanitizer build tells a leak or a second free).
TEST_F(DesignSyncTest, PasteUndoRedoKeepOwnershipExact)
{
    COrvelSimDesign* amp = MakeDesign(L"Amp");
    COrvelSimDesign* two = MakeDesign(L"Two");
    PlacePort(amp, L"P1", L"V1", L"noise1");
    enum Op { kPaste, kPasteKeep, kUndo, kRedo };
    struct Step {
        Op op;
        COrvelSimDesign* to;
        std::vector<AString> sources;
        std::vector<AString> blocks;
    };
    const Step steps[] = {
        {kPaste, amp, {L"V1", L"V2"}, {L"noise1", L"noise2"}},
        {kUndo, amp, {L"V1"}, {L"noise1"}},
        {kPaste, amp, {L"V1", L"V2"}, {L"noise1", L"noise2"}},  // the undone paste is dropped
        {kPaste, amp, {L"V1", L"V2", L"V3"}, {L"noise1", L"noise2", L"noise3"}},
        {kUndo, amp, {L"V1", L"V2"}, {L"noise1", L"noise2"}},
        {kRedo, amp, {L"V1", L"V2", L"V3"}, {L"noise1", L"noise2", L"noise3"}},
        {kPasteKeep, two, {L"V1"}, {L"noise1"}},
        {kPaste, two, {L"V1", L"V2"}, {L"noise1", L"noise2"}},
        {kUndo, two, {L"V1"}, {L"noise1"}},
        {kUndo, two, {}, {}},
        {kRedo, two, {L"V1"}, {L"noise1"}},
        {kPaste, two, {L"V1", L"V2"}, {L"noise1", L"noise2"}},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        AString error;
        switch (step.op) {
        case kPaste:
        case kPasteKeep:
            ASSERT_TRUE(PasteComponents(*amp, *step.to, {AString(L"P1")}, step.op == kPasteKeep, error))
                << error.UTF8();
            break;
        case kUndo:
            ASSERT_TRUE(step.to->Undo());
            break;
        case kRedo:
            ASSERT_TRUE(step.to->Redo());
            break;
        }
        EXPECT_EQ(SourceNames(step.to), step.sources);
        EXPECT_EQ(BlockNames(step.to), step.blocks);
        for (CCSSource* source : step.to->GetSourceMgr()->GetSources()) EXPECT_EQ(source->GetDesign(), step.to);
    }
    // The designs go with the project, histories and all.
}

TEST_F(DesignSyncTest, ASourceThatCannotBeClonedEndsNothingElse)
{
    COrvelSimDesign* amp = MakeDesign(L"Amp");
    CCSPort* p1 = PlacePort(amp, L"P1");
    PlacePort(amp, L"P2", L"V2", L"noise2");
    // A source of another kind than the product's: the product's manager clones none.
    ASSERT_TRUE(Run(amp, [&](BrevixCommand* cmd) {
        auto* plain = new CCSSource(AString(L"vsdc"), amp);
        plain->SetName(AString(L"X1"), nullptr);
        plain->SetOwnerPort(p1);
        p1->SetSourceName(1, AString(L"X1"), cmd);
        return amp->GetSourceMgr()->AddSource(plain, cmd, false);
    }));
    brv::ScopedAssertCapture asserts;
    AString error;
    ASSERT_TRUE(PasteComponents(*amp, *amp, {AString(L"P1"), AString(L"P2")}, false, error)) << error.UTF8();
    EXPECT_EQ(asserts.Count("pClone", "CSCircuit"), 1u);
    EXPECT_EQ(SourceNames(amp), (std::vector<AString>{L"V2", L"X1", L"V3"}));
    EXPECT_EQ(Source(amp, L"V3")->GetNoiseBlockName(), AString(L"noise3"));
}

}  // namespace
