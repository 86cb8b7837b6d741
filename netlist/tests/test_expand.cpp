/*
 * Checks how a template held in a property becomes netlist text: pins and internal nets (%),
 * property references (@), repeats (&), conditions (? and ~), optional groups (*), quotes, escapes
 * and folder macros. The fixture shares one desktop, dialect, property list and internal net
 * counter; Expand stores the template in the list and expands it from there, while problems arrive
 * as numbered messages in the desktop's handler. The table test runs its rows through both
 * ExpandNetlistProp and NetlistTemplateWriter and demands equal text, messages and counter. Later
 * tests cover lookup order, quiet mode, limits on length and nesting, and the refusals collected
 * through TakeNetlistRefusal.
 */
#include <gtest/gtest.h>

#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Property.h"

namespace {

struct PropSpec {
    const wchar_t* name;
    const wchar_t* text;
    // The repeat and optional constructs depend on these bits: in the table, 2 or 64 lets '&' list
    // a property and 2 lets '*' accept it. With 0 neither takes it, though '@' and '?' still find
    // it.
    uint32_t flags = 0;
};

class ExpandTest : public ::testing::Test {
protected:
    // The dialect needs the desktop before the first expansion, because the tests read the
    // messages back from this desktop's handler.
    ExpandTest() : dialect(nullptr, nullptr, nullptr) { dialect.SetDesktop(&desktop); }

    // Clearing first also drops a template left by an earlier Expand, so a test can switch
    // property sets midway.
    void SetProps(std::initializer_list<PropSpec> specs)
    {
        props.Clear();
        for (const PropSpec& s : specs) props.AddText(s.name, s.text, s.flags);
    }

    // Stores the template beside the other properties, so a template can also refer to itself by
    // name. A repeated call expands the newest text, and the counter carries over from one call to
    // the next.
    AString Expand(const AString& templ, std::vector<AString> pins = {}, const AString& caption = L"C1")
    {
        props.AddText(L"TarvicNetlist", templ);
        return ExpandNetlistProp(props, L"TarvicNetlist", pins, dialect, counter, nullptr, caption);
    }

    // Returns the message indices in the order reported. The handler keeps collecting until it is
    // cleared, so the result covers all expansions since the last Clear.
    std::vector<int> MessageNumbers()
    {
        std::vector<int> numbers;
        for (const auto& m : desktop.GetMessageHandler()->GetMessages()) numbers.push_back(m.GetMessage().GetIndex());
        return numbers;
    }

