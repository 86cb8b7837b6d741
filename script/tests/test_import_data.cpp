// Imported data through the design scripting object: tables and N-port data imported,
// renamed, edited and removed by script, each an undoable recorded command.
#include <gtest/gtest.h>

#include "script/tests/ScriptTestFixture.h"

#include "network/ComplexMatrix.h"
#include "network/NetworkDataSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"

#include <cmath>
#include <complex>
#include <functional>
#include <initializer_list>
#include <limits>

using namespace script_testing;

namespace {

// S(i, j) of the test two-port at point k.
std::complex<double> S(int i, int j, int k)
{
    // The twelve values for i, j below 2 and k below 3 all differ, so swapped rows and columns or
    // mixed-up points show in a comparison. For example S(1, 0, 2) is 0.2 + 0.02 = 0.22 with the
    // imaginary part -0.03 + 0.004 = -0.026, while S(0, 1, 2) has the real part 0.37.
    return {0.1 * (i + 1) + 0.25 * j + 0.01 * k, -0.03 * (j + 1) + 0.002 * k * i};
}

// The index is the k of S(i, j, k). The loops below run over exactly three points, so a change in
// the number of entries has to be made there too.
const double kFrequencies[] = {1e9, 2e9, 3.5e9};

// A complex number travels as a list of two numbers, the real part first.
CComVariant Complex(std::complex<double> c) { return CComVariant(Args{c.real(), c.imag()}); }

// The network solution block of the two-port (a terminal solution), under `objectType`.
CComVariant SolutionBlock(const wchar_t* objectType = L"Terminal")
{
    Args points;
    for (int k = 0; k < 3; ++k) {
        // Each row becomes a block r0 or r1 that repeats the key c= once for each column, so the
        // order of the entries gives the column.
        Args rows;
        for (int i = 0; i < 2; ++i)
            rows.push_back(Block((L"r" + std::to_wstring(i)).c_str(),
                                 {L"c=", Complex(S(i, 0, k)), L"c=", Complex(S(i, 1, k))}));
        Args matrix{L"m=", 2, L"n=", 2};
        // The row blocks follow the sizes, which gives m=, 2, n=, 2, r0, r1.
        matrix.insert(matrix.end(), rows.begin(), rows.end());
        points.push_back(Block(L"DataPoint", {L"Frequency=", kFrequencies[k], Block(L"SMatrix", matrix)}));
    }
    // The two empty Port= entries match the 2x2 matrices; the number of ports and the matrix size
    // have to agree.
    return Block(L"SolutionData", {L"ObjectType=", objectType, Block(L"Ports", {L"Port=", Args{}, L"Port=", Args{}}),
                                   Block(L"Frequencies", points)});
}

// The two-port's solution block with point 1 damaged as `damage` says: "3x3" (a matrix of
// three ports), "text" (an entry that is a text), "nan" (an entry that is no number),
// "row" (the second row missing), "nofrequency", "textfrequency", "negative" (a
// frequency below zero), "nomatrix" (the point carries no matrix), "onlyy" (only a Y matrix).
CComVariant DamagedSolution(const std::string& damage)
{
    // The layout is that of SolutionBlock, built step by step so that a single place can be
    // spoiled. A text that names none of the damages, such as "none", gives a whole block.
    Args points;
    for (int k = 0; k < 3; ++k) {
        // Points 0 and 2 stay whole, so a refusal shows that one bad point in the middle is enough
        // to reject the data.
        const bool hit = k == 1;
        // For "3x3" the matrix is consistent in itself, with the extra entries filled with 0.5,
        // but the block still lists two ports.
        const int n = hit && damage == "3x3" ? 3 : 2;
        Args rows;
        for (int i = 0; i < n; ++i) {
            // The sizes written below still say 2 rows, so the block announces more than it holds.
            if (hit && damage == "row" && i == 1) continue;
            Args row;
            for (int j = 0; j < n; ++j) {
                row.push_back(L"c=");
                if (hit && damage == "text" && i == 1 && j == 0)
                    row.push_back(CComVariant(Args{L"x", 0.5}));
                else if (hit && damage == "nan" && i == 0 && j == 1)
                    row.push_back(CComVariant(Args{1.0, std::numeric_limits<double>::quiet_NaN()}));
                else
                    row.push_back(Complex(i < 2 && j < 2 ? S(i, j, k) : 0.5));
            }
            rows.push_back(Block((L"r" + std::to_wstring(i)).c_str(), row));
        }
        Args matrix{L"m=", n, L"n=", n};
        matrix.insert(matrix.end(), rows.begin(), rows.end());
        Args point;
        // For "nofrequency" the key is left out together with its value; "textfrequency" and
        // "negative" keep the key and spoil the value.
        if (!hit || damage != "nofrequency") {
            point.push_back(L"Frequency=");
            if (hit && damage == "textfrequency")
                point.push_back(L"fast");
            else
                point.push_back(hit && damage == "negative" ? -kFrequencies[k] : kFrequencies[k]);
        }
        // "onlyy" stores the same numbers under YMatrix, so the point has a matrix but no S
        // matrix.
        if (!hit || damage != "nomatrix")
            point.push_back(Block(hit && damage == "onlyy" ? L"YMatrix" : L"SMatrix", matrix));
        points.push_back(Block(L"DataPoint", point));
    }
    return Block(L"SolutionData", {L"ObjectType=", L"Terminal", Block(L"Ports", {L"Port=", Args{}, L"Port=", Args{}}),
                                   Block(L"Frequencies", points)});
}

CComVariant NportBlock(const wchar_t* name = L"NPortData", const wchar_t* objectType = L"Terminal")
{
    // The block carries no Name=, so the import chooses the item's name and the tests read it back
    // through Names().
    return Block(name, {L"File=", L"amp.s2p", SolutionBlock(objectType)});
}

// A table of the given rows: a list of rows, also when it holds one (a single braced row
// could otherwise be taken for the list itself).
CComVariant Table(std::initializer_list<Args> rows, const wchar_t* name = L"DataTable")
{
    // The column names and units come first, then Row= is repeated once per row. The rows {1, 2}
    // and {3, 4} end as Row=, [1, 2], Row=, [3, 4].
    Args items{L"ColumnNames=", Args{L"Freq", L"Gain"}, L"ColumnUnits=", Args{L"GHz", L"dB"}};
    for (const Args& r : rows) {
        items.push_back(L"Row=");
        // Wrapping the row in a variant keeps it as one nested item, so its cells do not run into
        // the list around it.
        items.push_back(CComVariant(r));
    }
    return Block(name, items);
}

// The helpers look at the imported data from the host's side, past the script object, so a test
// can compare what a call reported with what the project holds.
class ImportDataTest : public ScriptObjectsTest {
protected:
    BaseSolutionManager* Manager() { return design->GetISolutionMgr(); }
    // The imported items as the project keeps them.
    std::string State()
    {
        // The items are written out as they would be stored and turned into text. Two equal texts
        // mean that no stored detail changed, which is a stricter check than comparing names.
        io::CBlock block{AString(L"Design")};
        Manager()->WriteImportedData(block);
        return io::WriteBlockText(block);
    }
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const ImportDataSetup* item : Manager()->GetImportedData()) names.push_back(item->GetName());
        return names;
    }
    const NportImportDataSolution* Nport(const wchar_t* name)
    {
        // Null means either that no item has this name or that the item is not N-port data, such
        // as a table.
        return dynamic_cast<const NportImportDataSolution*>(FindImportDataSolution(Manager(), AString(name)));
    }
    // Every S value of the network solution at the test's frequencies against the
    // two-port's (relative 1e-12).
    void ExpectTwoPort(const CNetworkDataSolution* network)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test runs on
        // with the failure recorded.
        ASSERT_NE(network, nullptr);
        ASSERT_EQ(network->GetNumPorts(), 2);
        for (int k = 0; k < 3; ++k) {
            CNetworkData* point = const_cast<CNetworkDataSolution*>(network)->FindDataPoint(kFrequencies[k], 0, false);
            ASSERT_NE(point, nullptr) << k;
            const ComplexMatrix* s = point->GetSMatrix(false);
            ASSERT_NE(s, nullptr) << k;
            // The limit scales with the size of the expected value, which is at least 0.1 for
            // these entries, so it cannot shrink to zero. The message counts ports from 1, as in
            // S(2,1).
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    EXPECT_LE(std::abs(std::complex<double>((*s)(i, j).re, (*s)(i, j).im) - S(i, j, k)), 1e-12 * std::abs(S(i, j, k)))
                        << "S(" << i + 1 << "," << j + 1 << ") at point " << k;
        }
    }
};

