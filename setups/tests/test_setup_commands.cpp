// The setup manager's commands: add, remove, rename and edit of setups, option sets and
// alter blocks with undo and redo, the host-side setups that follow, and new alter blocks.
#include <gtest/gtest.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/tests/DeletionCounted.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/solution/ImportDataCommands.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AlterDataBlock.h"
#include "setups/AlterDataBlockDlg.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSimSetupCmds.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"

#include <memory>

namespace {

// Runs the setup manager's commands on a live design and checks, after each step, the block list,
// the names and the simulation setups on the host side. A test usually adds blocks through the
// manager, which records every add as an undo step, then issues a command and walks the design's
// undo and redo lists. Steps therefore depend on order: an undo takes back whatever was recorded
// last, helper calls included. Questions and dialogs raised by the manager are answered in
// advance, either by answers queued on the desktop or by a driver object in scope.
class SetupCommandsTest : public SetupsDesktopTest {
protected:
    SetupCommandsTest() : design(nullptr, &project, L"D", true) {}

    COrvelSimSetupMgr& Setups() { return *design.GetSetupMgr(); }
    // A block of the type named `name`, added through the manager's add command.
    template <class T>
    T* Add(int type, const wchar_t* name)
    {
        // Name and owner design are set before the add, because the add command checks the name
        // and refuses one that is taken.
        CDataBlock* block = design.CreateDataBlock(type);
        block->SetName(name);
        block->SetOwnerDesign(&design);
        // A successful add is one undo step, so a test that undoes back to the start must count
        // its calls to this helper. The check is not fatal: after a refused add the helper still
        // goes on to the cast.
        EXPECT_TRUE(Setups().AddDataBlock(nullptr, block));
        // Gives null when the block made for `type` is not a T, so a wrong pairing shows up as a
        // null pointer in the caller.
        return dynamic_cast<T*>(block);
    }
    // Keeps list order, so comparing with an expected vector checks the position of the blocks as
    // well as their names.
    std::vector<AString> Names()
    {
        std::vector<AString> names;
        for (CDataBlock* b : Setups().GetDataBlocks()) names.push_back(b->GetName());
        return names;
    }
    // A data table imported into the design under `name`.
    void Import(const wchar_t* name)
    {
        io::CBlock block;
        // A fatal check in a helper leaves the helper and not the test, so a failed import shows
        // up again in the name checks that follow it.
        ASSERT_TRUE(io::ReadBlockText("{ 'T'\n ColumnNames('F', 'G')\n Row(1, 2)\n} 'T'\n", block).ok);
        DataTableFormat format;
        AString error;
        ASSERT_TRUE(format.Read(block, error)) << error.UTF8();
        ASSERT_TRUE(design.ExecCommand(new AddImportDataCmd(AString(name), false, format, &design)));
    }
    // Looks the setup up by number in the solution manager, so it can still be asked after the
    // block that owned the number has left the list.
    bool HostSetupExists(long id) { return design.GetSolutionMgr()->FindSimulationSetup(id) != nullptr; }

    // The design is constructed with the address of this project, so the project has to be
    // declared first. Members are built in declaration order and destroyed in reverse, which also
    // lets the project outlive the design.
    CProject project{L"P"};
    COrvelSimDesign design;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    // Makes `state` the current module state for the life of the fixture and restores the former
    // one at the end. It holds the address of `state` and so must stay below it.
    AFX_MAINTAIN_STATE2 current{&state};
};

TEST_F(SetupCommandsTest, RemoveUndoRedoRestoreListOrderAndHostSetupUnderItsId)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* opt = Add<COrvelSimSetup>(kAnalysisOptionsType, L"Opt");
    auto* s2 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S2");
    ASSERT_TRUE(s1 && opt && s2);
    // A copy of the list of pointers: comparing with it later proves that undo puts the same
    // object back in the same place, not an equal block at the end.
    const CCSDataBlockMgr::List before = Setups().GetDataBlocks();
    // Read before the removal, since the later checks need the number that the host setup had
    // while the block was in the list.
    const long id = s1->GetSimSetupID();
    ASSERT_TRUE(HostSetupExists(id));
    ASSERT_TRUE(HostSetupExists(s2->GetSimSetupID()));

