// A design instance's last host hooks: the imported-data rows of its "Analysis" folder,
// design variations applied as an optimiser hands them over, the edit dialogs of the
// block kinds, closing the design's windows, the command bitmaps, the paste name a read
// resets and the host's translation.
#include <gtest/gtest.h>

#include "module/NoiseDeviceBlock.h"
#include "module/NoiseDeviceBlockDlg.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CircuitDataBlocks.h"
#include "netlist/ModulationSource.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/BaseClipboard.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ImportDataItem.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/solution/ImportDataCommands.h"
#include "platform/host/solution/SimulationSetup.h"
#include "setups/AlterDataBlockDlg.h"
#include "setups/LibraryBlockDlg.h"
#include "setups/OrvelSimAnalysisOptionsDlg.h"
#include "substrate/SubstrateDefDlg.h"
#include "ui/elements/IncludeNetlistDlg.h"
#include "ui/elements/ModulationSourceDlg.h"
#include "ui/elements/NportDataBlockDlg.h"
#include "ui/elements/TemperatureDataDlg.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Turns literal text into a block for the reads below. A syntax error is reported through EXPECT
// with the reader's message, and whatever was read is still returned, so the calling test runs on
// and may fail again further down.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Holds a desktop, a project in the desktop's tree and one design "Amp" whose instance is already
// shown. The designs belong to the vector here and are not added to the project, so a test can
// make more of them with MakeDesign and need not delete any.
class DesignHooksTest : public ::testing::Test {
protected:
    DesignHooksTest() : project(L"P")
    {
        // The project has to be in the tree before Show runs, because Show inserts each instance
        // beneath it.
        tree().InsertItem(&project, nullptr);
        design = MakeDesign(L"Amp");
        instance = Show(*design, design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    }
    // The designs were handed plain pointers to the project and the desktop, so they go first,
    // while both are still alive.
    ~DesignHooksTest() override { designs.clear(); }

    // Pass toBeRead as true for a design that ReadItem will fill afterwards. The returned pointer
    // stays valid when the vector grows, since only the unique_ptrs move and not the designs.
    COrvelSimDesign* MakeDesign(const wchar_t* name, bool toBeRead = false)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, toBeRead));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    // Puts an instance in the tree and then calls OnInsertItem, in that order and only if the tree
    // took it. Rows reads the "Analysis" folder, so an instance must pass through here first. An
    // instance of another kind fails the expectation and gives null.
    COrvelSimDesignInstance* Show(COrvelSimDesign&, IDesignInstance* made)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(made);
        EXPECT_NE(i, nullptr);
        if (i && tree().InsertItem(i, &project)) i->OnInsertItem();
        return i;
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    // The texts of the imported-data rows under the instance's "Analysis" folder.
    std::vector<AString> Rows(COrvelSimDesignInstance* i)
    {
        std::vector<AString> texts;
        // Children of other kinds are passed over; the rows come back in tree order, which the
        // expected lists rely on.
        for (IItem* child : tree().GetChildren(i->GetAnalysisFolder()))
            if (dynamic_cast<ImportDataItem*>(child)) texts.push_back(child->GetItemText());
        return texts;
    }
    // Imports a small table of two columns and one row under the given name. The result is that of
    // ExecCommand, so a caller can also check a refusal; going through ExecCommand is what lets
    // the tests undo and redo the import.
    bool Import(COrvelSimDesign& d, const wchar_t* name)
    {
        DataTableFormat format;
        AString error;
        EXPECT_TRUE(format.Read(Parse("$begin 'T'\n ColumnNames('F', 'G')\n Row(1, 2)\n$end 'T'\n"), error));
        return d.ExecCommand(new AddImportDataCmd(name, false, format, &d));
    }
    // Looks the solution up by its present name, so after a rename it must be asked for under the
    // new one.
    ImportDataSolution* Solution(COrvelSimDesign& d, const wchar_t* name)
    {
        return FindImportDataSolution(d.GetISolutionMgr(), name);
    }
    // Design variables of the schematic, name and text.
    void SetVariables(COrvelSimDesign& d, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values)
    {
        PropList variables;
        for (const auto& [name, text] : values)
            variables.Add(std::make_unique<ValueProp>(name, text, Units::kNoUnit, Property::kVariable));
        d.GetSchematic().SetVariableLists(std::move(variables), PropList(), PropList());
    }
    AString VariableText(COrvelSimDesign& d, const wchar_t* name)
    {
        const Property* p = d.GetSchematic().GetDesignVariables()->Find(name);
        // The marker text keeps a missing variable apart from one whose text is empty.
        return p ? p->GetText() : AString(L"(none)");
    }

    // Members are destroyed in reverse order, so the desktop and project declared here outlive the
    // designs below; keep that order when adding members.
    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* design;
    COrvelSimDesignInstance* instance;
};

