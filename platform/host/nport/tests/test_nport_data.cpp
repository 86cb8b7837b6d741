/*
 * Checks the N-port data objects from their plain fields up to the dialog that edits them. The
 * first two tests hold objects directly, one with a shared solution and one with engine data
 * stored under variation keys. The third sends block text through GenerateComponentData, which
 * picks the class, then writes the object out, reads it back and clones it. The last drives the
 * dialog with scripted input in place of a user, and its cases share one object, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/mfc/UiDriver.h"

// The library only carries the module's solution type; a stand-in of it serves here.
class CNetworkDataSolution {
public:
    int tag = 0;
};

TEST(NportData, DataObjectAndComponentData)
{
    CNportDataObject object;
    EXPECT_EQ(object.GetNumberOfPorts(), 0);
    EXPECT_EQ(object.GetSolution(true), nullptr);
    object.SetNumberOfPorts(1);
    object.SetItemText(AString(L"Load"));
    auto solution = std::make_shared<CNetworkDataSolution>();
    object.SetSolution(solution);
    const BaseComponentData& base = object;
    EXPECT_EQ(base.GetNumberOfPorts(), 1);
    EXPECT_EQ(base.GetItemText(), AString(L"Load"));
    // The object hands out the very solution it was given, so the pointers must match and not
    // merely the contents.
    EXPECT_EQ(object.GetSolution(false), solution.get());
    object.SetSolution(nullptr);
    EXPECT_EQ(object.GetSolution(true), nullptr);
}

TEST(NportData, FieldSolverEngineDataByVariationKey)
{
    CKreltNportDataObject link;
    INportEngineData& engine = link;
    EXPECT_EQ(engine.GetDataObject(), &link);
    EngineData_T<CNetworkDataSolution> data;
    // Stale text is planted so that the failed lookup below has to clear the caller's data as well
    // as return false.
    data.packedText = AString(L"stale");
    EXPECT_FALSE(engine.GetEngineData(AString(L"w='1'"), data));
    EXPECT_TRUE(data.IsEmpty());

    EngineData_T<CNetworkDataSolution> nominal, wide;
    nominal.packedText = AString(L"nominal text");
    wide.object = std::make_shared<CNetworkDataSolution>();
    // The empty key holds the nominal data, which later answers for w='3'.
    link.SetEngineData(AString(), nominal);
    link.SetEngineData(AString(L"w='2'"), wide);
    ASSERT_TRUE(engine.GetEngineData(AString(L"w='2'"), data));
    EXPECT_EQ(data.object, wide.object);
    EXPECT_TRUE(data.packedText.IsEmpty());
    // A key it keeps nothing for gets the nominal data.
    ASSERT_TRUE(engine.GetEngineData(AString(L"w='3'"), data));
    // The previous call left an object in data, so null here shows that a lookup replaces the
    // whole result instead of merging into it.
    EXPECT_EQ(data.object, nullptr);
    EXPECT_EQ(data.packedText, AString(L"nominal text"));
    // Requests are logged in call order under the key asked for, including the one that failed and
    // the one answered with nominal data.
    EXPECT_EQ(link.GetRequestedKeys(), (std::vector<AString>{L"w='1'", L"w='2'", L"w='3'"}));
}

TEST(NportData, ItemsGenerateTheRightObjectAndReadBack)
{
    struct Case {
        const char* text;
        bool made;
        const char* kind;
    };
    // The class follows from the items: Kind=2 alone gives the dynamic object, while Dynamic=true
    // with the same Kind=2 gives the krelt one.
    const Case cases[] = {
        {"Ports=2\nFile='a.ts'\nKind=1", true, "file"},
        {"Ports=1\nKind=2\nLinkedDesign='D1'", true, "dynamic"},
        {"Dynamic=true\nPorts=3\nKind=2", true, "krelt"},
        {"File='a.ts'", false, ""},                 // no port count
        {"Ports=-1\nFile='a.ts'", false, ""},       // impossible port count
        {"Ports=1\nKind=7", false, ""},             // unknown kind
        {"Ports=1\nFile=12", false, ""},            // a file that is no text
        {"Ports=1\nLinkedDesign=3", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        io::CBlock block;
        ASSERT_TRUE(io::ReadBlockText(std::string("{ 'NportData'\n") + c.text + "\n} 'NportData'\n", block).ok);
        CNportDataObject* made = nullptr;
        ASSERT_EQ(GenerateComponentData(block, made), c.made);
        // GenerateComponentData returns a raw pointer the caller must delete; wrapping it here
        // covers the later exits from the loop body.
        std::unique_ptr<CNportDataObject> owned(made);
        if (!c.made) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        // The most derived class is tried first, because a krelt object also passes the cast to
        // its dynamic base and would be reported as "dynamic".
        const std::string kind = dynamic_cast<CKreltNportDataObject*>(made)      ? "krelt"
                                 : dynamic_cast<CDynamicNportDataObject*>(made) ? "dynamic"
                                                                                : "file";
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(made->GetIconId(), kind == "krelt" ? 26 : 3502);
        // Written items read back into the same object.
        io::CBlock written(L"NportData");
        // The flag that selects the krelt class is put in by the test, ahead of the exchange. The
        // rewritten block below gets it too, or the two texts could not match.
        if (kind == "krelt") written << io::CBlock_named_value(L"Dynamic", io::CBlock_value(true));
        // Passing false makes the exchange write the object's items into the block.
        made->DoDataExchange(written, false);
        CNportDataObject* again = nullptr;
        ASSERT_TRUE(GenerateComponentData(written, again));
        std::unique_ptr<CNportDataObject> ownedAgain(again);
        io::CBlock rewritten(L"NportData");
        if (kind == "krelt") rewritten << io::CBlock_named_value(L"Dynamic", io::CBlock_value(true));
        again->DoDataExchange(rewritten, false);
        // Comparing the second writing with the first catches a written item that was lost or
        // altered on reading, without naming the fields.
        EXPECT_EQ(io::WriteBlockText(rewritten), io::WriteBlockText(written));
        // A copy as a button client keeps its class and data.
        std::unique_ptr<IButtonPropClient> copy(made->Clone());
        const IButtonPropClient& copied = *copy;
        const auto& original = *made;
        // For a reference to a polymorphic class typeid gives the class of the actual object, so a
        // clone cut down to a base class would fail here.
        EXPECT_EQ(typeid(copied), typeid(original));
        EXPECT_EQ(copy->GetText(), made->GetFileName());
        EXPECT_EQ(copy->GetClientKind(), AString(L"NportData"));
    }
}

TEST(NportData, ExtensionsAndTheObjectsDialog)
{
    EXPECT_EQ(GetHostFileExtension(48), AString(L".ts"));
    EXPECT_EQ(GetHostFileExtension(51), AString(L".nmf"));
    EXPECT_EQ(GetHostFileExtension(54), AString(L".enmf"));
    EXPECT_TRUE(GetHostFileExtension(1).IsEmpty());
    // The extension starts at the last dot of the file name and keeps its letter case: a.B.TS
    // gives .TS, and the dot in the folder d.ir does not count.
    EXPECT_EQ(DotExt(AString(L"c:\\d.ir\\a.B.TS")), AString(L".TS"));
    EXPECT_TRUE(DotExt(AString(L"c:/d.ir/name")).IsEmpty());
    EXPECT_TRUE(DotExt(AString()).IsEmpty());

    CNportDataObject object;
    object.SetName(AString(L"Amp"));
    object.SetFileName(AString(L"amp.ts"));
    object.SetNumberOfPorts(2);
    // The dialog shows the data; OK takes the fields, refusals keep it open, Cancel changes nothing.
    struct Case {
        const wchar_t* script;
        bool accepted;
        const wchar_t* name;
        int ports;
        size_t boxes;
    };
    // Each row starts from what the rows before it left. Cancel in the first keeps Amp with 2
    // ports; the second trims its fields and stores Load with 1 port; the three refusals leave
    // that as it is and show one message box each; the last changes just the ports, to 3.
    const Case cases[] = {
        {L"text 1002=load.s1p; text 1003=1; click 2", false, L"Amp", 2, 0},
        {L"text 1001= Load ; text 1002= load.s1p ; text 1003=1; click 1", true, L"Load", 1, 0},
        {L"text 1001= ; click 1", false, L"Load", 1, 1},
        {L"text 1003=0; click 1", false, L"Load", 1, 1},
        {L"text 1003=three; click 1", false, L"Load", 1, 1},
        {L"text 1003=3; click 1", true, L"Load", 3, 0},
    };
    for (const Case& c : cases) {
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(c.script));
        IUiDriver* was = AfxSetUiDriver(&driver);
        EXPECT_EQ(object.ShowBaseComponentDialog(), c.accepted) << AString(c.script).UTF8();
        // The previous driver goes back before the ASSERT below can leave the test, since the
        // scripted one is a local that dies with this iteration.
        AfxSetUiDriver(was);
        ASSERT_EQ(driver.Records().size(), 1u);
        EXPECT_EQ(driver.Records()[0].templateId, CNportDataDlg::kTemplateId);
        EXPECT_EQ(driver.Records()[0].messageBoxes.size(), c.boxes) << AString(c.script).UTF8();
        EXPECT_EQ(object.GetName(), AString(c.name));
        EXPECT_EQ(object.GetNumberOfPorts(), c.ports);
    }
    // This is the trimmed file name accepted in the second row; no later row touches that field.
    EXPECT_EQ(object.GetFileName(), AString(L"load.s1p"));
}
