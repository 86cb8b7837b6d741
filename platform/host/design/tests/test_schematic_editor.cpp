// A design's editors by name and the schematic editor: views per design instance, the
// desktop's active instance, the selection of each view, the editor's scripting object, and
// its views drawn again when the design it depends on changes.
#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/LayoutEditor.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/win/Dispatch.h"

#include <gtest/gtest.h>

namespace {

using W = std::vector<AString>;

// Each test gets a project with one design, two instances of it, a small schematic and the
// design's schematic editor, which the tests drive directly or through its scripting object.
class SchematicEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        design = new HierarchyDesignBase(nullptr, &project, L"Amp");
        project.AddDesign(design);
        design->SetDesktop(&desktop);
        for (const wchar_t* name : {L"A", L"B"}) {
            auto* instance = new HierarchyDesignInstanceBase(design, name);
            design->AddDesignInstance(instance);
            instances.push_back(instance);
        }
        CCircuit& schematic = design->GetSchematic();
        // Both components have their pin 1 on the net "out", which is the net the selection tests
        // pick.
        for (const wchar_t* id : {L"R1", L"R2"}) schematic.AddComponent(id)->AddPin(L"1", L"out");
        // The lower-case name shows that editors are found ignoring case. A failed assertion in
        // SetUp keeps the test body from running, so the tests can use the editor without checking
        // it.
        editor = dynamic_cast<CSchematicEditor*>(design->GetEditorByName(L"schematiceditor"));
        ASSERT_NE(editor, nullptr);
    }

    // Makes a selection comparable as plain texts: a component gives its name and anything else
    // its name in brackets, as in R2, (out), R1.
    static W Names(const std::vector<SelectedObject>& objects)
    {
        W names;
        for (const SelectedObject& o : objects) names.push_back(o.component ? o.name : L"(" + o.name + L")");
        return names;
    }

    // Calls a member of the scripting object by name: the command-error code, the result.
    static long Call(IDispatch* object, const wchar_t* member, std::vector<CComVariant> args, CComVariant* result)
    {
        DISPID id = 0;
        // A name the object does not know gives -1, which keeps a failed lookup apart from a
        // failed call.
        if (FAILED(object->GetIDsOfNames(member, &id))) return -1;
        // COM expects arguments from last to first. The calls here pass one at most, so the order
        // does not show; two would have to be given reversed.
        DISPPARAMS params{args.data(), static_cast<UINT>(args.size())};
        return CommandErrorOf(object->Invoke(id, &params, result));
    }

    // Members are destroyed in reverse order, so this has to stay declared before the project.
    CDesktop desktop;  // outlives the project
    CProject project{L"P"};
    HierarchyDesignBase* design = nullptr;  // owned by the project
    std::vector<IDesignInstance*> instances;
    // Borrowed from the design, so it must not be used once the design has removed the editor.
    CSchematicEditor* editor = nullptr;
};

TEST_F(SchematicEditorTest, EditorsAreFoundByNameAndTheSchematicEditorIsTheDesignsOwn)
{
    EXPECT_EQ(design->GetDesignEditor(), editor);
    EXPECT_EQ(design->GetEditorByName(L"SchematicEditor"), editor);
    // Only editors the design has are answered, and a known kind of editor that it lacks gives
    // null.
    EXPECT_EQ(design->GetEditorByName(L"LayoutEditor"), nullptr);
    EXPECT_EQ(dynamic_cast<IHierarchicalDesignEditor*>(design->GetDesignEditor())->GetEditedCircuit(),
              design->GetICircuit());
    // The plain base design has no editor at all, neither as its own nor by name.
    DesignBase plain(nullptr, &project, L"Plain");
    EXPECT_EQ(plain.GetDesignEditor(), nullptr);
    EXPECT_EQ(plain.GetEditorByName(L"SchematicEditor"), nullptr);
}