TEST_F(DesignHooksTest, ImportedDataRowsFollowTheCommandsTheirUndoAndRedo)
{
    EXPECT_TRUE(Rows(instance).empty());
    ASSERT_TRUE(Import(*design, L"Gain"));
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    // Asked again, the folder keeps one row per item.
    instance->RefreshImportedDataItems();
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    // This pointer is kept across the rename below: the refresh count is asked for this very row,
    // so a row made anew in its place would not satisfy the check.
    ImportDataItem* row = instance->GetImportDataItems().front().get();
    EXPECT_EQ(row->GetSolution(), Solution(*design, L"Gain"));

    ASSERT_TRUE(design->ExecCommand(new RenameImportDataCmd(Solution(*design, L"Gain"), design, L"Gain2")));
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain2"}));
    EXPECT_GE(tree().GetRefreshCount(row), 1) << "the renamed row is refreshed, not made again";

    ASSERT_TRUE(design->ExecCommand(new RemoveImportDataCmd(Solution(*design, L"Gain2"), design)));
    EXPECT_TRUE(Rows(instance).empty());
    // Takes back the removal, so the row returns under the name it had then, Gain2. The two undos
    // that follow step back over the rename and the import.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain2"}));
    ASSERT_TRUE(design->Undo());  // the rename
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    ASSERT_TRUE(design->Undo());  // the import
    EXPECT_TRUE(Rows(instance).empty());
    // Redoes just the first of the three undone commands, the import, so the row reads Gain and
    // not Gain2.
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    // A refused command changes nothing.
    EXPECT_FALSE(Import(*design, L"Gain"));
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
}

TEST_F(DesignHooksTest, ImportedDataIsListedOnceAfterSaveAndReopen)
{
    ASSERT_TRUE(Import(*design, L"Gain"));
    ASSERT_TRUE(Import(*design, L"Phase"));
    io::CBlock block(L"Design");
    design->WriteItem(block, false, 0);
    COrvelSimDesign* reopened = MakeDesign(L"", true);
    // The design is written to a block, the block to text, and the text is parsed again, so the
    // rows must survive the text form too. The reading design brings its own instance, which is
    // why none is created here.
    ASSERT_EQ(reopened->ReadItem(Parse(io::WriteBlockText(block)), 0, nullptr), io::kReadOK);
    ASSERT_EQ(reopened->GetDesignInstances().size(), 1u);
    COrvelSimDesignInstance* shown = Show(*reopened, reopened->GetDesignInstances().front().get());
    // The instance is shown before the project reports itself loaded. Both steps come before the
    // check, and between them they must leave one row per import, not two.
    reopened->OnProjectLoaded();
    EXPECT_EQ(Rows(shown), (std::vector<AString>{L"Gain", L"Phase"}));
    // A folder made anew (the instance inserted again) still holds each row once.
    tree().RemoveItem(shown);
    ASSERT_TRUE(tree().InsertItem(shown, &project));
    shown->OnInsertItem();
    EXPECT_EQ(Rows(shown), (std::vector<AString>{L"Gain", L"Phase"}));
}

TEST_F(DesignHooksTest, ApplyingAVariationSetsTheVariablesAndNotifiesTheSolutionManager)
{
    SetVariables(*design, {{L"w", L"1mm"}, {L"len", L"1mm"}});
    BaseSolutionManager* solutions = design->GetISolutionMgr();
    ASSERT_NE(solutions, nullptr);
    auto* setup = new BaseSimulationSetup(solutions, AString(L"Sweep"));
    // The setup is registered under ID 7, the number expected back in the notification and used to
    // ask for the current variation.
    ASSERT_TRUE(solutions->AddSimulationSetup(7, L"Sweep", setup));

    ValueProp w(L"w", L"2mm", Units::kNoUnit, Property::kVariable);
    ValueProp len(L"len", L"3mm", Units::kNoUnit, Property::kVariable);
    // The properties live on the stack, so the call may read them but must not take ownership of
    // them.
    ASSERT_TRUE(instance->ApplyDesignVariation({&w, &len}));
    EXPECT_EQ(VariableText(*design, L"w"), AString(L"2mm"));
    EXPECT_EQ(VariableText(*design, L"len"), AString(L"3mm"));
    Variable* read = design->GetSchematic().GetVariableScope()->ResolveVariable(L"len");
    ASSERT_NE(read, nullptr);
    // Reading through the variable scope shows that the evaluated value follows as well as the
    // text: 3mm gives 0.003.
    EXPECT_DOUBLE_EQ(read->GetValue(), 3e-3);

    // The key joins each variable as name='text' with a space between them, using the text as
    // given (2mm) and not the evaluated number.
    const AString key = L"w='2mm' len='3mm'";
    // Two variables were set, yet the manager is told once for the whole variation.
    EXPECT_EQ(solutions->GetNotificationCount(), 1);
    EXPECT_EQ(solutions->GetLastNotification().instance, static_cast<IDesignInstance*>(instance));
    EXPECT_EQ(solutions->GetLastNotification().variationKey, key);
    EXPECT_EQ(solutions->GetLastNotification().setupIDs, (std::vector<long>{7}));
    ASSERT_NE(solutions->GetCurrentVariation(7), nullptr);
    EXPECT_EQ(*solutions->GetCurrentVariation(7), key);
    EXPECT_EQ(instance->GetCurrentVariationKey(), key) << "the instance's runs and reports use it";
}

