// The engine's message facility: buckets and host numbers of error codes, the translation
// of error records into host messages, and reporting to receivers.
#include "engine/EngineMessages.h"
#include "platform/host/core/MessageWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace engine_messages;

// Follows error codes and records on their way to the user: a code finds its bucket and host
// number, a record with a table row becomes a host message with formatted arguments, and reports
// pass through a list to the receivers. Lists, receivers, settings and the fatal hook are state
// shared by the whole process, so tests that report or change settings use this fixture, which
// resets them before and after. The tests that only translate records need no reset.
class EngineMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ClearLists();
        ClearReceivers();
        Settings() = ReportSettings();
        // A null hook puts the default back, which only counts fatal messages; a process-ending
        // hook left in place would let a later test end the whole run.
        SetFatalHook(nullptr);
    }
};

TEST(EngineErrorCodes, BucketsAndHostNumbers)
{
    // Bucket 14 takes negative codes, both ends of 0xE000 to 0xFFFF, and codes that fall between
    // the other ranges, such as 10000 and 7770001.
    const struct {
        std::int32_t code;
        int bucket;
    } buckets[] = {{-1, 14},     {0xE000, 14},     {0xFFFF, 14},    {5, 0},         {20003, 1},
                   {1000005, 2}, {1010005, 3},     {9060001, 13},   {7770001, 14},  {3000000, 4},
                   {6009999, 5}, {9000001, 7},     {9050001, 12},   {10000, 14}};
    for (const auto& b : buckets) EXPECT_EQ(ErrorBucket(b.code), b.bucket) << b.code;

    // A negative code and one between 0xE000 and 0xFFFF are passed on unchanged.
    EXPECT_EQ(HostMessageNumber(-1), -1);
    EXPECT_EQ(HostMessageNumber(0xE123), 0xE123);
    // Here b is the base of the bucket and c the offset of the code within it: 20003 gives 4096 +
    // 3 = 4099, 24000 gives 8096, and 25000 drops back to 5096.
    EXPECT_EQ(HostMessageNumber(20003), 4096 + 3);           // c <= 4000: b + c
    EXPECT_EQ(HostMessageNumber(24000), 4096 + 4000);        // the bound itself
    EXPECT_EQ(HostMessageNumber(25000), 4096 + 5000 - 4000); // c > 4000: b + c - 4000
    EXPECT_EQ(HostMessageNumber(8035000), 0x6000 + 5000 - 1000); // bucket 6: b + c - 1000

    // The size is asserted because the next checks index row 3.
    ASSERT_EQ(BucketRows(0).size(), 4u);
    EXPECT_EQ(BucketRows(0)[3].code, 4);
    EXPECT_STREQ(BucketRows(0)[3].format, L"%19.3f%s");
    for (int b = 0; b < kBucketCount; ++b)
        for (const ErrorCodeRow& row : BucketRows(b)) EXPECT_EQ(row.library, 7000);
    // 15 lies just past bucket 14, the highest expected above, and gives an empty range rather
    // than a read outside the table.
    EXPECT_TRUE(BucketRows(15).empty());
    EXPECT_EQ(FindErrorCode(2)->format, std::wstring(L"%2d"));
    EXPECT_EQ(FindErrorCode(20003), nullptr);
}

// Marks the argument list as present, even when it is empty, so that the typed arguments are used
// and not the raw buffer. The error text later becomes the first text of the message.
EngineMessageRecord ErrorRecord(std::int32_t code, std::vector<EngineArgument> args)
{
    EngineMessageRecord r;
    r.isError = true;
    r.errorCode = code;
    r.hasArgumentList = true;
    r.arguments = std::move(args);
    r.errorText = "detail";
    return r;
}

