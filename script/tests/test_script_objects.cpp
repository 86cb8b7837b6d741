// The scripting objects as a script reaches them: through IDispatch, by member name, with
// variant arguments; every outcome a command-error code through ComReturn.
#include <gtest/gtest.h>

#include "script/tests/ScriptTestFixture.h"
#include "setups/tests/SetupsTestDesktop.h"

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/tests/ProductDesignHelpers.h"
#include "netlist/CircuitDataBlocks.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSource.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/host/core/tests/FullDisk.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/values/Variable.h"
#include "script/OrvelSimScriptClasses.h"
#include "script/ScriptDispatch.h"
#include "setups/DCSetup.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetupMgr.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace script_testing;

namespace {

// Port P1 with the DC source V1 added through the source module, the script record cleared.
void PlacePortWithSource(COrvelSimDesign* design)
{
    product_testing::PlacePort(design, L"P1", L"1");
    // The ASSERT returns from this helper alone, not from the test that calls it. That is why the
    // tests call it inside ASSERT_NO_FATAL_FAILURE; without that they would run on with no V1 in
    // the design.
    AString out, err;
    ASSERT_TRUE(design->GetScriptModule(L"Source")->RunScriptCommand(
        L"AddPortSource", {ScriptArgInfo(AString(), L"P1"), ScriptArgInfo(AString(), L"vsdc"), ScriptArgInfo(AString(), L"V1")},
        out, err))
        << err.UTF8();
    // Placing the port and the source is only preparation. With the record emptied here, a test
    // can compare Recorded() with exactly the commands of its own calls, or expect it to be empty.
    design->GetCommandProcessor().ClearScriptRecord();
}

TEST_F(ScriptObjectsTest, ModulesAreFoundByNameIgnoringCase)
{
    for (const wchar_t* name : {L"datablock", L"DATABLOCK", L"SimSetup", L"simsetup"}) {
        const Outcome o = Call(script, L"GetModule", {name});
        EXPECT_EQ(o.code, 0) << name;
        EXPECT_EQ(o.result.vt, VT_DISPATCH) << name;
    }
    // A lookup that finds nothing still comes back as a completed call: the failure is told by the
    // code and a text that quotes the name asked for, and the result variant stays empty, so no
    // stale object can be taken from it.
    const Outcome missing = Call(script, L"GetModule", {L"Nothing"});
    EXPECT_EQ(missing.code, 536);
    EXPECT_EQ(missing.text, L"Unable to locate manager: Nothing");
    EXPECT_EQ(missing.result.vt, VT_EMPTY);
}

// These refusals come from the dispatch layer itself, before a member does any work. They are
// therefore read from the HRESULT of the call and not from the command-error code that the members
// answer with.
TEST_F(ScriptObjectsTest, DispatchRefusesUnknownMembersAndWrongArguments)
{
    DISPID id = 0;
    EXPECT_EQ(script->GetIDsOfNames(L"NoSuchMember", &id), DISP_E_UNKNOWNNAME);
    // Member names are matched ignoring case, so the lower-case spelling yields the id of
    // GetModule. The number is checked too, because an automation client may keep an id and call
    // by it without asking for the name again.
    EXPECT_EQ(script->GetIDsOfNames(L"getmodule", &id), S_OK);
    EXPECT_EQ(id, 2);
    CComVariant result;
    EXPECT_EQ(script->Invoke(99, nullptr, &result), DISP_E_MEMBERNOTFOUND);
    // The count of the arguments and their types are told apart: no argument at all is a bad
    // count, while one argument of the wrong type (a number where a name belongs) is a mismatch.
    EXPECT_EQ(Call(script, L"GetModule").hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(script, L"GetModule", {5}).hr, DISP_E_TYPEMISMATCH);
}

// The rows run in order on one design, so each starts from the blocks the row above left: Temp is
// added, edited, renamed to Ambient and at last deleted. A row moved or inserted changes what the
// rows below it must expect.
TEST_F(ScriptObjectsTest, DataBlocksAddEditRenameDelete)
{
    IDispatch* blocks = Module(L"DataBlock");
    ASSERT_NE(blocks, nullptr);
    CCSDataBlockMgr* manager = design->GetDataBlockMgr();
    struct Step {
        const wchar_t* member;
        Args args;
        long code;
        std::vector<std::wstring> names;  // the manager's blocks afterwards
    };
    const Step steps[] = {
        {L"AddTemperatureDataBlock", {Temperature(L"Temp", L"25")}, 0, {L"Temp"}},
        // One temperature block per design, whatever the arguments.
        {L"AddTemperatureDataBlock", {Temperature(L"Other", L"30")}, 531, {L"Temp"}},
        {L"EditTemperatureDataBlock", {L"temp", Temperature(L"Temp", L"40")}, 0, {L"Temp"}},
        {L"EditTemperatureDataBlock", {L"Missing", Temperature(L"Temp", L"40")}, 515, {L"Temp"}},
        {L"Rename", {L"TEMP", L"Ambient"}, 0, {L"Ambient"}},
        {L"Rename", {L"Temp", L"X"}, 515, {L"Ambient"}},
        {L"Delete", {L"nothing"}, 515, {L"Ambient"}},
        // A key without its value is not an argument block.
        {L"EditTemperatureDataBlock", {L"Ambient", Block(L"temperatureblock", {L"name="})}, 9, {L"Ambient"}},
        {L"Delete", {L"ambient"}, 0, {}},
    };
    for (const Step& s : steps) {
        const Outcome o = Call(blocks, s.member, s.args);
        EXPECT_EQ(o.code, s.code) << std::wstring(s.member) << L": " << o.text;
        // The names are compared after refused calls as well, which shows that a code such as 515
        // or 531 left the manager's blocks untouched.
        EXPECT_EQ(BlockNames(manager), s.names) << std::wstring(s.member);
    }
    const Outcome again = Call(blocks, L"AddTemperatureDataBlock", {Temperature(L"Temp", L"25")});
    EXPECT_EQ(again.code, 0) << "after the delete a temperature block can be added again";
    // Ten calls were made and five succeeded, and just those five are in the record, in call
    // order. The script's Delete is recorded under the name Remove, so the recorded name need not
    // be the member that was called.
    EXPECT_EQ(Recorded(), (std::vector<std::wstring>{L"DataBlock.AddTemperatureDataBlock",
                                                     L"DataBlock.EditTemperatureDataBlock", L"DataBlock.Rename",
                                                     L"DataBlock.Remove", L"DataBlock.AddTemperatureDataBlock"}));
}

// The automation route takes a temperature as the temperature dialog does: a text that is
// no temperature (another kind, empty, not finite, below absolute zero) is refused with code
// 9 and a text naming it, and nothing is added or changed.
TEST_F(ScriptObjectsTest, TemperaturesThatAreNoTemperatureAreRefused)
{
    IDispatch* blocks = Module(L"DataBlock");
    ASSERT_NE(blocks, nullptr);
    CCSDataBlockMgr* manager = design->GetDataBlockMgr();
    // The cases mark the borders of what is taken. 3GHz is refused for its unit while 3G, which
    // has none, passes; 1e400 exceeds the largest double (about 1.8e308) and so counts as not
    // finite; -300cel lies below absolute zero at -273.15 degrees Celsius.
    const struct {
        const wchar_t* text;
        const wchar_t* why;  // null: taken
    } cases[] = {
        {L"3F", L"'3F' is not a temperature."},    {L"5ns", L"'5ns' is not a temperature."},
        {L"", L"The temperature is empty."},       {L"nan", L"'nan' is not a finite number."},
        {L"inf", L"'inf' is not a finite number."}, {L"1e400", L"'1e400' is not a finite number."},
        {L"3GHz", L"'3GHz' is not a temperature."}, {L"-300cel", L"ERROR: Temperature is less than absolute zero"},
        {L"2*x", L"'2*x' cannot be read as a temperature."},
        {L"25cel", nullptr}, {L"300kel", nullptr}, {L"25", nullptr}, {L"3G", nullptr},
    };
    for (const auto& c : cases) {
        const Outcome added = Call(blocks, L"AddTemperatureDataBlock", {Temperature(L"T", c.text)});
        EXPECT_EQ(added.code, c.why ? 9 : 0) << std::wstring(c.text) << L": " << added.text;
        if (c.why) {
            EXPECT_EQ(added.text, c.why);
        }
        EXPECT_EQ(BlockNames(manager).size(), c.why ? 0u : 1u) << std::wstring(c.text);
        // A taken temperature has to be deleted before the next case. A design holds one
        // temperature block, so with T left in place the next good text would answer 531 and the
        // count of blocks would no longer tell the cases apart.
        if (!c.why) {
            EXPECT_EQ(Call(blocks, L"Delete", {L"T"}).code, 0);
        }
    }
    // A refused edit must keep the old value, not just the block. The block starts with 25cel, the
    // edit offers 5ns, and the value text read back from the manager is still 25cel.
    ASSERT_EQ(Call(blocks, L"AddTemperatureDataBlock", {Temperature(L"T", L"25cel")}).code, 0);
    const Outcome edited = Call(blocks, L"EditTemperatureDataBlock", {L"T", Temperature(L"T", L"5ns")});
    EXPECT_EQ(edited.code, 9);
    auto* block = dynamic_cast<CTemperatureData*>(manager->FindBlock(L"T"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetValueText(), L"25cel");
}

// Adding never fails over a name already in use here: the manager appends a number until the name
// is free, ignoring case. Bias is taken as it is, bias collides and becomes bias1 in its own
// spelling, and the second Bias collides with both the plain name and number 1 and becomes Bias2.
TEST_F(ScriptObjectsTest, SetupsAddWithUniqueNamesListAndDelete)
{
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    COrvelSimSetupMgr* manager = design->GetSetupMgr();
    EXPECT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(L"Bias")}).code, 0);
    EXPECT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(L"bias")}).code, 0);
    EXPECT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(L"Bias")}).code, 0);
    EXPECT_EQ(Call(setups, L"AddAnalysisOptions", {Block(L"SimSetup", {L"Name=", L"Opts"})}).code, 0);
    EXPECT_EQ(BlockNames(manager), (std::vector<std::wstring>{L"Bias", L"bias1", L"Bias2", L"Opts"}));

    const Outcome listed = Call(setups, L"GetSetups");
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(Texts(listed.result), (std::vector<std::wstring>{L"Bias", L"bias1", L"Bias2"}))
        << "option blocks are not setups";

    EXPECT_EQ(Call(setups, L"Rename", {L"BIAS2", L"Third"}).code, 0);
    // Unlike adding, a rename does not look for a free name. It refuses with 531, and since names
    // are compared ignoring case, bias is already held by Bias.
    EXPECT_EQ(Call(setups, L"Rename", {L"Third", L"bias"}).code, 531) << "a name another block holds";
    EXPECT_EQ(Call(setups, L"Delete", {L"BIAS1"}).code, 0);
    EXPECT_EQ(Call(setups, L"Delete", {L"bias1"}).code, 515);
    // An edit of another kind is not applied to a DC setup.
    EXPECT_EQ(Call(setups, L"EditTransient", {L"Bias", Block(L"SimSetup", {L"Name=", L"Bias"})}).code, 515);
    // The name inside the argument block is applied as well, so an edit can rename: the setup is
    // found as bias and is called Renamed afterwards. It keeps its place at the front of the list.
    EXPECT_EQ(Call(setups, L"EditDCAnalysis", {L"bias", DCSetup(L"Renamed")}).code, 0);
    EXPECT_EQ(BlockNames(manager), (std::vector<std::wstring>{L"Renamed", L"Third", L"Opts"}));
    const Outcome variations = Call(setups, L"GetAvailableVariations", {L"Renamed"});
    EXPECT_EQ(variations.code, 0) << "a setup's solution without runs lists no variation";
    EXPECT_TRUE(variations.result.IsArray() && variations.result.array.empty());
    // An unknown setup and a setup without runs are different outcomes: the first is an error with
    // 515, the second a success with an empty array.
    EXPECT_EQ(Call(setups, L"GetAvailableVariations", {L"Nothing"}).code, 515);

    const std::vector<std::wstring> recorded = Recorded();
    // The size is asserted first because front() and back() on an empty vector are undefined. Only
    // the two ends of the record are compared, not the commands in between.
    ASSERT_GE(recorded.size(), 4u);
    EXPECT_EQ(recorded.front(), L"SimSetup.AddDCAnalysis");
    EXPECT_EQ(recorded.back(), L"SimSetup.EditDCAnalysis");
}