TEST_F(DesignHooksTest, ARefusedVariationChangesNothingAndNotifiesNobody)
{
    SetVariables(*design, {{L"w", L"1mm"}, {L"len", L"1mm"}});
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
    };
    // One unknown name, then three texts for a known variable that give no value: a word that
    // names no variable, a product with an unknown variable, and an unclosed bracket.
    const Case cases[] = {{L"width", L"2mm"}, {L"len", L"abc"}, {L"len", L"2*nothing"}, {L"len", L"(3"}};
    for (const Case& c : cases) {
        ValueProp w(L"w", L"2mm", Units::kNoUnit, Property::kVariable);
        ValueProp bad(c.name, c.text, Units::kNoUnit, Property::kVariable);
        // The valid property comes first on purpose. An implementation that set each variable as
        // it went would leave w at 2mm before meeting the bad one, so all of them have to be
        // checked before any is set.
        EXPECT_FALSE(instance->ApplyDesignVariation({&w, &bad})) << c.name << "=" << AString(c.text).UTF8();
        EXPECT_EQ(VariableText(*design, L"w"), AString(L"1mm")) << "the valid one is not applied either";
        EXPECT_EQ(VariableText(*design, L"len"), AString(L"1mm"));
    }
    EXPECT_EQ(design->GetISolutionMgr()->GetNotificationCount(), 0);
    EXPECT_EQ(instance->GetCurrentVariationKey(), AString());
}

TEST_F(DesignHooksTest, NotificationPassesOverSetupsTheManagerDoesNotHold)
{
    BaseSolutionManager* solutions = design->GetISolutionMgr();
    auto* held = new BaseSimulationSetup(solutions, AString(L"Held"));
    ASSERT_TRUE(solutions->AddSimulationSetup(3, L"Held", held));
    // Built with the same manager but never added to it, so knowing the manager is not enough to
    // be notified.
    BaseSimulationSetup stranger(solutions, AString(L"Stranger"));
    // Only the first pair matches what the manager holds. ID 4 brings a setup that was not added,
    // 5 brings null, and 6 brings the right setup under an ID it was not added with, so ID and
    // setup must agree.
    instance->NotifySolutionManager(L"x='1'", {{3, held}, {4, &stranger}, {5, nullptr}, {6, held}});
    EXPECT_EQ(solutions->GetLastNotification().setupIDs, (std::vector<long>{3}));
    EXPECT_EQ(solutions->GetCurrentVariation(4), nullptr);
    EXPECT_EQ(solutions->GetCurrentVariation(6), nullptr);
    ASSERT_NE(solutions->GetCurrentVariation(3), nullptr);
    EXPECT_EQ(*solutions->GetCurrentVariation(3), AString(L"x='1'"));
}