    EXPECT_TRUE(Setups().RemoveDataBlock(nullptr, s1));
    EXPECT_EQ(Names(), (std::vector<AString>{L"Opt", L"S2"}));
    EXPECT_FALSE(HostSetupExists(id));
    // The removal must take along the host setup of the removed block and leave its neighbour's
    // alone.
    EXPECT_TRUE(HostSetupExists(s2->GetSimSetupID()));

    // The second round shows that a redo leaves the command able to undo again. Each round ends
    // with S1 removed, which is the state the undos below start from.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(design.Undo());
        EXPECT_EQ(Setups().GetDataBlocks(), before);
        EXPECT_EQ(s1->GetSimSetupID(), id);
        EXPECT_TRUE(HostSetupExists(id));
        ASSERT_TRUE(design.Redo());
        EXPECT_FALSE(Setups().Contains(s1));
        EXPECT_FALSE(HostSetupExists(id));
    }
    // The removed setup stays with the command; undoing the adds too leaves an empty list.
    EXPECT_TRUE(design.Undo());
    // Four steps are on the undo list at this point, three adds and the removal. The undo above
    // brought S1 back; this one and the next two take off S2, Opt and S1, in that order.
    EXPECT_TRUE(design.Undo());
    EXPECT_TRUE(design.Undo());
    EXPECT_TRUE(design.Undo());
    EXPECT_TRUE(Setups().GetDataBlocks().empty());
    // Redo starts with the oldest undone step, the add of S1, so S1 stands alone in the list.
    EXPECT_TRUE(design.Redo());
    EXPECT_EQ(Names(), (std::vector<AString>{L"S1"}));
}

TEST_F(SetupCommandsTest, UndoingAnAddTakesTheHostSetupAlongAndRedoBringsItBackUnderItsId)
{
    auto* s1 = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    ASSERT_NE(s1, nullptr);
    const long id = s1->GetSimSetupID();
    ASSERT_TRUE(HostSetupExists(id));
    // Each round ends with the add redone, so the block is in the list again when the loop is
    // left.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(design.Undo());
        EXPECT_TRUE(Setups().GetDataBlocks().empty());
        EXPECT_FALSE(HostSetupExists(id));
        ASSERT_TRUE(design.Redo());
        EXPECT_EQ(Names(), (std::vector<AString>{L"S1"}));
        EXPECT_EQ(s1->GetSimSetupID(), id);
        EXPECT_TRUE(HostSetupExists(id));
    }
    // An undone add that is never redone frees its host setup with the command.
    ASSERT_TRUE(design.Undo());
    // Recording a new command drops the undone add from the redo list. The check that follows uses
    // the saved number and leaves `s1` alone, as its command is gone.
    Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S2");
    // This also shows that the host setup of S2 did not take over the freed number.
    EXPECT_FALSE(HostSetupExists(id));
}