// The conversions in the row's format decide how each argument is printed. The same message object
// is reused throughout, so each translation must replace the earlier arguments rather than add to
// them.
TEST(EngineErrorCodes, TranslationNumbersArgumentsByTheFormat)
{
    BrevixMessage m;
    ASSERT_TRUE(TranslateErrorRecord(ErrorRecord(1, {EngineArgument::Integer(42)}), 1, m));
    EXPECT_EQ(m.GetSeverity(), 1);
    EXPECT_EQ(m.GetLibrary(), 6);
    EXPECT_EQ(m.GetIndex(), 1);
    // The row's library number 7000 comes out through GetId, while GetLibrary answers 6.
    EXPECT_EQ(m.GetId(), 7000);
    EXPECT_EQ(m.GetElementKind(), 0);
    EXPECT_EQ(m.GetText1(), AString(L"detail"));
    EXPECT_EQ(m.GetArguments(), std::vector<AString>{AString(L"42")});
    EXPECT_EQ(m.GetArgumentFlags(), std::vector<int>{0});

    ASSERT_TRUE(TranslateErrorRecord(ErrorRecord(2, {EngineArgument::Short(7)}), 0, m));
    EXPECT_EQ(m.GetArguments(), std::vector<AString>{AString(L"7")});

    // Row 4 is "%19.3f%s": the number keeps its padding, so 3.14159 becomes 14 blanks and "3.142",
    // and the newline and tab in the text each become a blank.
    ASSERT_TRUE(TranslateErrorRecord(
        ErrorRecord(4, {EngineArgument::Double(3.14159), EngineArgument::Text("line\nwith\ttab")}), 1, m));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%19.3f", 3.14159);
    EXPECT_EQ(m.GetArguments(), (std::vector<AString>{AString::FromUTF8(expected), AString(L"line with tab")}));
    // The flag is 0 for a number and 1 for a text.
    EXPECT_EQ(m.GetArgumentFlags(), (std::vector<int>{0, 1}));

    // An empty text becomes one blank; "%c" takes a character.
    const ErrorCodeRow row{777, 7000, L"%s%c%5.1e"};
    // This overload is given the row itself, so the format does not have to be in the table.
    ASSERT_TRUE(TranslateErrorRecord(
        ErrorRecord(777, {EngineArgument::Text(""), EngineArgument::Integer('Q'), EngineArgument::Float(1500.0f)}), row, 0,
        m));
    // 1500 prints as "1.5e+03", seven characters, so the width of 5 adds no padding.
    std::snprintf(expected, sizeof expected, "%5.1e", 1500.0);
    EXPECT_EQ(m.GetArguments(), (std::vector<AString>{AString(L" "), AString(L"Q"), AString::FromUTF8(expected)}));

    // A missing argument ends the translation cleanly with what it had.
    ASSERT_TRUE(TranslateErrorRecord(ErrorRecord(4, {EngineArgument::Double(1.0)}), 1, m));
    // Row 4 asks for two values and got one: the call still succeeds and keeps the first.
    EXPECT_EQ(m.GetArguments().size(), 1u);
    // A code without a row has no message.
    EXPECT_FALSE(TranslateErrorRecord(ErrorRecord(5, {}), 1, m));
}

TEST(EngineErrorCodes, EveryErrorRecordBecomesAHostMessageWithItsCodeAndValues)
{
    MessageWindow window;
    // The flags are the engine's severity bits: 8 and 0x20 must become an error, 0 a warning.
    struct Case {
        const char* what;
        EngineMessageRecord record;
        int flags;
        int severity;
        const wchar_t* text;
    };
    const Case cases[] = {
        // A row: the host's text of library 7000 with the value.
        {"row", ErrorRecord(1, {EngineArgument::Integer(7)}), 8, BrevixMessage::kError,
         L"Simulator engine 1: detail: The netlist has an error at line 7."},
        // No row: a plain text with the code and the values as given.
        {"no row", ErrorRecord(20001, {EngineArgument::Integer(5)}), 8, BrevixMessage::kError,
         L"simulator engine error 20001: 5"},
        {"no row, several values", ErrorRecord(5, {EngineArgument::Double(2.5), EngineArgument::Text("P\t1")}), 0,
         BrevixMessage::kWarning, L"simulator engine error 5: 2.5, P 1"},
        {"no row, no values", ErrorRecord(-7, {}), 0x20, BrevixMessage::kError, L"simulator engine error -7"},
    };
    for (const Case& c : cases) {
        EngineMessageRecord record = c.record;
        record.severity = c.flags;
        const BrevixMessage m = ErrorRecordMessage(record);
        EXPECT_EQ(m.GetSeverity(), c.severity) << c.what;
        EXPECT_EQ(window.GetMessageText(m), AString(c.text)) << c.what;
    }
    // Without a row a raw buffer cannot be read: the code alone.
    EngineMessageRecord raw;
    raw.isError = true;
    raw.errorCode = 20002;
    raw.rawArguments = {1, 0, 0, 0};
    EXPECT_EQ(window.GetMessageText(ErrorRecordMessage(raw)), AString(L"simulator engine error 20002"));
}