// The values -1 and 4 lie outside the range of modes and 0 lies in it. The record is checked
// before the accepted call, so nothing that call might record can blur the result for the refused
// ones.
TEST_F(ScriptObjectsTest, BiasDisplayModesOutsideTheRangeRecordNothing)
{
    for (LONG mode : {-1, 4}) {
        const Outcome o = Call(script, L"SetBiasPointDisplay", {CComVariant(mode, VT_I4)});
        EXPECT_EQ(o.code, 514) << mode;
    }
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(Call(script, L"SetBiasPointDisplay", {0}).code, 0);
}

TEST_F(ScriptObjectsTest, NetlistExportNamesTheFileAfterTheDesign)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvic_script_netlist";
    std::filesystem::create_directories(dir);
    const std::filesystem::path old = std::filesystem::current_path();
    // With an empty path the export names the file after the design and writes it to the current
    // directory, so the test moves into a folder of its own first. Otherwise Amp.netlist would
    // land wherever the tests were started.
    std::filesystem::current_path(dir);
    const Outcome o = Call(script, L"ExportNetlist", {L"", L""});
    const Outcome named = Call(script, L"ExportNetlist", {L"NoSuchSetup", (dir / "given.net").wstring()});
    // The old directory is restored before anything is checked and before the folder is removed at
    // the end, so that later tests do not run in a directory that no longer exists.
    std::filesystem::current_path(old);
    EXPECT_EQ(o.code, 0) << o.text;
    EXPECT_TRUE(std::filesystem::exists(dir / "Amp.netlist"));
    EXPECT_EQ(named.code, 0) << "a setup name that names no setup writes the circuit netlist alone";
    EXPECT_TRUE(std::filesystem::exists(dir / "given.net"));
    // A directory of that name exists afterwards, but no netlist was written to it.
    for (const std::filesystem::path& target : {dir / "no" / "such" / "dir.net", dir}) {
        const Outcome bad = Call(script, L"ExportNetlist", {L"", target.wstring()});
        EXPECT_EQ(bad.code, 518) << target;
        EXPECT_TRUE(bad.text.starts_with(L"Cannot open file ")) << "the cause follows: " << AString(bad.text).UTF8();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptObjectsTest, NetlistExportReplacesTheFileWholeOrLeavesItAsItWas)
{
    // The process id in the name keeps test runs that are going on at the same time out of each
    // other's folder. The removal that follows clears what an earlier process with the same id may
    // have left, which matters because the folder's full listing is compared at the end.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarvic_script_netlist_atomic_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A file that cannot be opened gives an empty string. The later check that the netlist is not
    // empty therefore fails for a missing file as well as for an empty one.
    auto bytesOf = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed
    // and the file is closed before the next line uses it.
    auto write = [](const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    };
    // A link at the name is replaced by the netlist; what it pointed at keeps its bytes.
    write(dir / "target.txt", "kept\n");
    std::filesystem::create_symlink(dir / "target.txt", dir / "link.net");
    ASSERT_EQ(Call(script, L"ExportNetlist", {L"", (dir / "link.net").wstring()}).code, 0);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.net"));
    EXPECT_EQ(bytesOf(dir / "target.txt"), "kept\n");
    const std::string netlist = bytesOf(dir / "link.net");
    EXPECT_FALSE(netlist.empty());
    // A write that fails part way (a full disk) answers 518 with the cause, keeps the
    // earlier file and leaves nothing else in the folder.
    write(dir / "old.net", "earlier netlist\n");
    // The outcome is declared outside the block that holds the full disk, because it is examined
    // after that block. The reads and the directory listing below thus happen with the simulated
    // condition already over.
    Outcome full;
    {
        FullDisk disk;
        // If the condition could not be set up, the export would succeed and the checks below
        // would fail for a misleading reason, so the test stops here instead.
        ASSERT_TRUE(disk.Held());
        full = Call(script, L"ExportNetlist", {L"", (dir / "old.net").wstring()});
    }
    EXPECT_EQ(full.code, 518);
    EXPECT_TRUE(full.text.starts_with(L"Cannot open file ")) << AString(full.text).UTF8();
    EXPECT_NE(full.text.find(L"File too large"), std::wstring::npos) << AString(full.text).UTF8();
    EXPECT_EQ(bytesOf(dir / "old.net"), "earlier netlist\n");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with the list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"link.net", "old.net", "target.txt"})) << "no temporary file stays";
    std::filesystem::remove_all(dir);
}