TEST_F(ImportDataTest, TablesImportedRenamedEditedRemovedEachUndoable)
{
    struct Step {
        const wchar_t* member;
        Args args;
        long code;
        std::vector<std::wstring> names;  // the items afterwards
    };
    // The steps run in order on one project, and names lists what is left after each. The items
    // are found without regard to case (gain, LOSS), a cell may be a number or a text such as
    // "10.5", and the edit with an empty fourth argument leaves the item called Loss.
    const Step steps[] = {
        {L"ImportData", {Table({Args{1, L"10.5"}, Args{2.5, 12}}), L"Gain", 1}, 0, {L"Gain"}},
        {L"ImportData", {Table({Args{1, 2}}), L"Loss", 0}, 0, {L"Gain", L"Loss"}},
        {L"RenameImportData", {L"gain", L"Gain2"}, 0, {L"Gain2", L"Loss"}},
        {L"EditImportData", {L"Loss", 0, L"loss.csv", L"", Table({Args{3, 4}, Args{5, 6}}), 0}, 0, {L"Gain2", L"Loss"}},
        {L"RemoveImportData", {L"LOSS"}, 0, {L"Gain2"}},
    };
    // The list starts with the state before the first step, so states[i] is the state before step
    // i and states[i + 1] the one after it.
    std::vector<std::string> states{State()};
    for (const Step& s : steps) {
        const Outcome o = Call(script, s.member, s.args);
        EXPECT_EQ(o.code, s.code) << std::wstring(s.member) << L": " << o.text;
        EXPECT_EQ(Names(), s.names) << std::wstring(s.member);
        states.push_back(State());
    }
    auto* gain = dynamic_cast<const DataTableSolution*>(FindImportDataSolution(Manager(), AString(L"Gain2")));
    ASSERT_NE(gain, nullptr);
    // The 1 passed at the import marks the table as linked, and the rename to Gain2 must not lose
    // that.
    EXPECT_TRUE(gain->IsLinked());
    // The text "10.5" is kept as the number 10.5, beside cells that were numbers from the start.
    EXPECT_EQ(gain->GetFormat().GetRows(), (std::vector<std::vector<double>>{{1, 10.5}, {2.5, 12}}));
    EXPECT_EQ(gain->GetFormat().GetColumns()[1].unit, AString(L"dB"));
    // Every command is one undo step that gives back the state before it; redo the one after.
    for (size_t i = std::size(steps); i > 0; --i) {
        ASSERT_EQ(Call(script, L"Undo").code, 0);
        // With five steps the first undo has i = 5 and must give states[4], where Loss is back
        // with its edited rows.
        EXPECT_EQ(State(), states[i - 1]) << "undo of " << std::wstring(steps[i - 1].member);
    }
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_EQ(Call(script, L"Redo").code, 0);
        EXPECT_EQ(State(), states[i + 1]) << "redo of " << std::wstring(steps[i].member);
    }
    // The list is read after five undos and five redos and still holds the five commands, so undo
    // and redo add no entries of their own.
    const std::vector<std::wstring> recorded = Recorded();
    EXPECT_EQ(recorded, (std::vector<std::wstring>{L".ImportData", L".ImportData", L".RenameImportData",
                                                   L".EditImportData", L".RemoveImportData"}));
}

