// The imported-data framework: data tables read from blocks, and the imported items a
// solution manager keeps with the project (listed with the imported setups, read back
// whole, damaged items dropped).
#include <gtest/gtest.h>

#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"

#include <string>

namespace {

// A text that does not parse marks the test failed and shows the text, but the block is still
// returned, so the caller's own checks run on whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    EXPECT_TRUE(io::ReadBlockText(text, block).ok) << text;
    return block;
}

// Wraps the items in a block 'T', so a case spells out just what stands inside the table. Each
// item has to bring its own line end, since the closing mark follows at once.
std::string Table(const std::string& items) { return "{ 'T'\n" + items + "} 'T'\n"; }

TEST(DataTableFormat, ReadsColumnsUnitsRowsAndRefusesDamagedTables)
{
    DataTableFormat format;
    AString error;
    ASSERT_TRUE(format.Read(Parse(Table(" ColumnNames('F', 'G')\n ColumnUnits('GHz', 'dB')\n Row(1, 2.5)\n"
                                        " Row('3e9', -4)\n FileName='t.csv'\n")),
                            error))
        << error.UTF8();
    // The quoted '3e9' comes back as the number 3e9: a cell may be a text as long as all of it
    // reads as a number.
    EXPECT_EQ(format.GetRows(), (std::vector<std::vector<double>>{{1, 2.5}, {3e9, -4}}));
    EXPECT_EQ(format.GetColumns()[0], (DataTableFormat::Column{AString(L"F"), AString(L"GHz")}));
    EXPECT_EQ(format.GetFileName(), AString(L"t.csv"));
    // What it writes reads back as the same table.
    io::CBlock written{AString(L"T")};
    format.Write(written);
    // Compared as a whole with the first table, so a column, unit, row or file name lost in
    // writing shows here.
    DataTableFormat back;
    ASSERT_TRUE(back.Read(written, error));
    EXPECT_EQ(back, format);

    struct Case {
        const char* items;
        const wchar_t* error;
    };
    // Rows and columns are counted from 1 in the messages. In the case with '2 ' and 'nan' the
    // error names row 2, so the trailing blank of row 1 is accepted while 'nan' is refused as a
    // cell.
    const Case cases[] = {
        {" Row(1)\n", L"A data table names its columns: ColumnNames is a list of texts"},
        {" ColumnNames(1, 2)\n", L"A data table names its columns: ColumnNames is a list of texts"},
        {" ColumnNames('F', ' ')\n", L"A column of a data table has an empty name"},
        {" ColumnNames('F', 'G')\n ColumnUnits('Hz')\n", L"ColumnUnits gives one unit text per column"},
        {" ColumnNames('F', 'G')\n Row(1, 2)\n Row(1, 2, 3)\n", L"Row 2 of the data table has 3 values for 2 columns"},
        {" ColumnNames('F', 'G')\n Row(1, 'x')\n", L"Row 1, column 2 of the data table is not a number"},
        {" ColumnNames('F', 'G')\n Row(1, '2 ')\n Row(1, 'nan')\n", L"Row 2, column 2 of the data table is not a number"},
        {" ColumnNames('F', 'G')\n Row=3\n", L"Row 1 of the data table is not a list of numbers"},
        {" ColumnNames('F')\n FileName=3\n", L"The file name of a data table is a text"},
    };
    for (const Case& c : cases) {
        // Each case starts from a copy of the good table, because a refused read must leave the
        // old content in place instead of a half-read table.
        DataTableFormat kept = format;
        EXPECT_FALSE(kept.Read(Parse(Table(c.items)), error)) << c.items;
        EXPECT_EQ(error, AString(c.error)) << c.items;
        EXPECT_EQ(kept, format) << "a refused read keeps the table: " << c.items;
    }
}

// An item of a manager: a table of one row.
void AddTable(BaseSolutionManager& manager, long id, const wchar_t* name, double value)
{
    DataTableFormat format;
    AString error;
    // std::to_string writes six decimals, so 1.5 goes into the row as 1.500000. A failed ASSERT
    // leaves just this helper; the calling test goes on without the item.
    ASSERT_TRUE(format.Read(Parse(Table(" ColumnNames('X')\n Row(" + std::to_string(value) + ")\n")), error));
    auto item = std::make_unique<ImportDataSetup>(&manager, id, AString(name));
    // The solution points back at its setup by plain pointer. Moving the unique_ptr into the
    // manager does not move the setup itself, so that pointer stays right.
    item->SetImportDataSolution(new DataTableSolution(item.get(), AString(name), format, true));
    ASSERT_TRUE(manager.AddImportedData(std::move(item)));
}