TEST_F(SetupCommandsTest, RenameAndEditOfOptionSetsWithUndoAndTakenNameFails)
{
    Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* opt = Add<COrvelSimSetup>(kAnalysisOptionsType, L"Opt");
    ASSERT_NE(opt, nullptr);

    Setups().RenameDataBlock(nullptr, opt, L"Fast");
    EXPECT_EQ(opt->GetName(), L"Fast");
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(opt->GetName(), L"Opt");
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(opt->GetName(), L"Fast");

    // Another block's name (in any case) fails the command and records nothing; the
    // block's own name in another case is a rename.
    EXPECT_FALSE(design.ExecCommand(new COrvelRenameSimSetupCmd(nullptr, opt, &Setups(), L"s1")));
    // An empty name is refused in the same way as a taken one.
    EXPECT_FALSE(design.ExecCommand(new COrvelRenameSimSetupCmd(nullptr, opt, &Setups(), L"")));
    EXPECT_EQ(opt->GetName(), L"Fast");
    // The check for a taken name ignores case but must leave out the block being renamed, or Fast
    // could not become FAST.
    EXPECT_TRUE(design.ExecCommand(new COrvelRenameSimSetupCmd(nullptr, opt, &Setups(), L"FAST")));
    EXPECT_EQ(opt->GetName(), L"FAST");
    // Two renames are recorded, Opt to Fast and Fast to FAST. Had a refused one been recorded too,
    // this undo and the next would not lead back through Fast to Opt.
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(opt->GetName(), L"Fast");
    ASSERT_TRUE(design.Undo());  // the first rename, not a failed one
    EXPECT_EQ(opt->GetName(), L"Opt");

    auto* copy = dynamic_cast<CDataBlock*>(opt->Clone());
    ASSERT_NE(copy, nullptr);
    copy->SetName(L"Edited");
    // The copy is handed over to the edit and is not deleted by the test. Its new name comes in as
    // part of the same single undo step.
    EXPECT_TRUE(Setups().EditDataBlock(nullptr, opt, copy));
    // The checks go through the manager's list and not through `opt`, so they hold whether the
    // edit swaps the block or its contents. Edited must also keep the second place.
    EXPECT_EQ(Names(), (std::vector<AString>{L"S1", L"Edited"}));
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(Names(), (std::vector<AString>{L"S1", L"Opt"}));
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(Names(), (std::vector<AString>{L"S1", L"Edited"}));
}

TEST_F(SetupCommandsTest, RemovingAnAlterBlockClearsItsSetupsUndoably)
{
    auto* alter = Add<CAlterDataBlock>(kAlterBlockType, L"Alt");
    auto* user = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* other = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S2");
    ASSERT_TRUE(alter && user && other);
    alter->SetAlterations({{L"a", L"1"}});
    // Spelled unlike the block's own Alt: the alter text found below shows that the reference is
    // resolved without regard to case.
    user->SetAlterBlockName(L"alt");
    // Names no block in the manager. It must survive the removal, since only references to the
    // removed block are to be cleared.
    other->SetAlterBlockName(L"Other");
    AString text;
    user->GetAlterText(text);
    EXPECT_FALSE(text.IsEmpty());

    EXPECT_TRUE(Setups().RemoveDataBlock(nullptr, alter));
    EXPECT_EQ(user->GetAlterBlockName(), L"");
    EXPECT_EQ(other->GetAlterBlockName(), L"Other");
    // Emptied first, so that text left from the earlier call cannot be taken for a result of this
    // one.
    text.clear();
    user->GetAlterText(text);
    EXPECT_TRUE(text.IsEmpty());

    ASSERT_TRUE(design.Undo());
    EXPECT_TRUE(Setups().Contains(alter));
    // Undo restores the reference as the setup had spelled it, alt, and not the block's own
    // spelling Alt.
    EXPECT_EQ(user->GetAlterBlockName(), L"alt");
    EXPECT_EQ(other->GetAlterBlockName(), L"Other");
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(user->GetAlterBlockName(), L"");
}

TEST_F(SetupCommandsTest, RemovingAnOptionSetInUseAsksFirst)
{
    auto* used = Add<COrvelSimSetup>(kAnalysisOptionsType, L"Used");
    auto* unused = Add<COrvelSimSetup>(kAnalysisOptionsType, L"Unused");
    auto* setup = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    // In other case than Used, so the search for users of an option set has to ignore case as
    // well.
    setup->SetOptionName(L"USED");

    EXPECT_TRUE(Setups().RemoveDataBlock(nullptr, unused));
    EXPECT_TRUE(desktop.GetAskedBoxes().empty());

    // The answer has to be queued before the call, because the question is asked and answered
    // inside it.
    desktop.QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(Setups().RemoveDataBlock(nullptr, used));
    // Fatal on purpose: reading the last box of an empty list would be undefined.
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"This Solution Option is in use. Continue to delete it?");
    EXPECT_TRUE(Setups().Contains(used));

    // The earlier answer was used up by the first question, so this one needs its own.
    desktop.QueueMessageBoxAnswer(IDYES);
    EXPECT_TRUE(Setups().RemoveDataBlock(nullptr, used));
    EXPECT_FALSE(Setups().Contains(used));
}