TEST_F(ImportDataTest, NportDataTakesItsPathByTheBlockNameAndKeepsTheSParameters)
{
    // The lower-case block name must still choose the N-port path, so the name is matched without
    // regard to case.
    const Outcome o = Call(script, L"ImportData", {NportBlock(L"nportdata"), L"ignored", 1});
    ASSERT_EQ(o.code, 0) << o.text;
    ASSERT_EQ(Names().size(), 1u);
    const NportImportDataSolution* nport = Nport(Names().front().c_str());
    ASSERT_NE(nport, nullptr) << "the N-port path, not a table";
    EXPECT_NE(Names().front(), L"ignored") << "the name argument is not used";
    EXPECT_EQ(nport->GetDataObject().GetFileName(), AString(L"amp.s2p"));
    EXPECT_EQ(nport->GetDataObject().GetNumberOfPorts(), 2);
    ExpectTwoPort(const_cast<NportImportDataSolution*>(nport)->GetNetworkDataSolution(AString(), id::invalidID));

    // The data as the project keeps it reads back whole into another manager.
    io::CBlock stored{AString(L"Design")};
    ASSERT_TRUE(Manager()->WriteImportedData(stored));
    // A fresh manager shares nothing with the design's, so whatever is found in it came from the
    // stored block.
    BaseSolutionManager reopened;
    EXPECT_EQ(reopened.ReadImportedData(stored), io::kReadOK) << io::WriteBlockText(stored);
    const auto* back = dynamic_cast<NportImportDataSolution*>(FindImportDataSolution(&reopened, AString(Names().front())));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDataObject().GetFileName(), AString(L"amp.s2p"));
    ExpectTwoPort(const_cast<NportImportDataSolution*>(back)->GetNetworkDataSolution(AString(), id::invalidID));
    // The next number must lie above the stored setup's, or a new setup could get the number of
    // one that was just read.
    EXPECT_GT(reopened.FetchNextUniqueID(), back->GetISimulationSetup()->GetID()) << "stored ids are not handed out again";
}

