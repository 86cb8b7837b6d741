// Trees read from documents live in a pool: items taken out of them outlive the tree,
// copies and moves own their texts, and read trees can be changed like built ones.
#include <gtest/gtest.h>

#include "platform/host/core/Block.h"
#include "platform/host/core/BlockPool.h"

#include <memory>
#include <string>
#include <vector>

using namespace io;

namespace {

// The tests below rely on these four top-level items and their order: index 0 is Name, 1 is Kind,
// 2 is Row and 3 is the nested block. Adding or moving an item changes the sizes and indices they
// expect.
const char* const kDocument =
    "{ 'Root'\n"
    "\tName='a longer text value'\n"
    "\tKind=SomeWord\n"
    "\tRow(1.5, 'second argument', Named='named text', -3)\n"
    "\t{ 'Nested block name'\n"
    "\t\tInner=7\n"
    "\t\tValues(0.25, 0.5)\n"
    "\t} 'Nested block name'\n"
    "} 'Root'\n";

// The binary tree is made by reading the text, encoding that tree and decoding the bytes, so both
// variants hold the same items. The checks are EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value.
CBlock ReadSample(bool binary)
{
    CBlock text;
    EXPECT_TRUE(ReadBlockText(kDocument, text).ok);
    if (!binary) return text;
    CBlock tree;
    EXPECT_TRUE(ReadBlockBinary(WriteBlockBinary(text), tree).ok);
    return tree;
}

TEST(BlockPool, ItemsTakenOutOutliveTheirTree)
{
    for (bool binary : {false, true}) {
        std::vector<std::shared_ptr<CBlock_item>> kept;
        CBlockPtr nested;
        {
            const CBlock tree = ReadSample(binary);
            // Copying the shared pointers is what keeps the items alive once the tree goes out of
            // scope.
            for (auto it = tree.begin(); it != tree.end(); ++it) kept.push_back(*it);
            // The lookup ignores case; the block's own name keeps the case it was read with, as
            // checked further down.
            nested = tree.FindBlock(L"nested block name");
            ASSERT_TRUE(nested);
        }
        ASSERT_EQ(kept.size(), 4u);
        EXPECT_EQ(kept[0]->Name(), AString(L"Name"));
        AString s;
        EXPECT_TRUE(static_cast<const CBlock_named_value&>(*kept[0]).Value().Query(s));
        EXPECT_EQ(s, AString(L"a longer text value"));
        // The cast is unchecked, so it holds only while Row stays third in the document.
        const auto& row = static_cast<const CBlock_func&>(*kept[2]);
        ASSERT_EQ(row.Size(), 4u);
        // Arguments count from 0, named and positional together: 1.5, 'second argument', Named,
        // -3.
        EXPECT_TRUE(row[2].named);
        EXPECT_EQ(row[2].name, AString(L"Named"));
        EXPECT_TRUE(row[2].value.Query(s));
        EXPECT_EQ(s, AString(L"named text"));
        EXPECT_EQ(nested->Name(), AString(L"Nested block name"));
        int inner = 0;
        ASSERT_NE(nested->FindValue(L"Inner"), nullptr);
        EXPECT_TRUE(nested->FindValue(L"Inner")->Value().Query(inner));
        EXPECT_EQ(inner, 7);
    }
}

TEST(BlockPool, CopiesAndMovesOwnTheirTexts)
{
    CBlock copied;
    CBlock moved;
    CBlock_value value;
    AString rowName;
    {
        CBlock tree = ReadSample(false);
        // The copy has to come before the moves below, which take texts out of the tree.
        copied = tree;
        CBlockPtr nested = tree.FindBlock(L"Nested block name");
        moved = std::move(*nested);  // moved out of the pool
        // FindValue gives a pointer to const; casting that away is allowed here because the tree
        // itself is not const.
        auto* named = const_cast<CBlock_named_value*>(tree.FindValue(L"Name"));
        value = std::move(named->Value());
        CBlock_func row(L"Row");
        tree >> row;
        rowName = row.Name();
    }
    // The source tree is gone by now and was emptied in part, so the copy is compared with a fresh
    // reading.
    EXPECT_EQ(WriteBlockText(copied), WriteBlockText(ReadSample(false)));
    EXPECT_EQ(moved.Name(), AString(L"Nested block name"));
    EXPECT_EQ(moved.Size(), 2u);
    EXPECT_EQ(value.Text(), AString(L"a longer text value"));
    EXPECT_EQ(rowName, AString(L"Row"));
}

TEST(BlockPool, ReadTreesGrowLikeBuiltOnes)
{
    for (bool binary : {false, true}) {
        CBlock tree = ReadSample(binary);
        CBlockPtr nested = tree.FindBlock(L"Nested block name");
        *nested << CBlock_named_value(L"Added", 2.5);
        // The function is changed in place inside the tree, so the arguments and the new name set
        // through this pointer must show up when the tree is written.
        auto* row = const_cast<CBlock_func*>(tree.FindFunc(L"Row"));
        *row << CBlock_value(AString(L"fifth")) << CBlock_named_value(L"Sixth", 6);
        tree << CBlock_named_value(L"Last", true);
        row->SetName(L"Renamed");

        CBlock back;
        ASSERT_TRUE(ReadBlockText(WriteBlockText(tree), back).ok);
        EXPECT_TRUE(back == tree);
        EXPECT_EQ(back.FindBlock(L"Nested block name")->Size(), 3u);
        const CBlock_func* f = back.FindFunc(L"Renamed");
        ASSERT_NE(f, nullptr);
        // Four arguments were read and two appended, so the new ones sit at index 4 (positional)
        // and 5 (named).
        ASSERT_EQ(f->Size(), 6u);
        EXPECT_TRUE((*f)[5].named);
        EXPECT_EQ((*f)[5].name, AString(L"Sixth"));
        EXPECT_FALSE((*f)[4].named);
        EXPECT_EQ((*f)[4].value.Text(), AString(L"fifth"));
    }
}

// What is kept of a read tree through OwnedItem holds no pool: the tree's memory goes with
// the tree, and the kept items read and write as before. Items that own their memory are
// kept as they are.
TEST(BlockPool, OwnedItemsLetTheTreeGo)
{
    for (bool binary : {false, true}) {
        // Pools are counted against this starting value, so others alive in the process do not
        // disturb the checks.
        const long before = CBlockPool::Alive();
        std::vector<std::shared_ptr<CBlock_item>> kept;
        std::shared_ptr<CBlock> nested;
        std::string text;
        {
            const CBlock tree = ReadSample(binary);
            // Just one pool more, also in the binary case: the text tree used for encoding went
            // away inside ReadSample.
            EXPECT_EQ(CBlockPool::Alive(), before + 1);
            text = WriteBlockText(tree);
            for (auto it = tree.begin(); it != tree.end(); ++it) {
                EXPECT_TRUE((*it)->InPool());
                kept.push_back(OwnedItem(*it));
                EXPECT_FALSE(kept.back()->InPool());
            }
            nested = OwnedItem(tree.FindBlock(L"Nested block name").shared());
        }
        // A single kept item still tied to the pool would leave the count one higher.
        EXPECT_EQ(CBlockPool::Alive(), before) << "binary=" << binary;
        CBlock again(L"Root");
        // Same block name and same item order as the document, so the written text can be compared
        // whole.
        for (const auto& item : kept) again.Append(item);
        EXPECT_EQ(WriteBlockText(again), text);
        ASSERT_TRUE(nested);
        EXPECT_EQ(nested->Size(), 2u);

        // A built block that holds a read item is copied too; one that does not is kept.
        auto built = std::make_shared<CBlock>(AString(L"Built"));
        *built << CBlock_named_value(L"Own", 1);
        EXPECT_EQ(OwnedItem(std::shared_ptr<CBlock_item>(built)).get(), built.get());
        {
            const CBlock tree = ReadSample(binary);
            // Append shares the read item instead of copying it, so the built block now keeps that
            // tree's pool alive after the tree has gone.
            built->Append(*tree.begin());
        }
        EXPECT_EQ(CBlockPool::Alive(), before + 1);
        const std::shared_ptr<CBlock> owned = OwnedItem(built);
        EXPECT_NE(owned.get(), built.get());
        EXPECT_TRUE(*owned == *built);
        // This drops the last hold on the read item; the count falls back only if the owned copy
        // took nothing from the pool.
        built.reset();
        EXPECT_EQ(CBlockPool::Alive(), before);
        EXPECT_EQ(OwnedItem(std::shared_ptr<CBlock_item>()), nullptr);
    }
}

// Items moved out of a read tree into a built one write the same text, also after the
// tree is gone.
TEST(BlockPool, ItemsMovedIntoABuiltBlockKeepTheirText)
{
    std::string text;
    CBlock rebuilt(L"Root");
    {
        CBlock tree = ReadSample(false);
        text = WriteBlockText(tree);
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            CBlock_item& item = const_cast<CBlock_item&>(*CBlock::Item(it));
            // Each kind is cast to its own type so that the matching append operator moves the
            // item.
            switch (item.ItemKind()) {
            case CBlock_item::kNamedValue: rebuilt << std::move(static_cast<CBlock_named_value&>(item)); break;
            case CBlock_item::kFunc: rebuilt << std::move(static_cast<CBlock_func&>(item)); break;
            case CBlock_item::kBlock: rebuilt << std::move(static_cast<CBlock&>(item)); break;
            }
        }
        // Checked once while the tree lives and again after it, since texts left behind in the
        // pool would only show up then.
        EXPECT_EQ(WriteBlockText(rebuilt), text);
    }
    EXPECT_EQ(WriteBlockText(rebuilt), text);
    rebuilt << std::move(rebuilt);  // appending itself appends a copy, as ever
    // The four items plus the copy of the block, nested as one item.
    EXPECT_EQ(rebuilt.Size(), 5u);
}

TEST(BlockPool, EqualTextsAreKeptOnce)
{
    CBlockPool* pool = CBlockPool::Create(0);
    const AString* a = pool->Share(L"Frequency");
    const AString* b = pool->Share(L"Frequency");
    // Sharing is by exact text: unlike the lookups in a block, it tells case apart.
    const AString* c = pool->Share(L"frequency");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(*c, AString(L"frequency"));
    // Growing must not move texts already handed out: the pointer taken before it is compared
    // again below.
    for (int i = 0; i < 1000; ++i) pool->Share(AString::Format(L"name%d", i));  // the table grows
    EXPECT_EQ(pool->Share(L"Frequency"), a);
    EXPECT_EQ(*pool->Share(L"name999"), AString(L"name999"));
    // The texts belong to the pool, so a, b and c must not be used after this.
    pool->Release();
}

}  // namespace