    // Declared before dialect, which is given its address: members are destroyed in reverse order,
    // so the desktop outlives the dialect.
    CDesktop desktop;
    OrvelSimIPNetlist dialect;
    PropList props;
    // The number that %_0 receives; an expansion moves it on when it uses internal nets.
    int counter = 0;
};

TEST_F(ExpandTest, PortExampleBothWays)
{
    const AString port = L".PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort";
    SetProps({{L"pnum", L"1"}, {L"InterfacePort", L"Port1"}});
    // Without RefNode the else part ( %1 ) is written, so pin 1 supplies the 0 and the blanks
    // around it collapse to one. R@InterfacePort joins without a gap to RPort1.
    EXPECT_EQ(Expand(port, {L"in", L"0"}), L".PORT in 0 1 RPort1");
    SetProps({{L"pnum", L"1"}, {L"InterfacePort", L"Port1"}, {L"RefNode", L"ref"}});
    // With RefNode set, the first body is written instead and pin 1 does not appear at all.
    EXPECT_EQ(Expand(port, {L"in", L"0"}), L".PORT in ref 1 RPort1");
    EXPECT_TRUE(MessageNumbers().empty());
}

struct Case {
    const char* what;
    const wchar_t* templ;
    std::vector<PropSpec> props;
    std::vector<AString> pins;
    const wchar_t* expected;
    // Message numbers in the order expected; an empty list demands that the row stays silent.
    std::vector<int> messages;
};

// A row that fails to expand cleanly still has a defined text, so message and text are checked
// together: an unterminated "@(x" gives both the value 5 and message 3.
TEST_F(ExpandTest, TableOfConstructs)
{
    // Some rows worth tracing: the counter starts at 5, so "%_0 %_2" gives inet_5 and inet_7. In
    // "&($=#)", $ is the name and # the value, and c is left out because its flags are 0. In
    // "?(x==a(b))" the inner parentheses are balanced, so x holding "a(b" is compared with "a(b)"
    // and the else part N is written. "%0000000001" is read as a number and means pin 1. A
    // property met again while it is being expanded gives nothing, which ends the cycle a, b, c at
    // "123".
    const std::vector<Case> cases = {
        {"internal nets", L"%_0 %_2", {}, {}, L"inet_5 inet_7 ", {}},
        {"pin out of range", L"%3", {}, {L"a", L"b"}, L"%3 ", {2}},
        {"pin without pins", L"%3", {}, {}, L"%3 ", {}},
        {"bad internal net", L"%_x", {}, {}, L"%_x ", {1}},
        {"percent inside a word", L"a%1", {}, {L"n0", L"n1"}, L"a%1", {}},
        {"pins and commas", L"X %0,%1", {}, {L"a", L"b"}, L"X a,b ", {}},
        {"missing reference", L"@x", {}, {}, L"", {}},
        {"reference in a word", L"R@x", {{L"x", L"5"}}, {}, L"R5", {}},
        {"parenthesised reference", L"@(x)k", {{L"x", L"5"}}, {}, L"5k", {}},
        {"unterminated reference", L"a @(x", {{L"x", L"5"}}, {}, L"a 5", {3}},
        {"line break escape", L"A\\nBC", {}, {}, L"A\nC", {}},
        {"bar", L"|", {}, {}, L"?", {}},
        {"repeat", L"&($=#)", {{L"a", L"1", 2}, {L"b", L"2", 2}, {L"c", L"3"}}, {}, L"a=1 b=2 ", {}},
        {"repeat flag 6 and exclusion", L"&($=#)^(a)", {{L"a", L"1", 2}, {L"b", L"2", 64}}, {}, L"b=2 ", {}},
        {"repeat bar value", L"&(#)", {{L"a", L"|x|", 2}}, {}, L"?x? ", {}},
        {"repeat without paren", L"& x", {}, {}, L"", {11}},
        {"repeat without close", L"&($", {{L"a", L"1", 2}}, {}, L"a", {10}},
        {"condition equal ignoring case", L"?x==ON(A):(B)", {{L"x", L"on"}}, {}, L"A", {}},
        {"negated condition", L"~x==ON(A):(B)", {{L"x", L"on"}}, {}, L"B", {}},
        {"parenthesised condition holds", L"?(x) (A)", {{L"x", L"1"}}, {}, L"A", {}},
        {"parenthesised condition fails", L"?(x) (A)", {}, {}, L"", {}},
        {"parenthesised value", L"?(x==a(b))(Y):(N)", {{L"x", L"a(b"}}, {}, L"N", {}},
        {"single equals", L"?x=1(A)", {{L"x", L"1"}}, {}, L"A", {4}},
        {"condition at end", L"?(x", {}, {}, L"", {5}},
        {"plain name at end", L"?x", {}, {}, L"", {7}},
        {"skipped body at end", L"?x(A", {}, {}, L"", {9}},
        {"else without paren", L"?x(A):B", {{L"x", L"1"}}, {}, L"AB", {8}},
        {"optional present", L"*x(A)", {{L"x", L"1", 2}}, {}, L"A", {}},
        {"optional without flag", L"*x(A)", {{L"x", L"1"}}, {}, L"", {}},
        {"optional empty", L"*(x)(A)", {{L"x", L"", 2}}, {}, L"", {}},
        {"optional name unterminated", L"*(x", {}, {}, L"", {12}},
        {"optional without body", L"*x", {}, {}, L"", {13}},
        {"optional skipped to end", L"*x(A", {}, {}, L"", {14}},
        {"nested body", L"?x(a ?y(b) c)", {{L"x", L"1"}, {L"y", L"1"}}, {}, L"a b c", {}},
        {"blanks collapse", L"  a   b  ", {}, {}, L"a b ", {}},
        {"blanks kept in quotes", L"a 'x  y'  \"p  q\"", {}, {}, L"a 'x  y' \"p  q\"", {}},
        {"quoted region untouched", L"'@x %0 ?x(A)'", {{L"x", L"1"}}, {L"n"}, L"'@x %0 ?x(A)'", {}},
        {"escaped quotes", L"\\'@x\\'", {{L"x", L"1"}}, {}, L"'1'", {}},
        // A folder not known leaves its macro as written, never a path from the root.
        {"folder macro absent", L"$SYSLIB/a $x", {}, {}, L"$SYSLIB/a $x", {}},
        {"backslash at end", L"a\\", {}, {}, L"a", {}},
        {"value holds references", L"@a", {{L"a", L"x@b y"}, {L"b", L"2"}}, {}, L"\"x2 y\"", {}},
        {"self reference stops", L"[@a ]", {{L"a", L"x@a"}}, {}, L"[x ]", {}},
        {"reference cycle stops", L"@a", {{L"a", L"1@b"}, {L"b", L"2@c"}, {L"c", L"3@a"}}, {}, L"123", {}},
        {"text with star is not writable", L"@a", {{L"a", L"p*q"}}, {}, L"p_q", {17}},
        {"plain line", L"R@x %0 %1 50", {{L"x", L"1"}}, {L"a", L"b"}, L"R1 a b 50", {}},
        {"nets with blanks", L" X %0  %1", {}, {L"a  b", L" c"}, L"X a b c ", {}},
        {"missing reference first", L"@y  a,@x", {{L"x", L"1"}}, {}, L"a,1", {}},
        {"net the later passes act on", L"X %0 %1", {}, {L"a|b", L"c"}, L"X a?b c ", {}},
        {"value with blanks is quoted", L"V @x", {{L"x", L"a  b"}}, {}, L"V \"a  b\"", {}},
        {"template refers to itself", L"A @TarvicNetlist B", {}, {}, L"A B", {}},
        {"long pin number", L"%0000000001", {}, {L"a", L"b"}, L"b ", {}},
    };
    for (const Case& c : cases) {
        props.Clear();
        for (const PropSpec& s : c.props) props.AddText(s.name, s.text, s.flags);
        // Messages of the previous row would otherwise be counted against this one.
        desktop.GetMessageHandler()->Clear();
        // Reset for each row, since the expected net names are written for a start of 5.
        counter = 5;
        EXPECT_EQ(Expand(c.templ, c.pins).UTF8(), AString(c.expected).UTF8()) << c.what;
        EXPECT_EQ(MessageNumbers(), c.messages) << c.what;
        // The reference for the writer's runs: the row using %_0 and %_2 leaves 8, one past
        // inet_7.
        const int advanced = counter;

        // The writer for many elements: the same text after what is already written, the
        // same messages and the same internal nets.
        desktop.GetMessageHandler()->Clear();
        counter = 5;
        NetlistTemplateWriter writer(dialect);
        // Text already present shows that Append adds to its target and neither replaces nor
        // alters what stands there.
        AString written = L"x ";
        for (int twice = 0; twice < 2; ++twice) {  // the second time with the template read
            written = L"x ";
            counter = 5;
            EXPECT_TRUE(writer.Append(written, props, {}, L"TarvicNetlist", c.pins, counter, L"C1")) << c.what;
            EXPECT_EQ(written.UTF8(), "x " + AString(c.expected).UTF8()) << c.what;
            EXPECT_EQ(counter, advanced) << c.what;
        }
        // The handler is not cleared between the two passes, so a row expecting {2} must now give
        // {2, 2}. A template that was already read must report its problems again.
        std::vector<int> twiceMessages = c.messages;
        twiceMessages.insert(twiceMessages.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(MessageNumbers(), twiceMessages) << c.what;
    }
}

TEST_F(ExpandTest, WriterLooksUpTheListsInTurnAndNeedsATemplate)
{
    NetlistTemplateWriter writer(dialect);
    PropList defaults, id;
    defaults.AddText(L"TarvicNetlist", L"L@ID @L %0");
    defaults.AddText(L"L", L"1n");
    id.AddText(L"ID", L"7");
    // The order here is the lookup order after the component's own properties.
    const PropList* lists[] = {&defaults, &id};
    AString out;
    // No list is passed and props is empty, so there is no template: Append reports false and
    // leaves the output as it was.
    EXPECT_FALSE(writer.Append(out, props, {}, L"TarvicNetlist", {L"a"}, counter, L"C"));
    EXPECT_EQ(out, L"");
    ASSERT_TRUE(writer.Append(out, props, lists, L"TarvicNetlist", {L"a"}, counter, L"C"));
    // The template and L come from defaults, while ID is found only in the second list.
    EXPECT_EQ(out, L"L7 1n a ");
    // The same writer must see changed properties on its next call. The component's own L, 2n, now
    // wins over the 1n in defaults, and the new ID in defaults wins over the one in id, which
    // comes later.
    props.AddText(L"L", L"2n");
    defaults.AddText(L"ID", L"9");
    ASSERT_TRUE(writer.Append(out, props, lists, L"TarvicNetlist", {L"b"}, counter, L"C"));
    // The second statement follows the first, whose text stays as it was written.
    EXPECT_EQ(out, L"L7 1n a L9 2n b ");
    EXPECT_EQ(ExpandNetlistProp(props, L"TarvicNetlist", {L"b"}, dialect, counter, lists, L"C"), L"L9 2n b ");
}

TEST_F(ExpandTest, InternalNetCounterAdvancesPastTheHighestNet)
{
    counter = 5;
    EXPECT_EQ(Expand(L"%_0 %_2"), L"inet_5 inet_7 ");
    // The counter moves past the highest net, not by the number of nets used: 5 + 2 + 1 is 8, and
    // inet_6 stays unused.
    EXPECT_EQ(counter, 8);
    EXPECT_EQ(Expand(L"R1 a b"), L"R1 a b");
    // A template without internal nets must leave the counter alone.
    EXPECT_EQ(counter, 8);
}

TEST_F(ExpandTest, MessagesCarryCaptionAndTextAndNeedACaption)
{
    // One pin makes only %0 valid, so %9 is reported.
    Expand(L"%9", {L"a"}, L"Comp R1");
    ASSERT_EQ(desktop.GetMessageHandler()->GetCount(), 1u);
    const BrevixMessage& m = desktop.GetMessageHandler()->GetMessages()[0].GetMessage();
    EXPECT_EQ(m.GetSeverity(), 1);
    EXPECT_EQ(m.GetLibrary(), 20000);
    EXPECT_EQ(m.GetIndex(), 2);
    EXPECT_EQ(m.GetElementKind(), 6);
    // The arguments are the caption and the offending piece of the template as written, in that
    // order.
    EXPECT_EQ(m.GetArguments(), (std::vector<AString>{L"Comp R1", L"%9"}));
    desktop.GetMessageHandler()->Clear();
    // The same fault with an empty caption is not reported, so callers that need the message must
    // pass a caption.
    Expand(L"%9", {L"a"}, L"");
    EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), 0u);
}