TEST_F(ImportDataTest, EditingNportDataSetsTheDataSourceModeFromTheFlagAndFile)
{
    ASSERT_EQ(Call(script, L"ImportData", {NportBlock(), L"", 0}).code, 0);
    const std::wstring name = Names().front();
    struct Case {
        int flag;
        const wchar_t* file;
        int mode;
        const wchar_t* kept;  // the object's file name afterwards
    };
    // The flag decides first: 1 means the solution whatever the file says. With flag 0 a file name
    // chooses the file and an empty one chooses no source. An empty file also clears the name kept
    // before, so the first row removes amp.s2p and the third removes new.s2p.
    const Case cases[] = {
        {0, L"", kNportSourceNone, L""},
        {0, L"new.s2p", kNportSourceFile, L"new.s2p"},
        {1, L"", kNportSourceSolution, L""},
        {1, L"sol.s2p", kNportSourceSolution, L"sol.s2p"},
    };
    for (const Case& c : cases) {
        // The fourth argument renames the data object inside the item and not the item itself,
        // which is why the same name finds the item again in each round.
        const Outcome o = Call(script, L"EditImportData", {name.c_str(), c.flag, c.file, L"Renamed", SolutionBlock(), 7});
        ASSERT_EQ(o.code, 0) << o.text;
        const CNportDataObject& object = Nport(name.c_str())->GetDataObject();
        EXPECT_EQ(object.GetDataSourceKind(), c.mode) << c.flag << " " << c.file;
        EXPECT_EQ(object.GetFileName(), AString(c.kept)) << c.flag << " " << c.file;
        EXPECT_EQ(object.GetName(), AString(L"Renamed"));
    }
    ExpectTwoPort(const_cast<NportImportDataSolution*>(Nport(name.c_str()))->GetNetworkDataSolution(AString(), 0));
}