TEST(EngineErrorCodes, RawArgumentBuffersAreReadWithinTheirBounds)
{
    // The argument list is not marked as present here, so the values are decoded from the bytes,
    // with the row's format telling their types.
    auto raw = [](std::int32_t code, std::vector<std::uint8_t> bytes) {
        EngineMessageRecord r;
        r.isError = true;
        r.errorCode = code;
        r.rawArguments = std::move(bytes);
        return r;
    };
    // The buffer holds the double in bytes 0 to 7, "Port1" in 8 to 12 and the closing zero in 13,
    // which makes 14 bytes.
    std::vector<std::uint8_t> full(8);
    double value = 2.5;
    std::memcpy(full.data(), &value, 8);
    for (char c : std::string("Port1")) full.push_back(static_cast<std::uint8_t>(c));
    full.push_back(0);
    BrevixMessage m;
    ASSERT_TRUE(TranslateErrorRecord(raw(4, full), 1, m));
    ASSERT_EQ(m.GetArguments().size(), 2u);
    EXPECT_EQ(m.GetArguments()[1], AString(L"Port1"));

    // Cut anywhere: never a read past the buffer; the text counts only when it is ended.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        ASSERT_TRUE(TranslateErrorRecord(raw(4, part), 1, m));
        // Below 8 bytes not even the double is whole. From 8 to 13 the double counts alone; at 13
        // all the letters are there but the closing zero is not.
        EXPECT_EQ(m.GetArguments().size(), cut < 8 ? 0u : 1u) << cut;
    }
    // Row 1 reads an integer of four bytes, so three bytes give no argument.
    std::vector<std::uint8_t> three = {3, 0, 0};
    ASSERT_TRUE(TranslateErrorRecord(raw(1, three), 1, m));
    EXPECT_TRUE(m.GetArguments().empty());
}

// The text receiver has no user pointer and can only collect into a global. The fixture does not
// clear these two, so a test empties what it reads before it reports.
std::vector<std::string> g_texts;
std::vector<std::size_t> g_arrays;
void CollectText(const std::string& text) { g_texts.push_back(text); }
// Gets all records of one delivery as a single span, hence one entry per delivery with its size.
void CollectArray(void* user, std::span<const EngineMessageRecord> records)
{
    EXPECT_EQ(user, &g_arrays);
    g_arrays.push_back(records.size());
}