TEST_F(ExpandTest, QuietModeGivesNothingOnAnyProblem)
{
    props.AddText(L"TarvicNetlist", L"R1 %0 %9");
    bool error = false;
    counter = 3;
    // The true argument selects quiet mode: one bad pin discards the whole text, including the
    // part that was valid, and the error flag is the only sign of it.
    EXPECT_EQ(ExpandNetlistPropEx(props, L"TarvicNetlist", {L"a"}, dialect, counter, nullptr, L"C", true, error), L"");
    EXPECT_TRUE(error);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), 0u);

    props.AddText(L"TarvicNetlist", L"R1 %0 %_1");
    // The counter still stands at 3, so %_1 becomes inet_4 and the counter ends at 5.
    EXPECT_EQ(ExpandNetlistPropEx(props, L"TarvicNetlist", {L"a"}, dialect, counter, nullptr, L"C", true, error),
              L"R1 a inet_4 ");
    // The flag was true from the call before, so a successful call has to set it to false itself.
    EXPECT_FALSE(error);
    EXPECT_EQ(counter, 5);
}

TEST_F(ExpandTest, MissingTemplateAndFallbackProperties)
{
    bool error = false;
    EXPECT_EQ(ExpandNetlistPropEx(props, L"TarvicNetlist", {}, dialect, counter, nullptr, L"C", false, error), L"");
    // A missing template is an error even when quiet mode is off, which tells it apart from a
    // template that expands to nothing.
    EXPECT_TRUE(error);
    PropList fallback;
    fallback.AddText(L"TarvicNetlist", L"L@ID @L");
    fallback.AddText(L"L", L"1n");
    props.AddText(L"ID", L"7");
    // The template itself may come from the fallback list, while ID is still taken from the
    // component.
    EXPECT_EQ(ExpandNetlistPropEx(props, L"TarvicNetlist", {}, dialect, counter, &fallback, L"C", false, error),
              L"L7 1n");
    EXPECT_FALSE(error);
}