TEST_F(SetupCommandsTest, AddAlterBlockTakesTheFirstFreeAlterDataName)
{
    struct Case {
        std::vector<const wchar_t*> present;
        const wchar_t* added;
    };
    // Presses OK on the dialog as it opens, so the block gets the name the manager proposed.
    CFunctionUiDriver ok([](CDialog& d) { d.ClickButton(IDOK); });
    CScopedUiDriver scope(&ok);
    // The plain name is tried first, then counters from 1. In the last case alterdata blocks
    // AlterData whatever its case and AlterData1 is present, so 2 is the first free counter.
    for (const Case& c : {Case{{}, L"AlterData"}, Case{{L"AlterData"}, L"AlterData1"},
                          Case{{L"alterdata", L"AlterData1"}, L"AlterData2"}}) {
        // A new design for each case, so that blocks of the previous case take no names in this
        // one.
        COrvelSimDesign fresh(nullptr, &project, L"F", true);
        COrvelSimSetupMgr& setups = *fresh.GetSetupMgr();
        for (const wchar_t* name : c.present) {
            auto* block = new CAlterDataBlock(&fresh, &setups);
            block->SetName(name);
            // Attaching puts the block in the list without a command, so the single undo below
            // takes back the new alter block and leaves these.
            setups.AttachDataBlock(block);
        }
        ASSERT_TRUE(setups.AddAlterBlock(nullptr));
        ASSERT_EQ(setups.GetDataBlocks().size(), c.present.size() + 1);
        EXPECT_EQ(setups.GetDataBlocks().back()->GetName(), c.added);
        EXPECT_EQ(setups.GetDataBlocks().back()->GetType(), kAlterBlockType);
        ASSERT_TRUE(fresh.Undo());
        EXPECT_EQ(setups.GetDataBlocks().size(), c.present.size());
    }
    // With no driver to accept the dialog the call returns false, and the fixture's design,
    // untouched until now, must stay empty.
    CScopedUiDriver cancel(nullptr);
    EXPECT_FALSE(Setups().AddAlterBlock(nullptr));
    EXPECT_TRUE(Setups().GetDataBlocks().empty());
}

