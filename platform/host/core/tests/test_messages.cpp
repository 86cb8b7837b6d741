/*
 * Follows messages from their numbers and arguments to a window, which stores each with a context,
 * and on to the text shown for them. A message is posted at once or waits in a queue until it is
 * taken out or flushed. The texts depend on libraries registered by number outside any window, so
 * a test registers what it needs before it asks for a text. Packing a message into one line of
 * text and back needs no window.
 */
#include <gtest/gtest.h>

#include "platform/host/core/MessageTexts.h"
#include "platform/host/core/MessageWindow.h"

namespace {
// These pointers lead to no object. The tests only compare them, and reading through one would be
// undefined.
IProject* FakeProject() { return reinterpret_cast<IProject*>(0x1000); }
IDesignEditorInstance* FakeDesign() { return reinterpret_cast<IDesignEditorInstance*>(0x2000); }
}  // namespace

TEST(Messages, PostedWithContextAndReadBack) {
    RegisterMessageLibrary(24000, "Tarvic");
    MessageWindow window;
    // The numbers are severity, library, index, id and element kind, in the order in which the
    // getters below read them back.
    BrevixMessage warning(0, 24000, 10, 24009, 6);
    warning.AddArgument(L"Fx");
    // A message posted without a context gets this one. The second post passes an empty context of
    // its own, so its project is null although this one is still set.
    window.SetCurrentContext(BrevixCommandContext(FakeProject(), nullptr, FakeDesign(), L""));
    window.Post(warning);

    BrevixMessage error(1, 24000, 4, 24003, 6, L"", L"");
    error.AddArgument(L"S(1,2)", 0);
    // The second value is a flag kept beside the argument at the same position, which gives the
    // list 0, 1 below.
    error.AddArgument(L"Setup1 : Sweep", 1);
    window.Post(error, BrevixCommandContext());

    ASSERT_EQ(window.GetCount(), 2u);
    const DesktopMessage& first = window.GetMessages()[0];
    EXPECT_EQ(first.GetMessage().GetSeverity(), BrevixMessage::kWarning);
    EXPECT_EQ(first.GetMessage().GetLibrary(), 24000);
    EXPECT_EQ(first.GetMessage().GetIndex(), 10);
    EXPECT_EQ(first.GetMessage().GetId(), 24009);
    EXPECT_EQ(first.GetMessage().GetElementKind(), 6);
    EXPECT_EQ(first.GetContext().GetProject(), FakeProject());
    EXPECT_EQ(first.GetContext().GetDesignInstance(), FakeDesign());
    const DesktopMessage& second = window.GetMessages()[1];
    EXPECT_EQ(second.GetMessage().GetArguments(), (std::vector<AString>{L"S(1,2)", L"Setup1 : Sweep"}));
    EXPECT_EQ(second.GetMessage().GetArgumentFlags(), (std::vector<int>{0, 1}));
    EXPECT_EQ(second.GetContext().GetProject(), nullptr);
    EXPECT_EQ(window.GetLastMessageText(), L"Tarvic 24003: S(1,2), Setup1 : Sweep");
    EXPECT_EQ(window.CountById(24003, 24000), 1u);
    // The library is part of the match: the same id under 20000 counts nothing.
    EXPECT_EQ(window.CountById(24003, 20000), 0u);
    window.Clear();
    EXPECT_EQ(window.GetLastMessageText(), L"");

    // No library 0 is registered, so the text falls back to the library number and the id, "0
    // 31:", with nothing after the colon.
    BrevixMessage unknown(2, 0, 24638, 31, 6);
    EXPECT_EQ(window.GetMessageText(unknown), L"0 31:");
}