// A folder the dialect does not know leaves its macro as written: a path after it must not
// become one at the root of the file system. A known folder is written as the engine opens
// it: forward slashes, none at its end.
TEST_F(ExpandTest, FolderMacrosComeFromTheDialect)
{
    // The stored folder has backslashes and one at its end; both must be normalised or
    // "$syslib/a.lib" would come out with a doubled separator.
    desktop.SetRegistryString(0, BasicProductNetlist::kLibrarySection, BasicProductNetlist::kSysLibKey, L"c:\\sys\\");
    dialect.SetProjectFolder(L"d:/proj");
    // Macro names match without regard to case and are replaced inside double quotes too. The x
    // directly after PROJECTDIR is kept as plain text, giving d:/projx, and the folder not set
    // leaves $userlib as written.
    EXPECT_EQ(Expand(L".inc \"$syslib/a.lib\" $PROJECTDIRx $userlib"), L".inc \"c:/sys/a.lib\" d:/projx $userlib");
}

TEST_F(ExpandTest, ValuesBetweenEscapedQuotesAreRaw)
{
    VariableServer vars;
    vars.AddVariable(L"w", 2.0);
    // Declared after vars, so the scope ends before the server it points to is destroyed.
    VariableNameSpace scope(&vars, 0, 1);
    // AddValue stores an expression instead of text: the result names the variable w and does not
    // show its number 2.
    props.AddValue(L"a", L"w");
    // A value normally gets its own single quotes. Between escaped quotes it gets none, otherwise
    // y would read ''w''.
    EXPECT_EQ(Expand(L"x=@a y=\\'@a\\'"), L"x='w' y='w'");
    EXPECT_EQ(Expand(L"@a"), L"'w'");
}