// The setup manager shares its names with the design's imported items: its own rename
// refuses an item's name and says so, a paste or a new alter block passes over it, and the
// alter block's dialog refuses it as it refuses another block's.
TEST_F(SetupCommandsTest, AnImportedItemsNameIsTakenForRenamePasteAndNewBlocks)
{
    auto* setup = Add<CHB1ToneSetup>(CHB1ToneSetup::kType, L"S1");
    auto* opt = Add<COrvelSimSetup>(kAnalysisOptionsType, L"Opt");
    auto* alter = Add<CAlterDataBlock>(kAlterBlockType, L"Alt");
    ASSERT_TRUE(setup && opt && alter);
    // Gain serves the refusals, AlterData takes the proposed name of a new alter block, and S11
    // and Alt1 occupy the first counters that pasting S1 and Alt would try.
    for (const wchar_t* name : {L"Gain", L"S11", L"AlterData", L"Alt1"}) Import(name);
    EXPECT_TRUE(Setups().IsNameReserved(L"gAIN"));
    // S1 belongs to a block. Reserved means taken by an item from outside the manager; clashes
    // between blocks are found separately.
    EXPECT_FALSE(Setups().IsNameReserved(L"S1"));
    // Taken after the adds and imports, so equality later means that none of the refused commands
    // was recorded.
    const size_t undo = design.GetCommandProcessor().GetUndoCount();

    // Every kind of block: refused, with the command's reason, nothing changed or recorded.
    for (CDataBlock* block : std::vector<CDataBlock*>{setup, opt, alter}) {
        const AString name = block->GetName();
        EXPECT_FALSE(Setups().RenameDataBlock(nullptr, block, L"GAIN")) << name.UTF8();
        EXPECT_EQ(design.GetCommandProcessor().GetLastErrorCode(), kCmdAlreadyExists);
        // The message quotes the name as it was asked for, GAIN, and not as the item spells it.
        EXPECT_EQ(design.GetCommandProcessor().GetLastErrorText(), AString(L"The name 'GAIN' is taken"));
        EXPECT_EQ(block->GetName(), name);
    }
    EXPECT_FALSE(Setups().RenameDataBlock(nullptr, setup, L"opt")) << "another block's name";
    // A new setup under an item's name is refused, and goes with its command.
    int deleted = 0;
    // Counts its own destruction in `deleted`, since the pointer cannot be used to ask once the
    // add has failed.
    auto* refused = new DeletionCounted<CHB1ToneSetup>(deleted, &design);
    refused->SetName(L"gAin");
    refused->SetOwnerDesign(&design);
    EXPECT_FALSE(Setups().AddDataBlock(nullptr, refused));
    EXPECT_EQ(design.GetCommandProcessor().GetLastErrorText(), AString(L"The name 'gAin' is taken"));
    // Exactly one: zero would be a leak and two a double deletion.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Names(), (std::vector<AString>{L"S1", L"Opt", L"Alt"}));
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo);
    EXPECT_TRUE(Setups().RenameDataBlock(nullptr, setup, L"S2"));
    // Gives the setup its name S1 back, which the paste cases and the name list below rely on.
    ASSERT_TRUE(design.Undo());

    // A paste takes the first name that neither a block nor an item has.
    struct Case {
        CDataBlock* copied;
        const wchar_t* name;  // the clipboard block's name
        const wchar_t* pasted;
    };
    // Tracing the second row: S1 is a block, S1 with counter 1 is the item S11, so the paste
    // becomes S12. The last row shows that a free name is kept without a counter.
    const Case cases[] = {
        {setup, L"gain", L"gain1"},  // an item's name
        {setup, L"S1", L"S12"},      // a setup's, its first counter an item's
        {alter, L"Alt", L"Alt2"},    // a block's, its first counter an item's
        {opt, L"Free", L"Free"},
    };
    for (const Case& c : cases) {
        // The test keeps ownership of the clipboard block and destroys it at the end of each pass,
        // so the paste has to insert a block of its own.
        std::unique_ptr<CDataBlock> clipboard(dynamic_cast<CDataBlock*>(c.copied->Clone()));
        ASSERT_NE(clipboard, nullptr);
        clipboard->SetName(c.name);
        ASSERT_TRUE(Setups().PasteDataBlock(nullptr, clipboard.get())) << AString(c.name).UTF8();
        EXPECT_EQ(Setups().GetDataBlocks().back()->GetName(), AString(c.pasted));
        EXPECT_EQ(design.GetCommandProcessor().GetUndoText(), AString(L"Paste Data Block"));
    }
    // One undo for each paste, which must lead back to exactly the three original blocks.
    for (size_t i = 0; i < std::size(cases); ++i) ASSERT_TRUE(design.Undo());
    EXPECT_EQ(Names(), (std::vector<AString>{L"S1", L"Opt", L"Alt"}));

    // A new alter block is proposed a free name; its dialog refuses an item's name.
    {
        CFunctionUiDriver ok([](CDialog& d) { d.ClickButton(IDOK); });
        CScopedUiDriver scope(&ok);
        ASSERT_TRUE(Setups().AddAlterBlock(nullptr));
        // AlterData is an imported item here and not a block, yet the proposal has to move on to
        // the first counter.
        EXPECT_EQ(Setups().GetDataBlocks().back()->GetName(), AString(L"AlterData1"));
    }
    const size_t asked = desktop.GetAskedBoxes().size();
    // The refused OK leaves the dialog open, so the driver must press Cancel to end it.
    CFunctionUiDriver renamer([](CDialog& d) {
        d.TypeText(CAlterDataBlockDlg::IDC_NAME, AString(L"GAIN"));
        d.ClickButton(IDOK);
        d.ClickButton(IDCANCEL);
    });
    CScopedUiDriver scope(&renamer);
    // 2 is IDCANCEL: the dialog ended by Cancel, not by the OK pressed before it.
    EXPECT_EQ(Setups().RunEditDialog(alter), 2);
    EXPECT_EQ(alter->GetName(), AString(L"Alt"));
    EXPECT_EQ(desktop.GetAskedBoxes().size(), asked + 1) << "the refusal is shown";
}