// The first argument has to be the design's present name; Other is not, so the call answers 515
// and the design stays Amp. The accepted rename is a single undoable step: Undo gives Amp back,
// the first Redo applies it again and the second finds nothing.
TEST_F(ScriptObjectsTest, RenamingTheDesignUnderAnotherOldNameIsRefusedAndDoesNothing)
{
    EXPECT_EQ(Call(script, L"RenameDesign", {L"Other", L"New"}).code, 515);
    EXPECT_EQ(design->GetName(), AString(L"Amp"));
    EXPECT_EQ(Call(script, L"RenameDesign", {L"Amp", L"Amp2"}).code, 0);
    EXPECT_EQ(design->GetName(), AString(L"Amp2"));
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(design->GetName(), AString(L"Amp"));
    EXPECT_EQ(Call(script, L"Redo").code, 0);
    EXPECT_EQ(Call(script, L"Redo").code, 515) << "nothing left to redo";
}

TEST_F(ScriptObjectsTest, PortsAndSourcesNotPresentFailWith515)
{
    for (const wchar_t* member : {L"DeletePort", L"DeleteSource"}) EXPECT_EQ(Call(script, member, {L"P9"}).code, 515);
    for (const wchar_t* member : {L"RenamePort", L"RenameSource"})
        EXPECT_EQ(Call(script, member, {L"P9", L"P10"}).code, 515);
    // The missing port is told before the edit is looked at: the same empty Edit block on a port
    // that exists answers 9, as the test of port edits shows.
    EXPECT_EQ(Call(script, L"EditPort", {L"P9", Block(L"Edit", {})}).code, 515);
}