TEST_F(ExpandTest, ExponentialReferencesAreCutOff)
{
    // Each property doubles the one before: 2^40 characters if nothing stopped it.
    props.AddText(L"p0", L"xxxxxxxxxxxxxxxx");
    for (int i = 1; i <= 40; ++i)
        props.AddText(AString::Format(L"p%d", i), AString::Format(L"@(p%d)@(p%d)", i - 1, i - 1));
    props.AddText(L"TarvicNetlist", L"@p40");
    bool error = false;
    const AString out = ExpandNetlistPropEx(props, L"TarvicNetlist", {}, dialect, counter, nullptr, L"", false, error);
    EXPECT_TRUE(error);
    // Only the bound and the error flag are promised here, not which part of the text survives.
    EXPECT_LE(out.size(), kMaxExpandedLength);
}

TEST_F(ExpandTest, DeepNestingStaysBounded)
{
    AString deep;
    // All these conditions hold because x is set, so the expansion has to enter the bodies and
    // cannot skip them; without a limit, nesting handled by recursion could exhaust the stack.
    for (int i = 0; i < 5000; ++i) deep += L"?x(";
    deep += L"A";
    for (int i = 0; i < 5000; ++i) deep += L")";
    props.AddText(L"x", L"1");
    bool error = false;
    props.AddText(L"TarvicNetlist", deep);
    ExpandNetlistPropEx(props, L"TarvicNetlist", {}, dialect, counter, nullptr, L"", false, error);
    EXPECT_TRUE(error);
}

}  // namespace