// The tests switch between two views of one design to show that the current view, the desktop's
// active instance and the selections move as they should.
TEST_F(SchematicEditorTest, TheViewOpenedLastIsCurrentAndActiveAndEachViewKeepsItsSelection)
{
    EXPECT_EQ(editor->GetCurrentInstance(), nullptr);
    EXPECT_FALSE(editor->SelectComponent(editor->FindComponentById(L"R1")));  // no view open

    ASSERT_TRUE(editor->OpenInstanceView(instances[0]));
    EXPECT_EQ(desktop.GetActiveDesignInstance(), instances[0]);
    EXPECT_TRUE(editor->SelectComponent(editor->FindComponentById(L"r2")));
    // A net is selected by its name within an instance, and it takes its place among the
    // components in the order of selecting.
    EXPECT_TRUE(editor->SelectNet(instances[0], L"out"));
    EXPECT_TRUE(editor->SelectComponent(editor->FindComponentById(L"R1")));
    EXPECT_TRUE(editor->SelectComponent(editor->FindComponentById(L"R1")));  // once only
    EXPECT_EQ(Names(editor->GetSelection()), (W{L"R2", L"(out)", L"R1"}));

    ASSERT_TRUE(editor->OpenInstanceView(instances[1]));
    EXPECT_EQ(editor->GetCurrentInstance(), instances[1]);
    EXPECT_EQ(desktop.GetActiveDesignInstance(), instances[1]);
    // The call without an instance reads the current view, which has just been opened and has
    // nothing selected. The first view's list is still there when asked for by its instance.
    EXPECT_TRUE(editor->GetSelection().empty());
    EXPECT_EQ(Names(editor->GetSelection(instances[0])), (W{L"R2", L"(out)", L"R1"}));

    ASSERT_TRUE(editor->OpenInstanceView(instances[0]));
    editor->ClearSelection();
    EXPECT_TRUE(editor->GetSelection().empty());
}

TEST_F(SchematicEditorTest, WhatIsNotInTheSchematicIsNeitherSelectedNorListed)
{
    ASSERT_TRUE(editor->OpenInstanceView(instances[0]));
    // A real component with a valid pointer, but never added to the schematic, so the editor has
    // to look it up and not just test for null.
    CComponent stranger(L"R9");
    EXPECT_FALSE(editor->SelectComponent(&stranger));
    EXPECT_FALSE(editor->SelectNet(instances[0], L"nowhere"));
    EXPECT_EQ(editor->FindComponentById(L""), nullptr);
    EXPECT_TRUE(editor->SelectComponent(editor->FindComponentById(L"R1")));
    EXPECT_TRUE(editor->SelectComponent(editor->FindComponentById(L"R2")));
    // R1 is removed while selected. The selection no longer lists it, and R2 stays.
    ASSERT_TRUE(design->GetSchematic().RemoveComponent(L"R1", nullptr));
    EXPECT_EQ(Names(editor->GetSelection()), (W{L"R2"}));

    HierarchyDesignBase other(nullptr, &project, L"Other");
    auto* foreign = new HierarchyDesignInstanceBase(&other, L"F");
    other.AddDesignInstance(foreign);
    // An instance of another design gets neither a view nor a scripting object, and the refusal
    // leaves the active instance as it was.
    EXPECT_FALSE(editor->OpenInstanceView(foreign));
    EXPECT_EQ(editor->GetScriptObject(foreign), nullptr);
    EXPECT_EQ(desktop.GetActiveDesignInstance(), instances[0]);
}

// The editor and the desktop react differently when an instance goes: the editor falls back to a
// view still open, while the desktop is left without an active instance.
TEST_F(SchematicEditorTest, AnInstanceThatGoesClosesItsViewAndIsNoLongerActive)
{
    ASSERT_TRUE(editor->OpenInstanceView(instances[0]));
    ASSERT_TRUE(editor->OpenInstanceView(instances[1]));
    ASSERT_TRUE(design->DeleteDesignInstance(instances[1]));
    // The instance is gone by now, so its pointer may serve only for comparing.
    EXPECT_FALSE(editor->HasView(instances[1]));
    EXPECT_EQ(editor->GetCurrentInstance(), instances[0]);
    EXPECT_EQ(desktop.GetActiveDesignInstance(), nullptr);
    design->DestroyDesignInstances();
    EXPECT_EQ(editor->GetCurrentInstance(), nullptr);
}