TEST_F(ScriptObjectsTest, PortsRenamedAndDeletedThroughTheirCommands)
{
    product_testing::PlacePort(design, L"P1", L"1");
    design->GetCommandProcessor().ClearScriptRecord();
    EXPECT_EQ(Call(script, L"RenamePort", {L"p1", L"In"}).code, 0);
    CCSPortMgr* ports = design->GetPortMgr();
    // The count is asserted because front() is used on the next line.
    ASSERT_EQ(ports->GetPorts().size(), 1u);
    // The new name is read from the InterfacePort property, which is where the rename puts it. The
    // port itself is still addressed as P1 by the delete below, so a rename does not change the
    // name this lookup uses.
    const Property* interfaceName = ports->GetPorts().front()->FindProperty(L"InterfacePort");
    ASSERT_NE(interfaceName, nullptr);
    EXPECT_EQ(interfaceName->GetText(), AString(L"In"));
    EXPECT_EQ(Call(script, L"DeletePort", {L"P1"}).code, 0);
    EXPECT_TRUE(ports->GetPorts().empty());
    EXPECT_EQ(Recorded(), (std::vector<std::wstring>{L"Port.RenamePort", L"Port.DeletePort"}));
}

// A new port or source name that would end its netlist statement is refused at once,
// nothing renamed and nothing recorded.
TEST_F(ScriptObjectsTest, NamesThatWouldEndTheirStatementAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(PlacePortWithSource(design));
    // The check covers more than the line feed: a lone carriage return, the pair of both, the
    // Unicode line separator U+2028 and the next-line character U+0085 each count as a line break.
    // In a netlist written line by line, the rest of such a name would begin a statement of its
    // own.
    for (const wchar_t* name : {L"P\n.include evil", L"P\r.include evil", L"P\r\n.end", L"P\u2028x", L"P\u0085x"}) {
        // Ports and sources are held to the same rule, so each name goes through both rename
        // members. The old names P1 and V1 stay valid throughout the loop because no call
        // succeeds.
        for (const auto& [member, old] : {std::pair{L"RenamePort", L"P1"}, std::pair{L"RenameSource", L"V1"}}) {
            const Outcome renamed = Call(script, member, {old, name});
            EXPECT_EQ(renamed.code, 9) << AString(member).UTF8();
            EXPECT_NE(renamed.text.find(L"cannot be written into the netlist: it holds a line break"), std::wstring::npos)
                << AString(renamed.text).UTF8();
        }
    }
    EXPECT_EQ(design->GetPortMgr()->GetPorts().front()->GetName(), AString(L"P1"));
    // FindSource gives an iterator into the manager's list, so a source that was found is one that
    // differs from the end of GetSources().
    EXPECT_NE(design->GetSourceMgr()->FindSource(L"V1"), design->GetSourceMgr()->GetSources().end());
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(ScriptObjectsTest, ReportsNeedASolutionAndTracesAndRemovalsAlwaysSucceed)
{
    // Made from a solved analysis in test_report_exports.cpp; here no block names a solution.
    EXPECT_EQ(Call(script, L"CreateReport", {Block(L"Gain", {})}).code, 9);
    // A plain array of values, without a block's name, is refused with the same code as a named
    // block that holds no solution and no traces.
    EXPECT_EQ(Call(script, L"CreateReport", {CComVariant(Args{1, 2})}).code, 9);
    EXPECT_TRUE(Texts(Call(script, L"GetReportNames").result).empty());
    EXPECT_EQ(Call(script, L"DeleteReport", {L"nothing"}).code, 0) << "always a success";
    EXPECT_EQ(Call(script, L"DeleteAllReports").code, 0);
}

TEST_F(ScriptObjectsTest, DesignSettingsAreRecordedCommands)
{
    EXPECT_EQ(Call(script, L"SetRunERC", {1}).code, 0);
    EXPECT_EQ(Call(script, L"SetSparamDefinition", {0}).code, 0);
    const std::vector<std::wstring> recorded = Recorded();
    // Asserted and not just expected, because the two entries are indexed below. They come in call
    // order, and each recorded text has to contain the name of its setting.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_NE(recorded[0].find(L"RunERCBeforeSimulation"), std::wstring::npos);
    EXPECT_NE(recorded[1].find(L"UseCircuitSparameterDefinition"), std::wstring::npos);
}

// A key and the value after it become one named item, and a nested block is an item by itself.
// Outer therefore has four items: a, b, list and Inner, with the list at index 2 and Inner at
// index 3. An array without a name becomes a list, not a block.
TEST(ScriptArguments, VariantArraysBecomeArgumentBlocks)
{
    ScriptArgInfo arg;
    AString error;
    const CComVariant v =
        Block(L"Outer", {L"a=", 1, L"b=", L"text", L"list=", CComVariant(Args{1, 2.5}), Block(L"Inner", {L"c=", true})});
    ASSERT_TRUE(ScriptArgFromVariant(v, arg, error)) << error.UTF8();
    EXPECT_EQ(arg.GetKind(), ScriptArgInfo::kBlock);
    EXPECT_EQ(arg.GetName(), AString(L"Outer"));
    ASSERT_EQ(arg.GetList().size(), 4u);
    EXPECT_EQ(arg.GetList()[2].GetKind(), ScriptArgInfo::kList);
    EXPECT_EQ(arg.GetList()[3].GetName(), AString(L"Inner"));

    struct Bad {
        const char* what;
        CComVariant v;
    };
    // Each entry breaks a different rule of the conversion: a variant that holds nothing, a key
    // with nothing after it, a value in a block with no key before it, and an object, which has no
    // counterpart among the argument kinds.
    const Bad bad[] = {
        {"empty", CComVariant()},
        {"key without value", Block(L"B", {L"k="})},
        {"unnamed value in a block", Block(L"B", {5})},
        {"object", CComVariant(static_cast<IUnknown*>(nullptr))},
    };
    for (const Bad& b : bad) {
        AString e;
        EXPECT_FALSE(ScriptArgFromVariant(b.v, arg, e)) << b.what;
        // A failed conversion has to give its reason too, since a script's caller learns of the
        // failure through that text.
        EXPECT_FALSE(e.IsEmpty()) << b.what;
    }
}

}  // namespace

