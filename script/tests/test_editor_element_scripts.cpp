// The design scripting object's editor lookup (SetActiveEditor) and its element creation
// through the circuit manager.
#include <gtest/gtest.h>

#include "script/tests/ScriptTestFixture.h"
#include "setups/tests/SetupsTestDesktop.h"

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"

using namespace script_testing;

namespace {

class EditorScriptTest : public ScriptObjectsTest {
protected:
    // The editor object SetActiveEditor gives, held by the test.
    IDispatch* Editor(const wchar_t* name)
    {
        Outcome o = Call(script, L"SetActiveEditor", {name});
        EXPECT_EQ(o.code, 0) << o.text;
        if (o.result.vt != VT_DISPATCH || !o.result.punkVal) return nullptr;
        IDispatch* editor = nullptr;
        o.result.punkVal->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&editor));
        modules.push_back(editor);
        return editor;
    }
};

TEST_F(EditorScriptTest, TheSchematicEditorsObjectSelectsInTheInstancesView)
{
    for (const wchar_t* id : {L"R1", L"R2"}) design->GetSchematic().AddComponent(id);
    IDispatch* editor = Editor(L"schematiceditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Call(editor, L"SelectComponent", {L"R2"}).code, 0);
    EXPECT_EQ(Call(editor, L"SelectComponent", {L"R1"}).code, 0);
    EXPECT_EQ(Texts(Call(editor, L"GetSelection").result), (std::vector<std::wstring>{L"R2", L"R1"}));
    auto* schematic = dynamic_cast<IHierarchicalDesignEditor*>(design->GetEditorByName(L"SchematicEditor"));
    ASSERT_NE(schematic, nullptr);
    EXPECT_EQ(schematic->GetSelection().size(), 2u);
    EXPECT_EQ(desktop.GetActiveDesignInstance(), instance);
    EXPECT_EQ(Call(editor, L"ClearSelection").code, 0);
    EXPECT_TRUE(schematic->GetSelection().empty());

    const Outcome unknown = Call(script, L"SetActiveEditor", {L"LayoutEditor"});
    EXPECT_EQ(unknown.code, 536);
    EXPECT_EQ(unknown.text, L"CSScript.SetActiveEditor: Can't locate editor: LayoutEditor");
    EXPECT_EQ(unknown.result.vt, VT_EMPTY);
}

}  // namespace