// A component's template field naming a property the component does not have refuses its
// statement, as a field naming a pin it lacks does, wherever the field is written; a field in
// a part that a condition leaves out is not written and refuses nothing. Both writers agree.
// Port and source statements (no component's pins in force) keep a missing reference empty.
TEST_F(ExpandTest, AComponentsFieldNamingAMissingPropertyRefusesItsStatement)
{
    struct FieldCase {
        const char* what;
        const wchar_t* templ;
        std::vector<PropSpec> props;
        const wchar_t* expected;  // with the component's pins in force
        const wchar_t* refused;   // the field named in the refusal, or null
    };
    // The text is produced even when the statement is refused, with the missing reference left
    // empty; the refusal travels separately. "@ID1" reads the longest name, ID1, and does not fall
    // back to ID followed by 1. "@(val)" is reported without its parentheses, as "@val".
    const std::vector<FieldCase> cases = {
        {"a property the component has", L"R@ID %0 %1 75", {{L"ID", L"R2"}}, L"RR2 b 0 75", nullptr},
        {"a name it lacks", L"R@ID1 %0 %1 75", {{L"ID", L"R2"}}, L"R b 0 75", L"@ID1"},
        {"a parenthesised name it lacks", L"R2 %0 %1 @(val)k", {}, L"R2 b 0 k", L"@val"},
        {"in the body of a condition that holds", L"X ?a(@b)", {{L"a", L"1"}}, L"X ", L"@b"},
        {"in the body of a condition that fails", L"X ?a(@b):(0)", {}, L"X 0", nullptr},
        {"in the else part that is written", L"X ?a(1):(@b)", {}, L"X ", L"@b"},
        {"in the else part left out", L"X ?a(1):(@b)", {{L"a", L"1"}}, L"X 1", nullptr},
        {"in an optional group left out", L"X *b(v=@b)", {}, L"X ", nullptr},
        {"a reference node left out", L"R %0 ?RefNode(@RefNode):( %1 )", {}, L"R b 0 ", nullptr},
    };
    NetlistTemplateWriter writer(dialect);
    for (const FieldCase& c : cases) {
        props.Clear();
        for (const PropSpec& s : c.props) props.AddText(s.name, s.text, s.flags);
        props.AddText(L"TarvicNetlist", c.templ);
        const std::vector<AString> pins = {L"b", L"0"};
        // Mid(1) drops the leading '@', so the message shows both the field, "@b", and the
        // property name, "b".
        const AString why = c.refused ? AString(L"component 'R2': its template field '") + c.refused +
                                            L"' names the property '" + AString(c.refused).Mid(1) +
                                            L"', which the component does not have; its statement is not written"
                                      : AString();
        // Taking a refusal also clears it, so one left by earlier work cannot be mistaken for this
        // row's.
        TakeNetlistRefusal();
        {
            // The component's pins are in force only while this object lives; the closing brace
            // ends that before the last check.
            const ComponentPinsScope scope;
            EXPECT_EQ(ExpandNetlistProp(props, L"TarvicNetlist", pins, dialect, counter, nullptr, L"R2"),
                      AString(c.expected))
                << c.what;
            EXPECT_EQ(TakeNetlistRefusal(), why) << c.what;
            AString out;
            ASSERT_TRUE(writer.Append(out, props, {}, L"TarvicNetlist", pins, counter, L"R2")) << c.what;
            EXPECT_EQ(TakeNetlistRefusal(), why) << c.what << " (many elements)";
        }
        // The same template and pins outside the scope must leave no refusal, even for the rows
        // that were refused above.
        ExpandNetlistProp(props, L"TarvicNetlist", pins, dialect, counter, nullptr, L"R2");
        EXPECT_TRUE(TakeNetlistRefusal().IsEmpty()) << c.what << " (no component)";
    }
}

// The characters a value read through a property reference must not hold: those the
// templates read as their own.
TEST(TemplateCharacters, FoundInAValueAndNamed)
{
    // The second member is the character itself, not its position, so 0 can stand for none even
    // when the match is the first character, as in "@ID".
    const std::vector<std::pair<const wchar_t*, wchar_t>> cases = {
        {L"R1", 0},       {L"net_2", 0},   {L"a.b-c", 0},  {L"@ID", L'@'},  {L"a)b", L')'}, {L"x'y", L'\''},
        {L"x\"y", L'"'},  {L"a%1", L'%'},  {L"a?b", L'?'}, {L"a:b", L':'},  {L"(", L'('},   {L"a*b", L'*'},
        {L"a&b", L'&'},   {L"a~b", L'~'},  {L"$x", L'$'},  {L"a|b", L'|'},  {L"a\\b", L'\\'},
    };
    for (const auto& [text, found] : cases) {
        EXPECT_EQ(FindTemplateCharacter(text), found) << AString(text).UTF8();
        // The two functions must agree: the fault text is empty exactly when no character is
        // found.
        EXPECT_EQ(TemplateCharacterFault(text).IsEmpty(), found == 0) << AString(text).UTF8();
    }
    EXPECT_EQ(TemplateCharacterFault(L"a)b"), AString(L"it holds ')', a character the netlist templates read as their own"));
}
