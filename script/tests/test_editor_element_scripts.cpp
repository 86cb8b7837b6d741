// The design scripting object's editor lookup (SetActiveEditor) and its element creation
// through the circuit manager.
#include <gtest/gtest.h>

#include "script/tests/ScriptTestFixture.h"
#include "setups/tests/SetupsTestDesktop.h"

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/CircuitManager.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"

using namespace script_testing;

namespace {

// The fixture adds a lookup of editor objects to the script fixture, so a test can call members on
// the object that SetActiveEditor returned.
class EditorScriptTest : public ScriptObjectsTest {
protected:
    // The editor object SetActiveEditor gives, held by the test.
    IDispatch* Editor(const wchar_t* name)
    {
        Outcome o = Call(script, L"SetActiveEditor", {name});
        EXPECT_EQ(o.code, 0) << o.text;
        // A failed lookup gives null here, so the calling test has to check the pointer before it
        // uses it.
        if (o.result.vt != VT_DISPATCH || !o.result.punkVal) return nullptr;
        IDispatch* editor = nullptr;
        // QueryInterface adds a reference of its own, so the pointer outlives the Outcome that
        // goes out of scope here. That reference goes into modules and is not the caller's to
        // release.
        o.result.punkVal->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&editor));
        modules.push_back(editor);
        return editor;
    }
};