// Compares the dialog made by the base class with the one made by the product's design for each
// block kind, so a kind the product adds shows up as null on the base side.
TEST_F(DesignHooksTest, EditDialogsOfTheBaseAndOfTheProduct)
{
    struct Case {
        std::unique_ptr<CDataBlock> block;
        const std::type_info* base;     // null: none
        const std::type_info* product;  // null: none
    };
    std::vector<Case> cases;
    // Takes ownership of the block; the cases free them all at the end of the test.
    auto add = [&](CDataBlock* block, const std::type_info* base, const std::type_info* product) {
        cases.push_back({std::unique_ptr<CDataBlock>(block), base, product});
    };
    add(design->CreateDataBlock(kIncludeNetlistType), &typeid(CIncludeNetlistDlg), &typeid(CIncludeNetlistDlg));
    add(design->CreateDataBlock(kSubstrateDefType), &typeid(CSubstrateDefDlg), &typeid(CSubstrateDefDlg));
    add(design->CreateDataBlock(kTemperatureType), &typeid(CTemperatureDataDlg), &typeid(CTemperatureDataDlg));
    add(design->CreateDataBlock(CNoiseSourceBlock::kType), &typeid(CNoiseSourceBlockDlg), &typeid(CNoiseSourceBlockDlg));
    add(new CNoiseDeviceBlock(design), &typeid(CNoiseDeviceBlockDlg), &typeid(CNoiseDeviceBlockDlg));
    add(design->CreateDataBlock(CModulationSource::kType), &typeid(CModulationSourceDlg), &typeid(CModulationSourceDlg));
    add(design->CreateDataBlock(kNportDataType), &typeid(CNportDataBlockDlg), &typeid(CNportDataBlockDlg));
    // From here on the base offers no dialog: the next three kinds get one from the product only,
    // and the last gets none from either.
    add(design->CreateDataBlock(kAnalysisOptionsType), nullptr, &typeid(COrvelSimAnalysisOptionsDlg));
    add(design->CreateDataBlock(kAlterBlockType), nullptr, &typeid(CAlterDataBlockDlg));
    add(design->CreateDataBlock(kLibraryBlockType), nullptr, &typeid(CLibraryBlockDlg));
    add(design->CreateDataBlock(kDCSetupType), nullptr, nullptr);
    for (const Case& c : cases) {
        // Has to come before the next line, which dereferences the block to name its kind in the
        // failure messages.
        ASSERT_NE(c.block, nullptr);
        const std::string kind = typeid(*c.block).name();
        // The qualified name bypasses virtual dispatch, so this runs the base version even though
        // the object is the product's design.
        std::unique_ptr<CDialog> base(design->CCSCircuit::CreateEditDialog(c.block.get()));
        std::unique_ptr<CDialog> product(design->CreateEditDialog(c.block.get()));
        if (c.base) {
            ASSERT_NE(base, nullptr) << kind;
            // Comparing typeid demands the exact dialog class; a class derived from the expected
            // one would fail.
            EXPECT_EQ(typeid(*base), *c.base) << kind;
        } else {
            EXPECT_EQ(base, nullptr) << kind;
        }
        if (c.product) {
            ASSERT_NE(product, nullptr) << kind;
            EXPECT_EQ(typeid(*product), *c.product) << kind;
        } else {
            EXPECT_EQ(product, nullptr) << kind;
        }
    }
}

TEST_F(DesignHooksTest, ClosingAllWindowsClosesTheNetlistViewersFirstAndOnlyOnce)
{
    CNetlistViewer* viewer = instance->GetNetlistViewer(-1);
    ASSERT_NE(viewer, nullptr);
    viewer->ShowForInstance(instance);
    ASSERT_TRUE(instance->OpenSchematicEditor());
    instance->OpenEditor(L"layout3d");
    design->CloseAllWindows();
    // The order of the list matters: the viewer was closed before the layout editor. The schematic
    // editor was opened too but adds no entry here; its closing is seen further down, where its
    // current instance is null.
    EXPECT_EQ(desktop.GetClosedWindows(), (std::vector<AString>{L"netlist of Amp", L"layout3d editor of Amp"}));
    EXPECT_FALSE(viewer->IsOpen());
    EXPECT_TRUE(instance->GetOpenEditors().empty());
    EXPECT_EQ(design->GetEditorByName(L"SchematicEditor")->GetCurrentInstance(), nullptr);
    design->CloseAllWindows();
    EXPECT_EQ(desktop.GetClosedWindows().size(), 2u) << "a second call closes nothing more";
    EXPECT_EQ(viewer->GetCloseCount(), 1);

    // An instance of another kind is reported, and the others still close.
    brv::ScopedAssertCapture asserts;
    design->AddDesignInstance(new DesignInstanceBase(design, L"Plain"));
    // The viewer is opened again so that its close count can rise from 1 to 2, which proves the
    // loop went on despite the plain instance.
    viewer->ShowForInstance(instance);
    design->CloseAllWindows();
    EXPECT_TRUE(asserts.Has("item", "CSCircuit"));
    EXPECT_EQ(viewer->GetCloseCount(), 2);
}