TEST(Messages, PackRoundTripAndRejectsBadText) {
    // The packed form separates its fields with bars, so bars and a back-slash in the content show
    // that packing keeps them apart from the separators.
    BrevixMessage m(1, 20000, 17, 20000, 6, L"a|b\\c", L"");
    m.AddArgument(L"x|y", 0);
    m.AddArgument(3, 1);
    m.SetMessageText(L"text \u00e9");
    BrevixMessage back;
    ASSERT_TRUE(back.Unpack(m.Pack()));
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.GetArguments()[1], L"3");

    const AString packed = m.Pack();
    // These are an empty text, a bare head, another head, a cut end, a field too many, argument
    // counts that are too large or negative, a letter in a number's place and a lone back-slash at
    // the end.
    const AString bad[] = {L"", L"BRVMSG1", L"BRVMSG2|1|2|3|4|5|||||0", packed.Left(packed.GetLength() - 3),
                           packed + L"|extra", L"BRVMSG1|1|2|3|4|5||||99999999999", L"BRVMSG1|1|2|3|4|5||||-1",
                           L"BRVMSG1|x|2|3|4|5||||0", packed + L"\\"};
    for (const AString& text : bad) {
        // The target starts with known values, so an Unpack that fails after changing part of it
        // would show.
        BrevixMessage target(0, 1, 2, 3, 4);
        EXPECT_FALSE(target.Unpack(text)) << text.UTF8();
        EXPECT_EQ(target, BrevixMessage(0, 1, 2, 3, 4));
    }
}

TEST(Messages, PendingQueueFlushesInOrder) {
    MessageWindow window;
    EXPECT_EQ(window.TakePending(), nullptr);
    window.QueuePending(BrevixMessage(0, 24000, 1, 24000, 6));
    window.QueuePending(BrevixMessage(1, 24000, 2, 24001, 6));
    window.QueuePending(BrevixMessage(1, 24000, 3, 24002, 6));
    auto first = window.TakePending();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 24000);
    // Flushing posts what still waits, oldest first, with the context given here. The message
    // taken out above is no longer in the queue and is not posted, so two arrive.
    window.FlushPending(BrevixCommandContext(FakeProject(), nullptr, nullptr));
    EXPECT_EQ(window.GetPendingCount(), 0u);
    ASSERT_EQ(window.GetCount(), 2u);
    EXPECT_EQ(window.GetMessages()[0].GetMessage().GetId(), 24001);
    EXPECT_EQ(window.GetMessages()[1].GetMessage().GetId(), 24002);
    EXPECT_EQ(window.GetMessages()[1].GetContext().GetProject(), FakeProject());
}

TEST(Messages, TextsComeFromTheirLibraries) {
    RegisterMessageLibrary(24000, "Tarvic");
    // A number after the percent sign picks the argument, counted from 1, and a doubled sign
    // stands for one.
    RegisterMessageText(24000, 24099, L"File %1 of %2 is %3 (100%%).");
    const MessageWindow window;
    struct Case {
        BrevixMessage message;
        std::vector<const wchar_t*> arguments;
        const wchar_t* text;
    };
    const Case cases[] = {
        // A registered text takes the arguments in order; one missing stays as it is.
        {BrevixMessage(1, 24000, 100, 24099, 6), {L"a.sdf", L"DV1"}, L"Tarvic 24099: File a.sdf of DV1 is %3 (100%)."},
        // The engine's messages name their library in the id place: the host's library 7000.
        {BrevixMessage(1, 6, 4, 7000, 0), {L"2.500", L"P1"}, L"Simulator engine 4: The value 2.500 of P1 is out of range."},
        {BrevixMessage(1, 6, 4, 7000, 0, L"R1"), {L"2.500", L"P1"},
         L"Simulator engine 4: R1: The value 2.500 of P1 is out of range."},
        // A message of no library and number is a plain text with its arguments after it.
        {BrevixMessage(2, 0, 24001, 0, 6, L"Linear network analysis"), {L"LNA1"}, L"Linear network analysis: LNA1"},
        {BrevixMessage(1, 0, 0, 0, 6, L"A sentence."), {}, L"A sentence."},
        // Without a registered text: library, number, text and arguments as they are.
        {BrevixMessage(1, 0, 24536, 7, 6), {L"lost"}, L"0 7: lost"},
        {BrevixMessage(0, 24000, 10, 24009, 6, L"Port1"), {L"Fx", L"Fy"}, L"Tarvic 24009: Port1 Fx, Fy"},
    };
    for (const Case& c : cases) {
        // The cases are constant, so the arguments go to a copy.
        BrevixMessage m = c.message;
        for (const wchar_t* a : c.arguments) m.AddArgument(a);
        EXPECT_EQ(window.GetMessageText(m), AString(c.text));
    }
}