TEST_F(ImportDataTest, MissingItemsAndBadInputChangeNothing)
{
    ASSERT_EQ(Call(script, L"ImportData", {Table({Args{1, 2}}), L"Gain", 0}).code, 0);
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    // A setup beside the table gives the cases a name that exists but is no imported data.
    ASSERT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(L"Bias")}).code, 0);
    const std::string before = State();
    const size_t undoSteps = design->GetCommandProcessor().GetUndoCount();
    struct Case {
        const wchar_t* member;
        Args args;
        long code;
        const wchar_t* text;  // null: any text
    };
    // The codes sort the refusals: 515 for a name that is not found, 514 for a name that belongs
    // to a setup, 531 for a name already taken, and 9 for data or a name that cannot be used. Rows
    // and columns are counted from 1 in the texts: {1, 2}, {3} fails at row 2 with 1 value for 2
    // columns.
    const Case cases[] = {
        {L"RenameImportData", {L"Nothing", L"X"}, 515, L""},
        {L"RemoveImportData", {L"Nothing"}, 515, L""},
        {L"EditImportData", {L"Nothing", 0, L"", L"", Table({Args{1, 2}}), 0}, 515, L""},
        {L"EditImportData", {L"Bias", 0, L"", L"", Table({Args{1, 2}}), 0}, 514, L"Bias is no imported data"},
        {L"RenameImportData", {L"Gain", L"bias"}, 531, L"The name 'bias' is taken"},
        {L"RenameImportData", {L"Gain", L" "}, 9, L"Name cannot be empty."},
        {L"ImportData", {Table({Args{1, 2}}), L"GAIN", 0}, 531, L"The name 'GAIN' is taken"},
        {L"ImportData", {L"just text", L"T", 0}, 9, nullptr},
        {L"ImportData", {CComVariant(Args{1, 2}), L"T", 0}, 9, nullptr},
        {L"ImportData", {Table({Args{1, 2}, Args{3}}), L"T", 0}, 9, L"Row 2 of the data table has 1 values for 2 columns"},
        {L"ImportData", {Table({Args{1, L"ten"}}), L"T", 0}, 9, L"Row 1, column 2 of the data table is not a number"},
        {L"ImportData", {Block(L"T", {L"Row=", Args{1}}), L"T", 0}, 9, nullptr},
        {L"ImportData", {NportBlock(L"NPortData", L"Hexagonal"), L"", 0}, 9,
         L"Unknown ObjectType 'Hexagonal' of a network solution"},
        {L"ImportData", {Block(L"NPortData", {L"File=", L"a.s2p"}), L"", 0}, 9, nullptr},
        {L"EditImportData", {L"Gain", 0, L"", L"", Table({Args{L"x", 2}}), 0}, 9, nullptr},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(script, c.member, c.args);
        EXPECT_EQ(o.code, c.code) << std::wstring(c.member) << L": " << o.text;
        // An empty text is still compared and demands that the call gave no message; null alone
        // skips the check.
        if (c.text) {
            EXPECT_EQ(o.text, c.text) << std::wstring(c.member);
        }
        // The state is compared after each call, so a failure points at the call that changed
        // something.
        EXPECT_EQ(State(), before) << std::wstring(c.member);
    }
    EXPECT_EQ(design->GetCommandProcessor().GetUndoCount(), undoSteps) << "no refused call joined the history";
}