namespace {

TEST_F(ScriptObjectsTest, VariablesAndPropertiesReadAndChanged)
{
    PropList designVariables;
    designVariables.AddVariableProp(Variable(AString(L"len"), AString(L"2mm")));
    // Only the first of the three lists holds a variable. GetVariables then returns len alone, and
    // LEN finds it because variable names are looked up ignoring case.
    design->GetSchematic().SetVariableLists(std::move(designVariables), PropList(), PropList());
    const Outcome variables = Call(script, L"GetVariables");
    EXPECT_EQ(Texts(variables.result), std::vector<std::wstring>{L"len"});
    const Outcome value = Call(script, L"GetVariableValue", {L"LEN"});
    std::wstring text;
    ASSERT_TRUE(value.result.GetText(text)) << value.text;
    EXPECT_EQ(text, L"2mm");
    EXPECT_EQ(Call(script, L"GetVariableValue", {L"width"}).code, 515);

    product_testing::PlacePort(design, L"P1", L"1");
    const Outcome names = Call(script, L"GetProperties", {L"PassedParameterTab", L"P1"});
    EXPECT_EQ(names.code, 0);
    const std::vector<std::wstring> listed = Texts(names.result);
    EXPECT_NE(std::find(listed.begin(), listed.end(), L"pnum"), listed.end());
    // The tab is called Tab here and PassedParameterTab in the listing above; pnum of P1 is
    // reached either way.
    EXPECT_EQ(Call(script, L"SetPropertyValue", {L"Tab", L"P1", L"pnum", L"4"}).code, 0);
    Outcome read = Call(script, L"GetPropertyValue", {L"Tab", L"P1", L"pnum"});
    ASSERT_TRUE(read.result.GetText(text));
    EXPECT_EQ(text, L"4");
    // The number goes from 1 to 4 and back to 1 with one Undo, so the whole change must sit in a
    // single command.
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    read = Call(script, L"GetPropertyValue", {L"Tab", L"P1", L"pnum"});
    ASSERT_TRUE(read.result.GetText(text));
    EXPECT_EQ(text, L"1") << "the change is one undoable command";
    struct Missing {
        const wchar_t* member;
        Args args;
    };
    // Either the object or the property can be missing, and both answer 515: Q7 is no object of
    // the schematic, while P1 exists but has no property called nothing.
    const Missing missing[] = {
        {L"GetProperties", {L"Tab", L"Q7"}},
        {L"GetPropertyValue", {L"Tab", L"P1", L"nothing"}},
        {L"SetPropertyValue", {L"Tab", L"Q7", L"pnum", L"2"}},
    };
    for (const Missing& m : missing) EXPECT_EQ(Call(script, m.member, m.args).code, 515) << m.member;
}

TEST_F(ScriptObjectsTest, SpiceImportOfAMissingFileFailsWithItsReason)
{
    const Outcome o = Call(script, L"ImportSpiceData", {L"Diode", L"/nonexistent/diode.cir"});
    EXPECT_EQ(o.code, 515);
    EXPECT_FALSE(o.text.empty());
}

}  // namespace