TEST_F(EditorScriptTest, TheSchematicEditorsObjectSelectsInTheInstancesView)
{
    for (const wchar_t* id : {L"R1", L"R2"}) design->GetSchematic().AddComponent(id);
    // The lower-case spelling is deliberate: the same editor is asked for as SchematicEditor
    // below, so the script's lookup has to ignore case.
    IDispatch* editor = Editor(L"schematiceditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Call(editor, L"SelectComponent", {L"R2"}).code, 0);
    EXPECT_EQ(Call(editor, L"SelectComponent", {L"R1"}).code, 0);
    // The selection comes back in the order of the calls, R2 before R1, and not in the order the
    // components were added. The second SelectComponent adds to the selection and does not replace
    // it.
    EXPECT_EQ(Texts(Call(editor, L"GetSelection").result), (std::vector<std::wstring>{L"R2", L"R1"}));
    // The design's own editor must show the same two components, which proves that the script
    // object works on the real view and not on a copy of the selection.
    auto* schematic = dynamic_cast<IHierarchicalDesignEditor*>(design->GetEditorByName(L"SchematicEditor"));
    ASSERT_NE(schematic, nullptr);
    EXPECT_EQ(schematic->GetSelection().size(), 2u);
    EXPECT_EQ(desktop.GetActiveDesignInstance(), instance);
    EXPECT_EQ(Call(editor, L"ClearSelection").code, 0);
    EXPECT_TRUE(schematic->GetSelection().empty());

    const Outcome unknown = Call(script, L"SetActiveEditor", {L"LayoutEditor"});
    // An unknown editor is an error with its own code. The text names the object, the method and
    // the editor asked for, and no result value is set.
    EXPECT_EQ(unknown.code, 536);
    EXPECT_EQ(unknown.text, L"CSScript.SetActiveEditor: Can't locate editor: LayoutEditor");
    EXPECT_EQ(unknown.result.vt, VT_EMPTY);
}

TEST_F(EditorScriptTest, ElementsAreCreatedThroughTheCircuitManager)
{
    // A second design beside the fixture's own, Amp. It is both a target for new elements and a
    // definition that Amp can place.
    auto* filter = new COrvelSimDesign(GetProductFactory(), &project, L"Filter", false);
    project.AddDesign(filter);
    ASSERT_NE(filter->CreateDesignInstance(nullptr, nullptr, 0, 0), nullptr);
    // The rows run in order and build on each other: the second R1 is refused because the first
    // row made one, and the last row is refused because the row before put Filter into Amp. The
    // design text is split at its last colon: Filter:a gives design Filter and suffix a, so L
    // becomes La, while Filter:in:a asks for a design called Filter:in. An empty design means Amp,
    // and an empty name for CAP_ gives U1.
    const struct {
        Args args;  // definition, name, properties, design[:suffix]
        long code;
        const wchar_t* text;
        const wchar_t* design;  // where the element is, and its name
        // Null marks a row that must be refused.
        const wchar_t* element;
    } cases[] = {
        {{L"RES_", L"R1", L"R=50; tol = 1%", L""}, 0, L"", L"Amp", L"R1"},
        {{L"CAP_", L"", L"", L"filter"}, 0, L"", L"Filter", L"U1"},
        {{L"IND_", L"L", L"", L"Filter:in:a"}, 525, L"Unable to locate Design: Filter:in", nullptr, nullptr},
        {{L"IND_", L"L", L"", L"Filter:a"}, 0, L"", L"Filter", L"La"},
        {{L"RES_", L"R1", L"", L""}, 531, L"An element named R1 already exists", nullptr, nullptr},
        {{L"Resistor", L"R2", L"", L""}, 515, L"Unknown component definition: Resistor", nullptr, nullptr},
        {{L"RES_", L"R2", L"", L"Mixer"}, 525, L"Unable to locate Design: Mixer", nullptr, nullptr},
        {{L"RES_", L"R2", L"R=1\n.end", L""}, 514, L"Bad property text: the text of property R holds a control character", nullptr, nullptr},
        {{L"RES_", L"R 2", L"", L""}, 514, L"Bad element name: R 2", nullptr, nullptr},
        {{L"Amp", L"X1", L"", L""}, 514, L"The design Amp would contain itself", nullptr, nullptr},
        {{L"Filter", L"X1", L"", L""}, 0, L"", L"Amp", L"X1"},
        {{L"Amp", L"X1", L"", L"Filter"}, 514, L"The design Filter would contain itself", nullptr, nullptr},
    };
    // Zero means that no element has been created yet.
    LONG lastId = 0;
    for (const auto& c : cases) {
        std::wstring first;
        c.args[0].GetText(first);
        SCOPED_TRACE(AString(first).UTF8());
        const Outcome o = Call(script, L"CreateElement", c.args);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.text, c.text);
        // A refused row skips the update of lastId, so the next success must still be exactly one
        // higher: refusals use up no number.
        if (!c.element) {
            EXPECT_EQ(o.result.vt, VT_EMPTY);
            continue;
        }
        // The names are wrapped in AString to compare their text; two wchar_t pointers would
        // compare by address.
        COrvelSimDesign* where = AString(c.design) == AString(L"Amp") ? design : filter;
        EXPECT_NE(where->GetSchematic().FindComponent(c.element), nullptr);
        // The host numbers the elements it creates.
        LONG id = 0;
        EXPECT_TRUE(o.result.GetLong(id));
        // The first number has no predecessor to compare with, so it is checked for being positive
        // and nothing more. The later ones run on across both designs.
        if (lastId != 0) {
            EXPECT_EQ(id, lastId + 1);
        }
        lastId = id;
        EXPECT_GT(id, 0);
        // Creating an element in Filter must not make Filter the active design.
        EXPECT_EQ(desktop.GetActiveDesign(), static_cast<IDesign*>(design));
    }
    const IComponent* r1 = design->GetSchematic().FindComponent(L"R1");
    ASSERT_NE(r1, nullptr);
    // The property text R=50; tol = 1% is split at the semicolon. Blanks around a property's name
    // are dropped, but the value keeps its leading blank, hence " 1%".
    EXPECT_EQ(r1->GetProps().Find(L"R")->GetText(), AString(L"50"));
    EXPECT_EQ(r1->GetProps().Find(L"tol")->GetText(), AString(L" 1%"));
    EXPECT_EQ(design->GetSchematic().FindComponent(L"X1")->GetDefinitionDesign(), static_cast<ISchematicDesign*>(filter));
    // Four rows succeed but two entries are expected, as many as the elements made in Amp (R1 and
    // X1).
    EXPECT_EQ(Recorded(), (std::vector<std::wstring>{L".CreateElement", L".CreateElement"}));

    // Undo takes the last element out of the design that made it, redo brings it back.
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(design->GetSchematic().FindComponent(L"X1"), nullptr);
    // R1 stays, so one undo takes back one element and not the whole run.
    EXPECT_NE(design->GetSchematic().FindComponent(L"R1"), nullptr);
    EXPECT_EQ(Call(script, L"Redo").code, 0);
    EXPECT_NE(design->GetSchematic().FindComponent(L"X1"), nullptr);
}