// The design's "SimSetup" script module answers a change the setup manager refused with the
// manager's reason and a failure, never with success; nothing changes or is recorded.
TEST_F(SetupCommandsTest, TheSetupScriptModuleTellsWhatTheManagerRefused)
{
    IScriptModule* script = design.GetScriptModule(L"SimSetup");
    ASSERT_NE(script, nullptr);
    // Builds a block argument that holds nothing but a name, enough to test how the name is
    // treated.
    auto dc = [](const char* name) {
        io::CBlock block;
        EXPECT_TRUE(io::ReadBlockText(std::string("{ 'SimSetup'\n Name='") + name + "'\n} 'SimSetup'\n", block).ok);
        return ScriptArgInfo(block);
    };
    auto text = [](const wchar_t* value) { return ScriptArgInfo(AString(), AString(value)); };
    AString out, err;
    ASSERT_TRUE(script->RunScriptCommand(L"AddDCAnalysis", {dc("Bias")}, out, err)) << err.UTF8();
    Add<COrvelSimSetup>(kAnalysisOptionsType, L"Opt");
    Import(L"Gain");
    // These three baselines are taken once the DC setup, the option set and the import are in
    // place, so the refused commands are measured against them.
    const std::vector<AString> names = Names();
    const size_t undo = design.GetCommandProcessor().GetUndoCount();
    const size_t recorded = design.GetCommandProcessor().GetScriptRecord().size();
    struct Case {
        const wchar_t* command;
        std::vector<ScriptArgInfo> args;
        const wchar_t* error;
    };
    // The second row finds Opt through opt and fails on the new name alone. In the last row the
    // name comes with the edited block, so an edit cannot get round the check on renames.
    const Case cases[] = {
        {L"Rename", {text(L"Bias"), text(L"GAIN")}, L"The name 'GAIN' is taken"},
        {L"Rename", {text(L"opt"), text(L"gain")}, L"The name 'gain' is taken"},
        {L"AddDCAnalysis", {dc("gain")}, L"the block could not be added: The name 'gain' is taken"},
        {L"EditDCAnalysis", {text(L"Bias"), dc("Gain")}, L"The name 'Gain' is taken"},
    };
    for (const Case& c : cases) {
        out.clear();
        err.clear();
        EXPECT_FALSE(script->RunScriptCommand(c.command, c.args, out, err)) << AString(c.command).UTF8();
        EXPECT_EQ(err, AString(c.error)) << AString(c.command).UTF8();
        EXPECT_TRUE(out.IsEmpty()) << out.UTF8();
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo);
        // A refused change must leave no line in the script record either, or replaying the record
        // would fail at it.
        EXPECT_EQ(design.GetCommandProcessor().GetScriptRecord().size(), recorded);
    }
    // An options block in use that the user keeps is no block that is missing.
    auto* bias = dynamic_cast<COrvelSimSetup*>(Setups().FindBlock(L"Bias"));
    ASSERT_NE(bias, nullptr);
    bias->SetOptionName(L"Opt");
    desktop.QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(script->RunScriptCommand(L"Remove", {text(L"opt")}, out, err));
    // `err` still holds the message of the last case, so equality also shows that the command
    // replaces the text and does not append to it.
    EXPECT_EQ(err, AString(L"'opt' is used by a setup and was kept"));
    EXPECT_EQ(Names(), names);
    // A free name goes through after the refusals, so they left the module in working order.
    ASSERT_TRUE(script->RunScriptCommand(L"Rename", {text(L"Bias"), text(L"Bias2")}, out, err)) << err.UTF8();
    EXPECT_EQ(out, AString(L"renamed 'Bias' to 'Bias2'\n"));
}

}  // namespace