namespace {

// An edit is a nest of blocks: Edit, then Properties, then ChangedProps, then the property by name
// with its Value. The accepted change moves the port's number from 1 to 3, and every refusal after
// it must leave the 3 in place.
TEST_F(ScriptObjectsTest, PortEditsCommitAnEditCopyOrRecordNothing)
{
    product_testing::PlacePort(design, L"P1", L"1");
    design->GetCommandProcessor().ClearScriptRecord();
    const CComVariant change =
        Block(L"Edit", {Block(L"Properties", {Block(L"ChangedProps", {Block(L"pnum", {L"Value=", L"3"})})})});
    EXPECT_EQ(Call(script, L"EditPort", {L"p1", change}).code, 0);
    EXPECT_EQ(design->GetPortMgr()->GetPorts().front()->GetPortNumber(), 3);
    struct Refused {
        const char* what;
        CComVariant args;
        long code;
    };
    // The first entry cannot be turned into an argument block at all, because its key has no
    // value. The others can, but hold nothing that the port takes. Both kinds answer 9 and name
    // the port, and an edit that would change nothing is refused rather than reported as a
    // success.
    const Refused refused[] = {
        {"an argument array that is no block", Block(L"Edit", {L"Properties="}), 9},
        {"an item of the wrong kind (a number)", Block(L"Edit", {L"Properties=", 1}), 9},
        {"an edit that changes nothing", Block(L"Edit", {}), 9},
        {"an item the port does not take", Block(L"Bogus", {L"x=", 1}), 9},
        {"an item of the wrong kind", Block(L"Edit", {L"Properties=", L"pnum"}), 9},
        {"a block of which nothing is taken",
         Block(L"Edit", {Block(L"Properties", {Block(L"Unknown", {Block(L"pnum", {L"Value=", L"4"})})})}), 9},
    };
    for (const Refused& r : refused) {
        const Outcome o = Call(script, L"EditPort", {L"P1", r.args});
        EXPECT_EQ(o.code, r.code) << r.what;
        EXPECT_NE(o.text.find(L"port 'P1'"), std::wstring::npos) << r.what << ": the text names the port: " << AString(o.text).UTF8();
    }
    EXPECT_EQ(design->GetPortMgr()->GetPorts().front()->GetPortNumber(), 3);
    EXPECT_EQ(Recorded(), std::vector<std::wstring>{L"Port.ChangePortProperty"}) << "refusals record nothing";
}

// The same rule as for ports: an edit has to bring at least one item that is taken. The cases stop
// at different depths, from an empty Edit block to a Properties block whose only group is unknown,
// and each answers 9 with the source named in the text.
TEST_F(ScriptObjectsTest, SourceEditsOfWhichNothingIsTakenRecordNothing)
{
    ASSERT_NO_FATAL_FAILURE(PlacePortWithSource(design));
    const CComVariant refused[] = {
        Block(L"Edit", {}),
        Block(L"Bogus", {L"x=", 1}),
        Block(L"Edit", {Block(L"Sources", {})}),
        Block(L"Edit", {L"Properties=", L"vdc"}),
        Block(L"Edit", {Block(L"Properties", {Block(L"Unknown", {})})}),
    };
    for (const CComVariant& args : refused) {
        const Outcome o = Call(script, L"EditSource", {L"V1", args});
        EXPECT_EQ(o.code, 9) << AString(o.text).UTF8();
        EXPECT_NE(o.text.find(L"source 'V1'"), std::wstring::npos) << AString(o.text).UTF8();
    }
    EXPECT_TRUE(Recorded().empty());
}

}  // namespace

namespace {

TEST_F(ScriptObjectsTest, SourcesRenamedEditedAndDeletedThroughTheirCommands)
{
    ASSERT_NO_FATAL_FAILURE(PlacePortWithSource(design));
    CCSSourceMgr* sources = design->GetSourceMgr();
    // Each call below depends on the one before. The source is Vbias from here on, and the edit
    // and the delete spell it VBIAS and vbias to show that the lookup ignores case after a rename
    // too.
    EXPECT_EQ(Call(script, L"RenameSource", {L"v1", L"Vbias"}).code, 0);
    // This has to stop the test on failure, because the iterator of the same lookup is
    // dereferenced after the edit.
    ASSERT_NE(sources->FindSource(L"Vbias"), sources->GetSources().end());
    const CComVariant change =
        Block(L"Edit", {Block(L"Properties", {Block(L"NewProps", {Block(L"vdc", {L"Value=", L"3V"})})})});
    EXPECT_EQ(Call(script, L"EditSource", {L"VBIAS", change}).code, 0);
    // The source is looked up afresh after the edit, so the property is read from what the manager
    // holds once the change is committed.
    const Property* vdc = (*sources->FindSource(L"Vbias"))->FindProperty(L"vdc");
    ASSERT_NE(vdc, nullptr);
    EXPECT_EQ(vdc->GetText(), AString(L"3V"));
    EXPECT_EQ(Call(script, L"DeleteSource", {L"vbias"}).code, 0);
    EXPECT_EQ(sources->FindSource(L"Vbias"), sources->GetSources().end());
    EXPECT_EQ(Recorded(), (std::vector<std::wstring>{L"Source.RenameSource", L"Source.ChangeSourceProperty",
                                                     L"Source.DeleteSource"}));
}

}  // namespace