TEST_F(ImportDataTest, NportDataWithADamagedPointIsRefusedByImportAndEdit)
{
    ASSERT_EQ(Call(script, L"ImportData", {NportBlock(), L"", 0}).code, 0);
    const std::wstring name = Names().front();
    const std::string before = State();
    const std::vector<std::wstring> recorded = Recorded();
    // Eight kinds of damage share this text. The negative frequency reads as a number and so gets
    // a text of its own, with the value -2000000000 taken from point 1.
    const wchar_t* damaged = L"The network solution's data is damaged (a port, point or matrix does not read)";
    struct Case {
        const char* damage;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"3x3", damaged},
        {"text", damaged},
        {"nan", damaged},
        {"row", damaged},
        {"nofrequency", damaged},
        {"textfrequency", damaged},
        {"nomatrix", damaged},
        {"onlyy", damaged},
        {"negative", L"The network solution holds a negative frequency (-2000000000 Hz)"},
    };
    for (const Case& c : cases) {
        const CComVariant solution = DamagedSolution(c.damage);
        // The same block goes through import and edit, so both have to make the same checks with
        // the same texts.
        const Outcome imported = Call(script, L"ImportData", {Block(L"NPortData", {L"File=", L"a.s2p", solution}), L"", 0});
        EXPECT_EQ(imported.code, 9) << c.damage;
        EXPECT_EQ(imported.text, c.text) << c.damage;
        const Outcome edited = Call(script, L"EditImportData", {name.c_str(), 0, L"", L"X", solution, 0});
        EXPECT_EQ(edited.code, 9) << c.damage;
        EXPECT_EQ(edited.text, c.text) << c.damage;
        // This one comparison covers both calls: the import may not add an item, and the edit may
        // not touch the existing one, not even its name.
        EXPECT_EQ(State(), before) << c.damage;
        EXPECT_EQ(Recorded(), recorded) << c.damage;
    }
    // The item keeps its data; a whole block still edits it.
    ExpectTwoPort(const_cast<NportImportDataSolution*>(Nport(name.c_str()))->GetNetworkDataSolution(AString(), 0));
    // "none" matches no damage, so this is the block from the same builder without a fault. It
    // shows that the refusals above come from the damage and not from the way the block is built.
    EXPECT_EQ(Call(script, L"EditImportData", {name.c_str(), 0, L"", L"X", DamagedSolution("none"), 0}).code, 0);
    ExpectTwoPort(const_cast<NportImportDataSolution*>(Nport(name.c_str()))->GetNetworkDataSolution(AString(), 0));
}

// A setup, an option set or an alter block added, a setup renamed or edited under an item's
// name is refused (531); a refused add leaves no block behind (the leak check of the
// sanitizer build sees it).
TEST_F(ImportDataTest, SetupsAndImportedItemsShareOneNameSpace)
{
    ASSERT_EQ(Call(script, L"ImportData", {Table({Args{1, 2}}), L"Gain", 0}).code, 0);
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    ASSERT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(L"Bias")}).code, 0);
    const std::vector<std::wstring> recorded = Recorded();
    COrvelSimSetupMgr* manager = design->GetSetupMgr();
    ASSERT_NE(manager, nullptr);
    // The number of blocks is taken once Bias exists, so a block left behind by a refused add
    // would show as a difference.
    const size_t blocks = manager->GetDataBlocks().size();
    struct Case {
        const wchar_t* member;
        Args args;
    };
    // The spellings differ from Gain in case alone, so they also check that the shared names are
    // compared without regard to case. The first three calls add something, the last two try to
    // give the existing setup the name.
    const Case cases[] = {
        {L"AddDCAnalysis", {DCSetup(L"gain")}},
        {L"AddAnalysisOptions", {DCSetup(L"gAin")}},
        {L"AddAlterBlock", {DCSetup(L"GAin")}},
        {L"Rename", {L"Bias", L"GAIN"}},
        {L"EditDCAnalysis", {L"Bias", DCSetup(L"Gain")}},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(setups, c.member, c.args);
        EXPECT_EQ(o.code, 531) << std::wstring(c.member) << L": " << o.text;
        // The calls need not word their texts alike, so only the common part is looked for.
        EXPECT_NE(o.text.find(L"is taken"), std::wstring::npos) << std::wstring(c.member);
    }
    // The setup manager's own rename (the tree's and the host's route) refuses it too.
    CDataBlock* bias = manager->GetByName(AString(L"Bias"));
    ASSERT_NE(bias, nullptr);
    // This route goes past the script object, and the refusal is seen in the block keeping its
    // name.
    manager->RenameDataBlock(instance, bias, AString(L"gAiN"));
    EXPECT_EQ(bias->GetName(), AString(L"Bias"));
    EXPECT_EQ(manager->GetDataBlocks().size(), blocks);
    EXPECT_EQ(Recorded(), recorded) << "refusals record nothing";
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Gain"});
    EXPECT_TRUE(manager->IsImportedDataName(AString(L"GAIN")));
    EXPECT_FALSE(manager->IsSetupNameFree(nullptr, AString(L"gain")));
    // The counterpart to the refusals: a name that neither a setup nor an item holds must be
    // reported as free.
    EXPECT_TRUE(manager->IsSetupNameFree(nullptr, AString(L"Gain2")));
}

