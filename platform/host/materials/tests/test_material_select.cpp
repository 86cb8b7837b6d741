// The material manager's selection dialog, answered by a scripted user.
#include <gtest/gtest.h>

#include "platform/host/materials/Material.h"
#include "platform/host/materials/MaterialSelectDlg.h"
#include "platform/mfc/UiDriver.h"

// Runs the material selection with a scripted user per case and checks the answer, the name handed
// back and the materials the list offered. The output starts as "keep", so the cancelled cases
// show that it was left untouched.
TEST(MaterialSelect, TheScriptedUserChoosesOrCancels)
{
    CMaterialDefMgr materials;
    materials.AddMaterial(AString(L"copper"), {{AString(L"conductivity"), 5.8e7}});
    materials.AddMaterial(AString(L"FR4"), {{AString(L"permittivity"), 4.4}});
    struct Case {
        const char* script;
        const wchar_t* current;
        bool chosen;
        const wchar_t* name;
    };
    // In the scripts 30131 is the combo box, 1 is OK and 2 is Cancel; " gold " comes back as
    // "gold" because OnOK trims it.
    const Case cases[] = {
        {"select 30131=FR4; click 1", L"copper", true, L"FR4"},
        {"text 30131= gold ; click 1", L"", true, L"gold"},
        {"click 1", L"copper", true, L"copper"},   // the current material stands
        {"click 1; click 2", L"", false, L"keep"},  // nothing chosen: OK keeps it open
        {"click 2", L"copper", false, L"keep"},
    };
    for (const Case& c : cases) {
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString::FromUTF8(c.script)));
        CScopedUiDriver scope(&driver);
        AString name(L"keep");
        EXPECT_EQ(SelectProjectMaterial(materials, 1, AString(c.current), name), c.chosen) << c.script;
        EXPECT_EQ(name, AString(c.name)) << c.script;
        // A refused OK keeps the same dialog open, so that case too leaves one record.
        ASSERT_EQ(driver.Records().size(), 1u);
        EXPECT_EQ(driver.Records()[0].lists.at(CMaterialSelectDlg::IDC_MATERIAL),
                  (std::vector<AString>{L"copper", L"FR4"}));
    }
}