// An element of a design places it as a sub-design: its instance goes under the circuit's
// instance and follows the element on undo and redo. Texts with a character that would
// break a netlist line are refused and place nothing; each result finds its own element.
TEST_F(EditorScriptTest, CreatedElementsPlaceDesignsAndAreFoundByTheirResult)
{
    auto* filter = new COrvelSimDesign(GetProductFactory(), &project, L"Filter", false);
    project.AddDesign(filter);
    ASSERT_NE(filter->CreateDesignInstance(nullptr, nullptr, 0, 0), nullptr);
    auto* top = AsHierarchyInstance(instance);
    ASSERT_NE(top, nullptr);
    // The names are read anew on each call, so the same lambda serves before and after undo and
    // redo. They are copied into strings, so the list does not depend on instances that an undo
    // removes.
    auto subInstances = [&] {
        std::vector<IDesignInstance*> below;
        top->GetSubDesignInstances(below);
        std::vector<std::wstring> names;
        for (IDesignInstance* i : below) names.push_back(std::wstring(i->GetInstanceName()));
        return names;
    };

    for (const wchar_t* bad : {L"R=1\v2", L"R=1\f2", L"R=1\u00852", L"R=1\u20282", L"R=1\t2"}) {
        SCOPED_TRACE(AString(bad).UTF8());
        const Outcome o = Call(script, L"CreateElement", {L"RES_", L"R9", bad, L""});
        EXPECT_EQ(o.code, 514);
        EXPECT_EQ(o.text, L"Bad property text: the text of property R holds a control character");
        EXPECT_EQ(design->GetSchematic().GetComponentCount(), 0u);
    }
    EXPECT_TRUE(Recorded().empty());

    const Outcome first = Call(script, L"CreateElement", {L"RES_", L"R1", L"R=50", L""});
    const Outcome second = Call(script, L"CreateElement", {L"Filter", L"X1", L"", L""});
    ASSERT_EQ(first.code, 0);
    ASSERT_EQ(second.code, 0);
    LONG firstId = 0, secondId = 0;
    ASSERT_TRUE(first.result.GetLong(firstId));
    ASSERT_TRUE(second.result.GetLong(secondId));
    EXPECT_NE(firstId, secondId);
    // This manager is made after the elements exist and still finds them by number, so the lookup
    // cannot rest on anything the creating call kept to itself.
    const CCircuitManager circuits(design->GetIDesignMgr(), &desktop);
    HierarchyDesignBase* owner = nullptr;
    EXPECT_EQ(circuits.FindElement(firstId, &owner), design->GetSchematic().FindComponent(L"R1"));
    EXPECT_EQ(owner, static_cast<HierarchyDesignBase*>(design));
    EXPECT_EQ(circuits.FindElement(secondId), design->GetSchematic().FindComponent(L"X1"));
    EXPECT_EQ(circuits.FindElement(secondId + 100), nullptr);
    EXPECT_EQ(subInstances(), (std::vector<std::wstring>{L"X1"}));
    // One instance is the one created at the top of the test, the other is the one that X1 placed.
    ASSERT_EQ(filter->GetDesignInstances().size(), 2u);

    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(design->GetSchematic().FindComponent(L"X1"), nullptr);
    EXPECT_TRUE(subInstances().empty());
    EXPECT_EQ(filter->GetDesignInstances().size(), 1u);
    // The number of an undone element finds nothing, although the script may still hold it.
    EXPECT_EQ(circuits.FindElement(secondId), nullptr);
    EXPECT_EQ(Call(script, L"Redo").code, 0);
    EXPECT_EQ(subInstances(), (std::vector<std::wstring>{L"X1"}));
    EXPECT_EQ(filter->GetDesignInstances().size(), 2u);
    // Redo brings the element back under its old number, so a result taken before the undo is
    // valid again.
    EXPECT_EQ(circuits.FindElement(secondId), design->GetSchematic().FindComponent(L"X1"));
    // A later element is numbered above every element the project keeps.
    const Outcome third = Call(script, L"CreateElement", {L"RES_", L"R2", L"", L"Filter"});
    LONG thirdId = 0;
    ASSERT_TRUE(third.result.GetLong(thirdId));
    // R2 goes into Filter while X1 is in Amp, so the numbering spans the designs.
    EXPECT_GT(thirdId, secondId);
    EXPECT_EQ(circuits.FindElement(thirdId, &owner), filter->GetSchematic().FindComponent(L"R2"));
    EXPECT_EQ(owner, static_cast<HierarchyDesignBase*>(filter));
}

}  // namespace