TEST_F(ImportDataTest, AStoredItemNamedAsASetupReadsAndIsStillReachedByName)
{
    IDispatch* setups = Module(L"SimSetup");
    ASSERT_NE(setups, nullptr);
    ASSERT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(L"Bias")}).code, 0);
    ASSERT_EQ(Call(script, L"ImportData", {Table({Args{1, 2}}), L"Gain", 0}).code, 0);
    // A project stored before the names were one name space: the item is called as the setup.
    io::CBlock stored{AString(L"Design")};
    ASSERT_TRUE(Manager()->WriteImportedData(stored));
    std::string text = io::WriteBlockText(stored);
    const size_t at = text.find("Name='Gain'");
    ASSERT_NE(at, std::string::npos) << text;
    // Name='Gain' is 11 characters long and so is its replacement, so the rest of the text keeps
    // its place.
    text.replace(at, 11, "Name='bias'");
    // The original item has to go first, or reading the changed text would add to it and the list
    // would not hold bias alone.
    ASSERT_EQ(Call(script, L"RemoveImportData", {L"Gain"}).code, 0);
    io::CBlock clash;
    ASSERT_TRUE(io::ReadBlockText(text, clash).ok) << text;
    // Reading accepts the clash that the commands refuse, so a project stored with such names
    // still opens.
    ASSERT_EQ(Manager()->ReadImportedData(clash), io::kReadOK) << text;
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"bias"});
    ASSERT_NE(Manager()->GetISimulationSetup(AString(L"Bias"), false, false), nullptr) << "the setup stays";
    // Positions 18 to 20 reach the item, not the setup.
    EXPECT_EQ(Call(script, L"EditImportData", {L"Bias", 0, L"t.csv", L"", Table({Args{3, 4}}), 0}).code, 0);
    // Both the setup and the item answer to this name. The code 0 shows that the item is taken;
    // the setup would give 514, as no imported data.
    EXPECT_EQ(Call(script, L"RenameImportData", {L"bias", L"Gain3"}).code, 0);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Gain3"});
    // The item had this name a moment ago, but going back to it by command counts as a new clash.
    EXPECT_EQ(Call(script, L"RenameImportData", {L"Gain3", L"Bias"}).code, 531) << "no new clash is made";
    // The refused rename is no undo step, so this takes back the rename to Gain3. Undo restores
    // the old name although it clashes with the setup.
    ASSERT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"bias"});
    // Renaming the setup leaves the item its name.
    EXPECT_EQ(Call(setups, L"Rename", {L"Bias", L"Bias2"}).code, 0);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"bias"});
    EXPECT_EQ(Call(script, L"RemoveImportData", {L"BIAS"}).code, 0);
    EXPECT_TRUE(Names().empty());
    // Removing the item under the name both once shared must leave the renamed setup in place.
    EXPECT_NE(Manager()->GetISimulationSetup(AString(L"Bias2"), false, false), nullptr);
}