TEST_F(SchematicEditorTest, TheScriptingObjectSelectsClearsAndListsByComponentName)
{
    IUnknown* unknown = editor->GetScriptObject(instances[1]);
    ASSERT_NE(unknown, nullptr);
    IDispatch* object = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&object)), S_OK);
    // GetScriptObject hands over a reference and QueryInterface adds a second one, so each is
    // released once: this one here, the other at the end of the test.
    unknown->Release();

    CComVariant result;
    // Member names are matched ignoring case.
    EXPECT_EQ(Call(object, L"selectcomponent", {CComVariant(L"R2")}, &result), 0);
    EXPECT_EQ(editor->GetCurrentInstance(), instances[1]);  // the members open the instance's view
    EXPECT_EQ(Call(object, L"SelectComponent", {CComVariant(L"R1")}, &result), 0);
    // The failure is told twice: as the command-error code, and as a text in the error info that
    // names the missing component.
    EXPECT_EQ(Call(object, L"SelectComponent", {CComVariant(L"Q7")}, &result), kCmdNotFound);
    EXPECT_EQ(win::GetErrorInfo().description, L"No component named Q7");
    // The selection comes back as an array of names in the order of selecting, so R2 is before R1.
    ASSERT_EQ(Call(object, L"GetSelection", {}, &result), 0);
    ASSERT_TRUE(result.IsArray());
    std::vector<std::wstring> names;
    for (const CComVariant& v : result.array) names.push_back(v.bstrVal.str());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"R2", L"R1"}));
    EXPECT_EQ(Call(object, L"ClearSelection", {}, &result), 0);
    EXPECT_TRUE(editor->GetSelection(instances[1]).empty());

    DISPID id = 0;
    // An unknown member already fails at the name lookup. A known one called without its argument
    // fails only in Invoke, as the check below shows.
    EXPECT_EQ(object->GetIDsOfNames(L"Rotate", &id), DISP_E_UNKNOWNNAME);
    ASSERT_EQ(object->GetIDsOfNames(L"SelectComponent", &id), S_OK);
    DISPPARAMS none{nullptr, 0};
    EXPECT_EQ(object->Invoke(id, &none, &result), DISP_E_BADPARAMCOUNT);
    object->Release();
}

// Sets the design variable `w` of the schematic to a text; undone, to the one before.
class SetWidthCmd : public BrevixCommand {
public:
    // The command keeps a reference to the schematic for undo and redo, so the schematic has to
    // outlive it.
    SetWidthCmd(CCircuit& schematic, const wchar_t* text) : BrevixCommand(nullptr), m_schematic(schematic), m_text(text) {}
    bool DoIt() override
    {
        // The old text is taken before the new one is set, because undo has nothing else to go by.
        // It stays empty if there is no w yet.
        if (const Property* old = m_schematic.GetDesignVariables()->Find(L"w")) m_old = old->GetText();
        return Set(m_text);
    }
    bool UndoIt() override { return Set(m_old); }
    bool RedoIt() override { return Set(m_text); }

private:
    bool Set(const AString& text)
    {
        // The change is made on a copy and handed back through SetVariableLists. That call takes
        // all three lists, so the other two are passed on unchanged.
        PropList variables = *m_schematic.GetDesignVariables();
        variables.AddValue(L"w", text, Units::kNoUnit, Property::kVariable);
        m_schematic.SetVariableLists(std::move(variables), *m_schematic.GetLocalVariables(),
                                     *m_schematic.GetDesignParameters());
        return true;
    }
    CCircuit& m_schematic;
    AString m_text;
    AString m_old;
};

TEST_F(SchematicEditorTest, TheEditorOffersItsDependencyObjectAsInterface24)
{
    // The editor is reached as the host would do it, by interface id, and must lead to the same
    // dependency object as the direct call.
    auto* holder = static_cast<IDependencyHolder*>(editor->GetInterface(kIDependencyHolderId));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetDependencyObject(), editor->GetDependencyObject());
    EXPECT_EQ(editor->GetInterface(kICircuitInterfaceId), nullptr);
    CLayoutEditor layout(design);
    EXPECT_EQ(layout.GetInterface(kIDependencyHolderId), nullptr) << "the layout editor has none";
    // A plain design leaves its editor as it is when it joins the project.
    EXPECT_TRUE(editor->GetDependencyObject()->GetParents().empty());
}