namespace {

// Asks the block for the text of option groups 0 to 7. A name that is not found, or a block of
// another kind, gives an empty text, so an empty result alone does not show that the block exists;
// the test of left-out items asks FindBlock first.
AString OptionsText(COrvelSimSetupMgr* manager, const wchar_t* name)
{
    AString text;
    if (auto* options = dynamic_cast<COrvelSimAnalysisOptions*>(manager->FindBlock(name)))
        for (int group = 0; group < 8; ++group) options->GetOptionsText(text, group);
    return text;
}

TEST_F(ScriptObjectsTest, AnEditStartsFromTheKindsDefaults)
{
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    COrvelSimSetupMgr* manager = design->GetSetupMgr();
    const CComVariant withOverrides = Block(
        L"SimSetup", {L"Name=", L"Opts", Block(L"ModifiedOptions", {L"dc_maxiter=", 77, L"ts_reltol=", 0.01})});
    ASSERT_EQ(Call(setups, L"AddAnalysisOptions", {withOverrides}).code, 0);
    const AString before = OptionsText(manager, L"Opts");
    EXPECT_NE(before.find(L"77"), std::wstring::npos) << before.UTF8();
    // The edit repeats ts_reltol with the value it already has and leaves out dc_maxiter, so the
    // missing 77 is the only thing that should change. An edit applied on top of the old values
    // would still show it.
    const CComVariant oneOverride =
        Block(L"SimSetup", {L"Name=", L"Opts", Block(L"ModifiedOptions", {L"ts_reltol=", 0.01})});
    ASSERT_EQ(Call(setups, L"EditAnalysisOptions", {L"opts", oneOverride}).code, 0);
    const AString after = OptionsText(manager, L"Opts");
    EXPECT_EQ(after.find(L"77"), std::wstring::npos) << "what the array leaves out returns to its default";
    // Without this, a block that had lost all its options would also pass the check for the
    // missing 77.
    EXPECT_FALSE(after.IsEmpty());
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    // The whole text is compared, so Undo has to bring back the dropped override and every other
    // option along with it.
    EXPECT_EQ(OptionsText(manager, L"Opts"), before);
}

// Items of no option are told as warnings; a call none of whose items was stored adds the
// block all the same (undo takes it back) but does not answer success. A value its option
// cannot take refuses the call: nothing is added or changed.
TEST_F(ScriptObjectsTest, OptionItemsLeftOutAreToldAndACallWithNoneStoredFails)
{
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    COrvelSimSetupMgr* manager = design->GetSetupMgr();
    // The messages may already hold some from earlier steps, so the new ones are counted against
    // this number: one item left out must give exactly one warning.
    const size_t before = Messages().GetMessages().size();
    const CComVariant mixed = Block(L"SimSetup", {L"Name=", L"Fast", Block(L"ModifiedOptions", {L"gen_resmin=", 1e-6,
                                                                                                   L"gen_reltol=", 1e-4})});
    EXPECT_EQ(Call(setups, L"AddAnalysisOptions", {mixed}).code, 0);
    const AString fast = OptionsText(manager, L"Fast");
    // The prefix gen_ belongs to the script's name for the option and is not written: gen_resmin
    // with 1e-6 becomes resmin=1e-06.
    EXPECT_NE(fast.find(L".OPTIONS resmin=1e-06\n"), std::wstring::npos) << fast.UTF8();
    EXPECT_EQ(fast.find(L"reltol"), std::wstring::npos) << fast.UTF8();
    ASSERT_EQ(Messages().GetMessages().size(), before + 1);
    EXPECT_EQ(Messages().GetMessages().back().GetMessage().GetMessageText(),
              AString(L"Solution options 'Fast': 'gen_reltol' is left out: there is no such option."));

    // The prefix is part of the name being looked up. dc_maxiter is an option and gen_maxiter is
    // not, so this block's only item is left out.
    const CComVariant unknown =
        Block(L"SimSetup", {L"Name=", L"Slow", Block(L"ModifiedOptions", {L"gen_maxiter=", 200})});
    const Outcome refused = Call(setups, L"AddAnalysisOptions", {unknown});
    EXPECT_EQ(refused.code, 9);
    EXPECT_NE(refused.text.find(L"'gen_maxiter' is left out: there is no such option."), std::wstring::npos);
    EXPECT_NE(refused.text.find(L"Solution options 'Slow': no item of the step was stored"), std::wstring::npos);
    ASSERT_NE(manager->FindBlock(L"Slow"), nullptr);
    EXPECT_EQ(OptionsText(manager, L"Slow"), AString());
    // One Undo removes Slow and leaves Fast, which shows that the call answering 9 was still a
    // command of its own in the undo history.
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(manager->FindBlock(L"Slow"), nullptr);
    EXPECT_NE(manager->FindBlock(L"Fast"), nullptr);

    // The good item comes first and the bad one second. The refusal must cover both, so the block
    // is not added with gen_resmin alone.
    const CComVariant bad = Block(L"SimSetup", {L"Name=", L"Wrong", Block(L"ModifiedOptions", {L"gen_resmin=", 1e-6,
                                                                                                  L"dc_maxiter=", L"x"})});
    const Outcome wrong = Call(setups, L"AddAnalysisOptions", {bad});
    EXPECT_EQ(wrong.code, 9);
    EXPECT_NE(wrong.text.find(L"Solution options 'Wrong': option 'dc_maxiter' cannot take 'x': 'x' is not a whole number."),
              std::wstring::npos)
        << AString(wrong.text).UTF8();
    EXPECT_EQ(manager->FindBlock(L"Wrong"), nullptr);

    // An edit alike.
    EXPECT_EQ(Call(setups, L"EditAnalysisOptions", {L"Fast", bad}).code, 9);
    EXPECT_EQ(OptionsText(manager, L"Fast"), fast);
}

// A setup text that its statement could not take is refused at once: nothing added or
// changed, the field named.
TEST_F(ScriptObjectsTest, SetupTextsThatWouldLeaveTheirStatementAreRefused)
{
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    COrvelSimSetupMgr* manager = design->GetSetupMgr();
    // The time data is a list of the step and the stop time. Only the step varies, so a refusal
    // can be traced to that one field.
    auto transient = [](const wchar_t* name, const wchar_t* step) {
        return Block(L"SimSetup", {L"Name=", name, L"TransientData=", CComVariant(Args{step, L"10ns"})});
    };
    ASSERT_EQ(Call(setups, L"AddTransient", {transient(L"Good", L"0.1ns")}).code, 0);
    const size_t blocks = manager->GetDataBlocks().size();
    // Blanks are refused along with line breaks, because the statement separates its fields by
    // them: 0.1 ns would be read as two fields, and the stop time would move one place along.
    for (const wchar_t* step : {L"0.1ns\n.include evil", L"0.1ns\r.include evil", L"0.1ns\tx", L"0.1 ns"}) {
        const Outcome added = Call(setups, L"AddTransient", {transient(L"Bad", step)});
        EXPECT_EQ(added.code, 9);
        EXPECT_NE(added.text.find(L"setup 'Bad': the step text cannot be written into the statement"), std::wstring::npos)
            << AString(added.text).UTF8();
        const Outcome edited = Call(setups, L"EditTransient", {L"Good", transient(L"Good", step)});
        EXPECT_EQ(edited.code, 9);
        EXPECT_EQ(manager->GetDataBlocks().size(), blocks);
        EXPECT_EQ(manager->FindBlock(L"Bad"), nullptr);
    }
    AString statement;
    manager->FindBlock(L"Good")->GetNetlistText(statement);
    // Comparing with position 0 checks that the statement begins with this line. The good setup
    // has been through four refused edits by now and still has its first step of 0.1ns.
    EXPECT_EQ(statement.find(L".TRAN 0.1ns 10ns\n"), 0u) << statement.UTF8();
}

}  // namespace