TEST_F(ImportDataTest, NamesAndNumbersOfATable)
{
    struct Case {
        std::wstring name;
        long code;
    };
    // Carriage return, tab, the character with code 1 and line feed are refused; a comma is an
    // ordinary character. The loop therefore leaves A,B as the single item.
    const Case cases[] = {
        {L"A\rB", 514}, {L"A\tB", 514}, {std::wstring(L"A") + wchar_t(1), 514}, {L"A\nB", 514}, {L"A,B", 0},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(script, L"ImportData", {Table({Args{1, 2}}), c.name.c_str(), 0});
        EXPECT_EQ(o.code, c.code) << o.text;
        if (c.code == 514) {
            EXPECT_NE(o.text.find(L"control character"), std::wstring::npos);
        }
    }
    // For N-port data the name comes from the block, so the check has to look there and not at the
    // empty name argument.
    const Outcome nport =
        Call(script, L"ImportData", {Block(L"NPortData", {L"Name=", L"Amp\tX", L"File=", L"a.s2p", SolutionBlock()}), L"", 0});
    EXPECT_EQ(nport.code, 514) << "N-port data under the name its block gives";
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"A,B"});
    // A rename applies the same check, so a bad name cannot come in by that way after a good
    // import.
    EXPECT_EQ(Call(script, L"RenameImportData", {L"A,B", L"C\nD"}).code, 514);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"A,B"});
    // A finite number below the normal range is a number, as a value and as a text.
    ASSERT_EQ(Call(script, L"ImportData", {Table({Args{1, 1e-310}, Args{2, L"1e-310"}}), L"Tiny", 0}).code, 0);
    auto* tiny = dynamic_cast<const DataTableSolution*>(FindImportDataSolution(Manager(), AString(L"Tiny")));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->GetFormat().GetRows(), (std::vector<std::vector<double>>{{1, 1e-310}, {2, 1e-310}}));
    // 1e999 is beyond the largest double and would become infinity, so here the range error does
    // mean a bad cell.
    EXPECT_EQ(Call(script, L"ImportData", {Table({Args{1, L"1e999"}}), L"Huge", 0}).code, 9);
}

// N-port entries and frequencies are numbers as table cells are: a finite number below the
// normal range, as a value or as a text, imports and edits as given; a text beyond the
// largest number is damage.
TEST_F(ImportDataTest, NportNumbersBelowTheNormalRangeAreNumbers)
{
    // A one-port of one point.
    const auto solution = [](CComVariant frequency, CComVariant re) {
        // Both numbers are passed as variants, so one builder serves for values and for texts.
        const CComVariant point = Block(
            L"DataPoint", {L"Frequency=", frequency,
                           Block(L"SMatrix", {L"m=", 1, L"n=", 1, Block(L"r0", {L"c=", CComVariant(Args{re, 0.0})})})});
        return Block(L"SolutionData",
                     {L"ObjectType=", L"Terminal", Block(L"Ports", {L"Port=", Args{}}), Block(L"Frequencies", {point})});
    };
    // The item Tiny has to exist before this is called. A missing network, point or matrix gives
    // -1, which none of the expected values equals, so the comparison fails without following a
    // null pointer.
    const auto value = [&](double frequency) {
        auto* network = const_cast<CNetworkDataSolution*>(
            const_cast<NportImportDataSolution*>(Nport(L"Tiny"))->GetNetworkDataSolution(AString(), 0));
        CNetworkData* point = network ? network->FindDataPoint(frequency, 0, false) : nullptr;
        const ComplexMatrix* s = point ? point->GetSMatrix(false) : nullptr;
        return s ? (*s)(0, 0).re : -1.0;
    };
    ASSERT_EQ(Call(script, L"ImportData", {Block(L"NPortData", {L"Name=", L"Tiny", solution(1e-310, 1e-310)}), L"", 0}).code,
              0);
    // The point is looked up by its tiny frequency, so a frequency flushed to zero on the way
    // would have to show here as well as a changed entry.
    EXPECT_EQ(value(1e-310), 1e-310);
    // The same kind of numbers as texts, with the frequency and the entry changed, so values left
    // over from the import would be noticed.
    ASSERT_EQ(Call(script, L"EditImportData", {L"Tiny", 0, L"", L"Tiny", solution(L"2e-310", L"3e-310"), 0}).code, 0);
    EXPECT_EQ(value(2e-310), 3e-310);
    const std::string before = State();
    // The entry is too large here and the frequency in the next call, as the two are separate
    // fields that both need the check.
    EXPECT_EQ(Call(script, L"EditImportData", {L"Tiny", 0, L"", L"Tiny", solution(1e9, L"1e999"), 0}).code, 9);
    EXPECT_EQ(Call(script, L"EditImportData", {L"Tiny", 0, L"", L"Tiny", solution(L"1e999", 0.5), 0}).code, 9);
    EXPECT_EQ(State(), before);
}

}  // namespace