TEST_F(DesignHooksTest, EditorCommandsMakeTheEditorCurrentAndOpenItForTheInstance)
{
    auto* second = Show(*design, design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(second, nullptr);
    IDesignEditor* schematic = design->GetEditorByName(L"SchematicEditor");
    IDesignEditor* layout = design->GetEditorByName(L"LayoutEditor");
    ASSERT_NE(schematic, nullptr);
    ASSERT_NE(layout, nullptr);
    struct Case {
        COrvelSimDesignInstance* on;
        UINT command;
        IDesignEditor* editor;
    };
    // The third case returns to the schematic editor, but for the second instance, so an editor
    // already used for one instance must switch to another.
    const Case cases[] = {{instance, 55503, schematic}, {second, 55504, layout}, {second, 55503, schematic}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.on->GetProductCmdTarget()->DoCommand(c.command)) << c.command;
        EXPECT_EQ(design->GetCurrentEditor(), c.editor) << c.command;
        EXPECT_EQ(c.editor->GetCurrentInstance(), static_cast<IDesignInstance*>(c.on)) << c.command;
        EXPECT_EQ(desktop.GetActiveDesignInstance(), static_cast<IDesignInstance*>(c.on)) << c.command;
    }
    // Making the schematic editor current again left the layout editor's own instance in place.
    EXPECT_EQ(layout->GetCurrentInstance(), static_cast<IDesignInstance*>(second));

    // A design without a layout editor reports it and opens nothing.
    ASSERT_TRUE(design->RemoveEditor(L"LayoutEditor"));
    brv::ScopedAssertCapture asserts;
    // Called on the first instance while the second is active, so the checks below would notice if
    // the failed call had switched the editor or the instance before giving up.
    EXPECT_FALSE(instance->OpenLayoutEditor());
    EXPECT_TRUE(asserts.Has("editor", "CSCircuitItem"));
    EXPECT_EQ(design->GetCurrentEditor(), schematic);
    EXPECT_EQ(schematic->GetCurrentInstance(), static_cast<IDesignInstance*>(second));
    EXPECT_EQ(desktop.GetActiveDesignInstance(), static_cast<IDesignInstance*>(second));
}

TEST_F(DesignHooksTest, DesignBitmapsChangeOnlyTheEntryOfTheSubCircuitCommand)
{
    // The entries cover a zero that must stay, a zero that becomes 1100 and a value already set
    // that must stay 7. Their order is kept as well.
    design->GetCommandBitmaps() = {{55537, 0}, {55500, 0}, {34410, 7}};
    design->LoadDesignBitmaps();
    EXPECT_EQ(design->GetCommandBitmaps(),
              (std::vector<std::pair<unsigned, unsigned>>{{55537, 0}, {55500, 1100}, {34410, 7}}));
}

TEST_F(DesignHooksTest, AFullReadResetsThePasteNameAndAPartialOneLeavesIt)
{
    BaseClipboard* clipboard = project.DesignMgr().GetClipboard();
    ASSERT_NE(clipboard, nullptr);
    // The clipboard is reached through the project and so is shared by both designs read below;
    // this name marks it as untouched.
    clipboard->ResetPasteName(L"Earlier");
    const std::string text = "$begin 'Design'\n name='Filter'\n$end 'Design'\n";
    COrvelSimDesign* partial = MakeDesign(L"", true);
    // The second argument sets the reads apart: 1 here for the partial one, 0 below for the full
    // one. The partial read goes first, while "Earlier" is still there to be preserved.
    partial->ReadItem(Parse(text), 1, nullptr);
    EXPECT_EQ(clipboard->GetPasteName(), AString(L"Earlier"));
    COrvelSimDesign* full = MakeDesign(L"", true);
    full->ReadItem(Parse(text), 0, nullptr);
    EXPECT_EQ(clipboard->GetPasteName(), AString(L"Filter"));
}

TEST_F(DesignHooksTest, TranslationCopiesTheSchematicAndReportsAFailure)
{
    design->GetSchematic().AddComponent(L"R1");
    COrvelSimDesign* target = MakeDesign(L"Copy");
    EXPECT_TRUE(design->Translate(target));
    ASSERT_NE(target->GetSchematic().FindComponent(L"R1"), nullptr);

    brv::ScopedAssertCapture asserts;
    EXPECT_FALSE(design->Translate(nullptr));
    // The recorded expression is the source text of the assertion, with its leading "!" and inner
    // quotes, so rewording that message breaks this check.
    EXPECT_TRUE(asserts.Has("!\"HierarchyDesignBase::Translate failed\"", "CSCircuit"));
}

}  // namespace