namespace {

TEST_F(ScriptObjectsTest, SimpleOperationsAndTheirCodes)
{
    struct Case {
        const wchar_t* member;
        Args args;
        long code;
        const wchar_t* text;
    };
    // The rows share one design and their order matters for Undo: it answers 515 because no row
    // above it leaves anything to undo. A row that changes the design would have to go below it.
    const Case cases[] = {
        {L"GetName", {}, 0, L""},
        {L"SetActiveEditor", {L"Layout"}, 536, L"CSScript.SetActiveEditor: Can't locate editor: Layout"},
        {L"ActivateDesign", {L"Amp"}, 0, L""},
        {L"ActivateDesign", {L"Filter"}, 525, L"Unable to locate Design: Filter"},
        {L"Analyze", {L"NoSetup"}, 515, L""},
        {L"Undo", {}, 515, L""},
        {L"RenameImportData", {L"Data", L"New"}, 515, L""},
        {L"RemoveImportData", {L"Data"}, 515, L""},
        {L"EditNotes", {L"tuned for 2.4 GHz"}, 0, L""},
        {L"GetContextVariables", {}, 0, L""},
        {L"ExportReport", {L"Gain", L"gain.csv", L"csv"}, 0, L""},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(script, c.member, c.args);
        EXPECT_EQ(o.code, c.code) << c.member;
        // The text is compared for each row, including those that fail: 525 and 536 explain
        // themselves, while the 515 rows answer with the code alone.
        EXPECT_EQ(o.text, c.text) << c.member;
    }
    std::wstring name;
    EXPECT_TRUE(Call(script, L"GetName").result.GetText(name));
    EXPECT_EQ(name, L"Amp");
    EXPECT_EQ(instance->GetUserNotes(), AString(L"tuned for 2.4 GHz"));
    // Starts at a value the export does not return here, so the 0 checked below must have come
    // from the call.
    LONG exported = -1;
    EXPECT_TRUE(Call(script, L"ExportReport", {L"Gain", L"gain.csv", L"csv"}).result.GetLong(exported));
    EXPECT_EQ(exported, 0) << "a failed export is a result, not an error";
    // Two members with different ids do the same work, and both ids are fixed numbers that a
    // client may have stored. The test pins the numbers and then compares the outcomes with each
    // other rather than with a set code.
    DISPID nine = 0, fortyThree = 0;
    EXPECT_EQ(script->GetIDsOfNames(L"AnalyzeAllNominal", &nine), S_OK);
    EXPECT_EQ(script->GetIDsOfNames(L"AnalyzeAllNominalSetups", &fortyThree), S_OK);
    EXPECT_EQ(nine, 9);
    EXPECT_EQ(fortyThree, 43);
    const Outcome first = Call(script, L"AnalyzeAllNominal"), second = Call(script, L"AnalyzeAllNominalSetups");
    EXPECT_EQ(first.code, second.code);
    EXPECT_EQ(first.text, second.text);
}

}  // namespace