TEST_F(EngineMessagesTest, ReportFiltersCollectsAndHandsOver)
{
    g_texts.clear();
    g_arrays.clear();
    AddReceiver(&CollectArray, &g_arrays);
    AddReceiver(&CollectText);
    Settings().minimumLevel = 2;
    Report(1, "src", "too low", 0, 0, 0); // below the minimum level: dropped
    EXPECT_TRUE(g_arrays.empty());
    EXPECT_EQ(ListCount(false), 0u);

    Settings().buffered = true;
    Report(2, "src", "first", 1, 2, 3);
    Report(4, "src", "second", 0, 0, 0);
    EXPECT_TRUE(g_arrays.empty());
    EXPECT_EQ(ListSize(false), 2u);
    // Switching buffering off delivers nothing by itself; the next report hands over the waiting
    // records together with its own.
    Settings().buffered = false;
    SetEngineContext(7, 8, 9);
    Report(8, "src", "third", 0, 0, 0);
    // The receiver with a user pointer got the three as one array, the other each text.
    EXPECT_EQ(g_arrays, std::vector<std::size_t>{3});
    EXPECT_EQ(g_texts, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(ListSize(false), 0u);
    // The size is what still waits and falls to 0 on delivery, while the count keeps the three
    // records taken.
    EXPECT_EQ(ListCount(false), 3u);

    // The severity mask applies before the minimum level.
    Settings().mask = 1;
    // Severity 2 passes the minimum level of 2 but shares no bit with mask 1, so the text count
    // stays at 3.
    Report(2, "src", "masked away", 0, 0, 0);
    EXPECT_EQ(g_texts.size(), 3u);
}

TEST_F(EngineMessagesTest, ContinuationExtendsTheLastRecordOnce)
{
    Settings().buffered = true;
    UseSecondList(true);
    Report(2, "", "part one", 0, 0, 0);
    // The switch holds for one report: ", part two" joins the waiting record and "next" starts a
    // new one, which leaves two records.
    SetContinue(true);
    Report(2, "", ", part two", 0, 0, 0);
    Report(2, "", "next", 0, 0, 0);
    EXPECT_EQ(ListSize(true), 2u);
    EXPECT_EQ(ListSize(false), 0u);
    g_texts.clear();
    AddReceiver(&CollectText);
    Settings().buffered = false;
    Report(2, "", "last", 0, 0, 0);
    EXPECT_EQ(g_texts, (std::vector<std::string>{"part one, part two", "next", "last"}));
    // The switch on the normal list does not continue.
    UseSecondList(false);
    SetContinue(true);
    Report(2, "", "a", 0, 0, 0);
    Report(2, "", "b", 0, 0, 0);
    // Three texts came before, and "a" and "b" arrive separately, which makes five.
    EXPECT_EQ(g_texts.size(), 5u);
}

TEST_F(EngineMessagesTest, FatalMessagesNeverEndTheHostButEndTheEngine)
{
    Report(16, "", "fatal", 0, 0, 0);
    Report(0x20, "", "fatal too", 0, 0, 0);
    EXPECT_EQ(FatalCount(), 2); // the default hook only counts
    Settings().buffered = true;
    g_texts.clear();
    AddReceiver(&CollectText);
    // A fatal record does not wait in the list, since the process may end before a later delivery.
    Report(16, "", "handed over even when buffered", 0, 0, 0);
    EXPECT_EQ(g_texts.size(), 1u);
    // The statement runs in a child process, so the hook's exit ends only that child. Its exit
    // code must be 1 and its error output must contain "aborting".
    EXPECT_EXIT(
        {
            SetFatalHook(&EndProcessHook);
            Report(16, "", "fatal", 0, 0, 0);
        },
        ::testing::ExitedWithCode(1), "aborting");
}

TEST(EngineErrorCodes, RecordTextUsesTheTextSeverity)
{
    // With both bits set 0x20 decides, giving 4 where 0x10 alone gives 1.
    EXPECT_EQ(TextSeverity(0x20 | 0x10), 4);
    EXPECT_EQ(TextSeverity(0x10), 1);
    EXPECT_EQ(TextSeverity(0x08), 1);
    EXPECT_EQ(TextSeverity(0x04), 0);
    EngineMessageRecord r = ErrorRecord(1, {EngineArgument::Integer(5)});
    r.severity = 0x10;
    const std::string text = RecordText(r);
    EXPECT_NE(text.find("detail"), std::string::npos) << text;
    EXPECT_NE(text.find('5'), std::string::npos) << text;
    EngineMessageRecord plain;
    // A record that is not an error is returned as its plain text, without any severity or code.
    plain.text = "plain words";
    EXPECT_EQ(RecordText(plain), "plain words");
    EXPECT_STREQ(SeverityName(4), "Fatal");
    // A number without a name gives an empty string, not a null pointer.
    EXPECT_STREQ(SeverityName(6), "");
}

} // namespace