TEST(ImportedData, ItemsAreImportedSetupsKeptWithTheProject)
{
    BaseSolutionManager manager;
    AddTable(manager, 7, L"Gain", 1.5);
    AddTable(manager, 9, L"Loss", -2);
    EXPECT_EQ(manager.GetISimulationSetup(AString(L"gain"), false, false), nullptr) << "only with imported setups";
    // The second argument lets imported setups into the search; the name is matched without regard
    // to case.
    ISimulationSetup* setup = manager.GetISimulationSetup(AString(L"gain"), true, false);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(FindImportDataSolution(&manager, AString(L"GAIN")), setup->GetDefaultISolution());
    EXPECT_EQ(setup->GetDefaultISolution()->GetSolutionName(), AString(L"Gain"));
    EXPECT_TRUE(manager.IsSetupNameTaken(AString(L"LOSS")));
    // The setup passed along is left out of the check, so an item does not clash with its own
    // name.
    EXPECT_FALSE(manager.IsSetupNameTaken(AString(L"Loss"), manager.GetISimulationSetup(AString(L"Loss"), true, false)));

    io::CBlock stored{AString(L"Design")};
    ASSERT_TRUE(manager.WriteImportedData(stored));
    BaseSolutionManager reopened;
    // The new manager starts empty, so each id, name and table compared below must come from the
    // stored block.
    EXPECT_EQ(reopened.ReadImportedData(stored), io::kReadOK);
    ASSERT_EQ(reopened.GetImportedData().size(), 2u);
    for (const ImportDataSetup* item : manager.GetImportedData()) {
        ImportDataSolution* back = FindImportDataSolution(&reopened, item->GetName());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->HasSameData(*item->GetImportDataSolution())) << item->GetName().UTF8();
        EXPECT_EQ(back->GetISimulationSetup()->GetID(), item->GetID());
        EXPECT_EQ(back->GetID(), item->GetImportDataSolution()->GetID());
    }
    // Ids 7 and 9 came in with the block. The next id has to lie above both, or a new setup would
    // share one with a stored item.
    EXPECT_GT(reopened.FetchNextUniqueID(), 9);

    // Taken out, an item is no longer found; put back, it is the same item.
    std::unique_ptr<ImportDataSetup> taken = manager.TakeImportedData(7);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(FindImportDataSolution(&manager, AString(L"Gain")), nullptr);
    // Remembered before the move, which leaves the unique_ptr empty; the last check needs the
    // address.
    ImportDataSetup* same = taken.get();
    ASSERT_TRUE(manager.AddImportedData(std::move(taken)));
    EXPECT_EQ(manager.GetISimulationSetup(AString(L"Gain"), true, false), same);
}

TEST(ImportedData, DamagedItemsAreDroppedAndTheOthersKept)
{
    // This item stands first in each block, so it claims the id 3 and the name 'Good' before the
    // damaged one is read.
    const std::string good = " { 'Item'\n ID=3\n Name='Good'\n Kind='DataTable'\n { 'Data'\n ColumnNames('X')\n Row(1)\n } 'Data'\n } 'Item'\n";
    // Among the cases, one item has no ID, one has an unknown kind, one repeats the name in other
    // case, one repeats the id 3, and one gives a row of 2 values to a single column.
    const char* bad[] = {
        " { 'Item'\n Name='NoId'\n Kind='DataTable'\n { 'Data'\n ColumnNames('X')\n } 'Data'\n } 'Item'\n",
        " { 'Item'\n ID=4\n Name='Odd'\n Kind='Hologram'\n } 'Item'\n",
        " { 'Item'\n ID=5\n Name='good'\n Kind='DataTable'\n { 'Data'\n ColumnNames('X')\n } 'Data'\n } 'Item'\n",
        " { 'Item'\n ID=3\n Name='Again'\n Kind='DataTable'\n { 'Data'\n ColumnNames('X')\n } 'Data'\n } 'Item'\n",
        " { 'Item'\n ID=6\n Name='Rows'\n Kind='DataTable'\n { 'Data'\n ColumnNames('X')\n Row(1, 2)\n } 'Data'\n } 'Item'\n",
        " { 'Item'\n ID=8\n Name='Nport'\n Kind='NPortData'\n { 'Data'\n File='x'\n } 'Data'\n } 'Item'\n",
    };
    for (const char* b : bad) {
        // A fresh manager for each case, so that ids and names of one case cannot clash with those
        // of the next.
        BaseSolutionManager manager;
        EXPECT_EQ(manager.ReadImportedData(Parse("{ 'D'\n { 'ImportedData'\n" + good + b +
                                                 " } 'ImportedData'\n} 'D'\n")),
                  io::kReadPartDropped)
            << b;
        // When two items clash, the earlier one stays: the count is 1 and the name below is that
        // of the first item.
        ASSERT_EQ(manager.GetImportedData().size(), 1u) << b;
        EXPECT_EQ(manager.GetImportedData().front()->GetName(), AString(L"Good"));
    }
}

}  // namespace