TEST_F(SchematicEditorTest, OnceItDependsOnTheDesignEachChangeRedrawsEveryOpenView)
{
    CCircuit& schematic = design->GetSchematic();
    // The variable is set before the view opens, so the first drawing already shows 1mm.
    ASSERT_TRUE(design->ExecCommand(new SetWidthCmd(schematic, L"1mm")));
    ASSERT_TRUE(editor->OpenInstanceView(instances[0]));
    EXPECT_EQ(editor->GetDrawCount(instances[0]), 1) << "drawn when it opens";
    EXPECT_EQ(editor->GetShownVariables(instances[0]), (W{L"w=1mm"}));
    EXPECT_EQ(editor->GetDrawCount(instances[1]), 0) << "no view";

    // Not depending on the design yet: the view stays as drawn.
    ASSERT_TRUE(design->ExecCommand(new SetWidthCmd(schematic, L"2mm")));
    EXPECT_EQ(editor->GetShownVariables(instances[0]), (W{L"w=1mm"}));
    EXPECT_EQ(editor->GetChangeCount(), 0);

    // This link makes the difference: before it the 2mm command left the view at 1mm, and from
    // here on each change reaches the editor.
    ASSERT_TRUE(editor->GetDependencyObject()->AddParent(&design->GetDependencyObject(), nullptr));
    struct Step {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the design and the
        // schematic are passed in as arguments.
        bool (*run)(HierarchyDesignBase&, CCircuit&);
        const wchar_t* shown;
    };
    // The steps build on each other: 3mm is set over 2mm, so undo shows 2mm and redo 3mm again,
    // before the variation sets 4mm.
    const Step steps[] = {
        {"a command done", [](HierarchyDesignBase& d, CCircuit& c) { return d.ExecCommand(new SetWidthCmd(c, L"3mm")); },
         L"w=3mm"},
        {"undone", [](HierarchyDesignBase& d, CCircuit&) { return d.Undo(); }, L"w=2mm"},
        {"redone", [](HierarchyDesignBase& d, CCircuit&) { return d.Redo(); }, L"w=3mm"},
        {"a variation applied by the host",
         [](HierarchyDesignBase& d, CCircuit&) {
             ValueProp w(L"w", L"4mm", Units::kNoUnit, Property::kVariable);
             return d.GetDesignInstances().front()->ApplyDesignVariation({&w});
         },
         L"w=4mm"},
    };
    int draws = editor->GetDrawCount(instances[0]);
    for (const Step& step : steps) {
        ASSERT_TRUE(step.run(*design, schematic)) << step.what;
        // The expected count goes up by one with each step, so a change that draws twice fails
        // just as one that does not draw.
        EXPECT_EQ(editor->GetDrawCount(instances[0]), ++draws) << step.what;
        EXPECT_EQ(editor->GetShownVariables(instances[0]), (W{step.shown})) << step.what;
        EXPECT_EQ(editor->GetDrawCount(instances[1]), 0) << step.what << ": a closed view is not drawn";
    }
    // The four steps are four changes; the 2mm command came before the link and is not among them.
    EXPECT_EQ(editor->GetChangeCount(), 4);

    // A variation the host refuses changes nothing and tells nobody.
    ValueProp unknown(L"len", L"1mm", Units::kNoUnit, Property::kVariable);
    EXPECT_FALSE(instances[0]->ApplyDesignVariation({&unknown}));
    EXPECT_EQ(editor->GetChangeCount(), 4);

    // An editor that goes leaves the design's dependents.
    ASSERT_TRUE(design->RemoveEditor(CSchematicEditor::kName));
    // The editor is gone here and its pointer must not be used. The last command shows that the
    // design still takes changes with nobody depending on it.
    EXPECT_TRUE(design->GetDependencyObject().GetDependents().empty());
    EXPECT_TRUE(design->ExecCommand(new SetWidthCmd(schematic, L"5mm")));
}

}  // namespace
