/*
 * Checks, string by string, what the simulator dialect writes into a netlist: keywords, legal
 * names, numbers, quoted expressions, file paths, parameter lines and subcircuit instance lines.
 * The tests share a fixture that holds one dialect and the desktop its messages go to. Small
 * properties, variables and components are built in memory, handed to the dialect directly or
 * through template expansion, and the text that comes back is compared exactly. Where the dialect
 * has to alter a value to write it, the tests also look at the success flag or at the message left
 * on the desktop. Variables resolve only while a VariableNameSpace object is alive, so its place
 * in a test matters.
 */
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Expression.h"
#include "platform/host/values/VariableValues.h"

namespace {

// Each test gets a fresh dialect, so settings such as the variation key, the hierarchy prefix or
// folded variables do not carry over to the next test.
class DialectTest : public ::testing::Test {
protected:
    // The three constructor arguments stay null; the desktop is set here because several tests
    // read the messages it collects.
    DialectTest() : dialect(nullptr, nullptr, nullptr) { dialect.SetDesktop(&desktop); }

    // Wraps the text in a value property and returns what the dialect writes for it. The flag
    // starts as false, so the check also proves that the call reports success itself.
    AString ValueText(const AString& text, int units = Units::kNoUnit, bool raw = false)
    {
        ValueProp p(L"v", text, units);
        bool ok = false;
        AString out = dialect.GetPropertyValueText(&p, ok, raw, L"cap");
        EXPECT_TRUE(ok) << text.UTF8();
        return out;
    }

    // The line of the template "SRC @ID file=@f end" whose "f" is a file-name property.
    AString FileLine(const wchar_t* file)
    {
        PropList props;
        props.AddText(L"TarvicNetlist", L"SRC @ID file=@f end");
        props.AddText(L"ID", L"S1");
        props.Add(std::make_unique<ButtonProp>(L"f", std::make_unique<FileNameButtonPropClient>(file)));
        int nets = 0;
        return ExpandNetlistProp(props, L"TarvicNetlist", {}, dialect, nets, nullptr, L"S1");
    }

    // Declared ahead of the dialect, which is given its address: members are destroyed in reverse
    // order, so the desktop outlives it.
    CDesktop desktop;
    OrvelSimIPNetlist dialect;
};

TEST_F(DialectTest, KeywordsAndNames)
{
    EXPECT_EQ(dialect.GetParameterKeyword(), L".param");
    EXPECT_EQ(dialect.GetSubcircuitKeyword(), L".subckt");
    EXPECT_EQ(dialect.GetSubcircuitEnd(), L".ends");
    EXPECT_EQ(dialect.GetEndStatement(), L".end");
    EXPECT_EQ(dialect.GetCommentPrefix(), L"* ");
    EXPECT_EQ(dialect.GetTemplatePropertyName(L"Other"), L"TarvicNetlist");
    EXPECT_EQ(dialect.GetGlobalRefPropertyName(L"x"), L"TarvicGlobalRef");
    EXPECT_EQ(dialect.GetForeignDesignPrefix(L"x"), L"FieldSolver");
    // The characters start as braces, so the checks below fail if the call leaves either of them
    // untouched.
    wchar_t open = L'{', close = L'}';
    dialect.GetQuoteChars(open, close);
    EXPECT_EQ(open, L'\'');
    EXPECT_EQ(close, L'\'');
    // Only a leading dollar sign needs the underscore in front; one later in the name is kept as
    // it is.
    EXPECT_EQ(dialect.MakeLegalVariableName(L"$a"), L"_$a");
    EXPECT_EQ(dialect.MakeLegalVariableName(L"a$"), L"a$");
    AString product;
    // The form with an output argument, reached through the interface, has to agree with the form
    // that returns the name.
    static_cast<IProductNetlist&>(dialect).GetProductName(product);
    EXPECT_EQ(product, dialect.GetProductName());
}

TEST_F(DialectTest, BannerIsFourLinesOf98)
{
    const AString banner = OrvelSimIPNetlist::GetBanner();
    const std::vector<AString> lines = banner.Split(L"\n");
    // Six pieces come from five line ends: four lines of the box, then two empty pieces, so a
    // blank line follows the box.
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].size(), 98u) << i;
    // The widths add up to the full line: 1 + 44 + 14 + 38 + 1 = 98. A change to the title has to
    // be made up for in the padding.
    EXPECT_EQ(lines[1], L"*" + AString(44, L' ') + L"Tarvic netlist" + AString(38, L' ') + L"*");
    EXPECT_TRUE(lines[4].empty() && lines[5].empty());
}

TEST_F(DialectTest, NodeNamesAreMadeLegal)
{
    struct {
        const wchar_t* in;
        const wchar_t* out;
        bool unchanged;
    } cases[] = {
        {L"net1", L"net1", true},
        {L"a b#c", L"a_b_c", false},
        {L"q\"x", L"q_x", false},
        {L"line\nbreak", L"line_break", false},
        {L"it's", L"it_s", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that never sets the flag fails
        // the check.
        bool unchanged = !c.unchanged;
        EXPECT_EQ(dialect.MakeLegalNodeName(c.in, unchanged), c.out);
        EXPECT_EQ(unchanged, c.unchanged) << AString(c.in).UTF8();
    }
}

TEST_F(DialectTest, NumberFormats)
{
    // Numbers are written in base units without a suffix, whatever unit the property holds: 2.2nH
    // kept in nanohenries comes out as 2.2e-09, and 1GHz as 1000000000.
    EXPECT_EQ(ValueText(L"0.1"), L"0.1");
    EXPECT_EQ(ValueText(L"1e9"), L"1000000000");
    EXPECT_EQ(ValueText(L"1GHz", Units::kHz), L"1000000000");
    EXPECT_EQ(ValueText(L"2.2nH", Units::kNanoH), L"2.2e-09");
    EXPECT_EQ(ValueText(L"1+2j"), L"(1, 2)");
    {
        // A null value raises an assertion and gives empty text. The capture lets the test go on
        // and look at the message, and the braces end it before the checks that expect no
        // assertion.
        brv::ScopedAssertCapture asserts;
        EXPECT_EQ(dialect.GetValueText(nullptr, false), L"");
        EXPECT_TRUE(asserts.Has("Processing ValueBase that isn't constant, expression, or variable."));
    }
    FloatValue nan(std::nan(""));
    FloatValue inf(-HUGE_VAL);
    EXPECT_EQ(dialect.GetValueText(&nan, false), L"nan");
    EXPECT_EQ(dialect.GetValueText(&inf, false), L"-inf");
    EXPECT_EQ(dialect.FormatValueText(L""), L"");
    EXPECT_EQ(dialect.FormatValueText(L"3k"), L"3000");
}

TEST_F(DialectTest, VariablesAndExpressions)
{
    // The namespace makes these variables visible to the values parsed below it, until the test
    // ends.
    VariableServer vars;
    vars.AddVariable(L"$a", 1.0);
    vars.AddVariable(L"p", 2.0);
    VariableNameSpace scope(&vars, 0, 1);
    // Two rules meet here: the name is made legal with a leading underscore, and anything that is
    // not a plain number is put in single quotes.
    EXPECT_EQ(ValueText(L"$a"), L"'_$a'");
    // Raw, a value is put inside the template's own quotes: literal there.
    EXPECT_EQ(ValueText(L"$a", Units::kNoUnit, true), L"_\\$a");
    EXPECT_EQ(ValueText(L"p*2"), L"'p*2'");
    // The unit conversion is written into the expression, since the engine works out the value.
    // With p = 2 the level is 3 dBm, and 10^((3 - 30)/10) is about 0.002 watts; dBW below needs no
    // 30 taken off.
    EXPECT_EQ(ValueText(L"(p+1)dBm", Units::kDBm), L"'10^((p+1- 30)/10)'");
    EXPECT_EQ(ValueText(L"(p)dBW", Units::kDBW), L"'10^((p)/10)'");
    EXPECT_EQ(ValueText(L"(p)cel", Units::kKelvin), L"'p + 273.15'");
    EXPECT_EQ(ValueText(L"(p)GHz", Units::kHz), L"'(p)*1000000000'");
    // A raw compound value also gets escaped parentheses, so that operators of the template around
    // it cannot split it.
    EXPECT_EQ(ValueText(L"$a+p", Units::kNoUnit, true), L"\\(_\\$a+p\\)");
}

// A value inside the template's own quotes is the engine's expression: none of its operators
// is the template's, and it stays whole within the template's expression around it. A value
// that does not read (a name no scope knows) is written as the expression it is, quoted.
TEST_F(DialectTest, ValuesKeepTheirExpressionsInTemplates)
{
    VariableServer vars;
    vars.AddVariable(L"$a", 1.0);
    vars.AddVariable(L"p", 2.0);
    struct {
        const wchar_t* value;
        bool inScope;
        const wchar_t* line;
    } cases[] = {
        {L"3", true, L"S1 3 '3*2' 3 x"},
        {L"p", true, L"S1 'p' 'p*2' 'p' x"},
        {L"p+1", true, L"S1 'p+1' '(p+1)*2' 'p+1' x"},
        {L"$a*p", true, L"S1 '_$a*p' '(_$a*p)*2' '_$a*p' x"},
        {L"nosuch", false, L"S1 'nosuch' '(nosuch)*2' 'nosuch' x"},
        {L"nosuch*3", false, L"S1 'nosuch*3' '(nosuch*3)*2' 'nosuch*3' x"},
        {L"(q)|r&s", false, L"S1 '(q)|r&s' '((q)|r&s)*2' '(q)|r&s' x"},
    };
    for (const auto& c : cases) {
        PropList props;
        // The value is used in three places: bare, inside the template's own escaped quotes and
        // multiplied by 2, and in a conditional part. For p+1 these give 'p+1', '(p+1)*2' and
        // 'p+1'; without the parentheses the middle one would multiply only the 1.
        props.AddText(L"TarvicNetlist", L"@ID @v \\'@(v)\\*2\\' ?v(@v) x");
        props.AddText(L"ID", L"S1");
        {
            // This scope covers just the making of the property, so cases marked as out of scope
            // build their value with no variables known. The expansion further down runs with the
            // variables visible in every case.
            VariableNameSpace scope(c.inScope ? &vars : nullptr, 0, 1);
            props.Add(std::make_unique<ValueProp>(L"v", c.value, Units::kNoUnit));
        }
        VariableNameSpace scope(&vars, 0, 1);
        int nets = 0;
        EXPECT_EQ(ExpandNetlistProp(props, L"TarvicNetlist", {}, dialect, nets, nullptr, L"S1"), c.line)
            << AString(c.value).UTF8();
    }
    // A quote would end the expression: the value is not writable.
    ValueProp quoted(L"v", L"a'b", Units::kNoUnit);
    // Set to true before each call, so the false seen afterwards must come from the call. Text is
    // still returned, with the quote replaced by an underscore, so a caller has to look at the
    // flag to learn that the value was altered.
    bool ok = true;
    EXPECT_EQ(dialect.GetPropertyValueText(&quoted, ok, false, L""), L"'a_b'");
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(dialect.GetPropertyValueText(&quoted, ok, true, L""), L"\\(a_b\\)");
    EXPECT_FALSE(ok);
}

TEST_F(DialectTest, FoldedVariablesBecomeNumbers)
{
    VariableServer vars;
    vars.AddVariable(L"w", 3.0);
    VariableNameSpace scope(&vars, 0, 1);
    CCircuit circuit(L"top");
    CCircuitInstance instance(&circuit, &vars);
    // Called for its effect on the dialect, not for its text: once it has the circuit instance,
    // w*2 with w = 3 is written as the number 6 and not as a quoted expression.
    dialect.GetHeader(&instance);
    EXPECT_EQ(ValueText(L"w*2"), L"6");
}

TEST_F(DialectTest, TextAndButtonProperties)
{
    bool ok = false;
    TextProp plain(L"t", L"abc");
    EXPECT_EQ(dialect.GetPropertyValueText(&plain, ok, false, L""), L"abc");
    EXPECT_TRUE(ok);
    // A blank only needs double quotes around the text. Characters that cannot be written are
    // replaced one by one with underscores, and that clears the flag.
    TextProp blank(L"t", L"a b");
    EXPECT_EQ(dialect.GetPropertyValueText(&blank, ok, false, L""), L"\"a b\"");
    TextProp star(L"t", L"a*b&c");
    EXPECT_EQ(dialect.GetPropertyValueText(&star, ok, false, L""), L"a_b_c");
    EXPECT_FALSE(ok);
    TextProp newline(L"t", L"a\nb");
    EXPECT_EQ(dialect.GetPropertyValueText(&newline, ok, false, L""), L"a_b");
    EXPECT_FALSE(ok);
    ValueProp dollar(L"v", L"$x?", Units::kNoUnit);  // does not parse: written as an expression
    EXPECT_EQ(dialect.GetPropertyValueText(&dollar, ok, false, L""), L"'_$x?'");

    ButtonProp file(L"f", std::make_unique<FileNameButtonPropClient>(L"c:\\data\\a.s2p"));
    EXPECT_EQ(dialect.GetPropertyValueText(&file, ok, false, L""), L"\"c:/data/a.s2p\"");
    EXPECT_TRUE(ok);
    // Quotes already around the path are not doubled, and the blank in the folder name is kept.
    ButtonProp spaced(L"f", std::make_unique<FileNameButtonPropClient>(L"\"c:/my dir/a.s2p\""));
    EXPECT_EQ(dialect.GetPropertyValueText(&spaced, ok, false, L""), L"\"c:/my dir/a.s2p\"");
    // An empty file name gives empty text, without a pair of quotes, and counts as a failure.
    ButtonProp empty(L"f", std::make_unique<FileNameButtonPropClient>(L""));
    EXPECT_EQ(dialect.GetPropertyValueText(&empty, ok, false, L""), L"");
    EXPECT_FALSE(ok);
    ButtonProp broken(L"f", std::make_unique<FileNameButtonPropClient>(L"a\"b\nc"));
    EXPECT_EQ(dialect.GetPropertyValueText(&broken, ok, false, L""), L"\"a_b_c\"");
    EXPECT_FALSE(ok);
}

// A file-name property in a template: the path the engine opens, as this system names it,
// between one pair of double quotes; its blanks and template characters come out as they
// stand.
TEST_F(DialectTest, FileNamesExpandToThisSystemsPath)
{
    // No design is set in this test, so the relative path has no project folder to be joined to
    // and stays relative.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/work/proj/data/src.pwl", L"/work/proj/data/src.pwl"},
        {L"\\work\\proj\\data\\src.pwl", L"/work/proj/data/src.pwl"},
        {L"\"/my dir/a b.pwl\"", L"/my dir/a b.pwl"},
        {L"/lib/a&b@c$d*e?f~g|h(i)'j'.pwl", L"/lib/a&b@c$d*e?f~g|h(i)'j'.pwl"},
        {L"rel/x.pwl", L"rel/x.pwl"},
    };
    for (const auto& [given, expected] : cases) {
        const AString line = FileLine(given);
        EXPECT_EQ(line, AString(L"SRC S1 file=\"") + expected + L"\" end") << AString(given).UTF8();
    }
}

// Netlisted for a design, a file-name property is the file the engine opens: a location prefix
// or a name relative to the project becomes the full path; a prefix whose folder is not known
// stays as it is and is told.
TEST_F(DialectTest, FileNamesResolveAgainstTheDesignsProject)
{
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", false);
    project.AddDesign(design);
    // The two known folders come from different places: the project folder from the design
    // manager, the user library from the desktop's registry strings. No system library folder is
    // set, which is what the last case relies on.
    project.DesignMgr().SetProjectDir(L"/work/proj");
    project.DesignMgr().SetDesktop(&desktop);
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kUserLibKey, L"/work/userlib");
    dialect.SetDesign(design);
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"$projectdir/data/src.pwl", L"/work/proj/data/src.pwl"},
        {L"$userlib/x.pwl", L"/work/userlib/x.pwl"},
        {L"rel dir/x.pwl", L"/work/proj/rel dir/x.pwl"},
        {L"\"$projectdir\\data\\b c.pwl\"", L"/work/proj/data/b c.pwl"},
        {L"/abs/y.pwl", L"/abs/y.pwl"},
        {L"$syslib/z.pwl", L"$syslib/z.pwl"},
    };
    MessageWindow& messages = *desktop.GetMessageHandler();
    // Starts from an empty list, so the text searched at the end comes from these cases alone.
    messages.Clear();
    for (const auto& [given, expected] : cases) {
        const AString line = FileLine(given);
        EXPECT_EQ(line.UTF8(), (AString(L"SRC S1 file=\"") + expected + L"\" end").UTF8()) << AString(given).UTF8();
    }
    AString told;
    for (const auto& m : messages.GetMessages()) told += messages.GetMessageText(m.GetMessage()) + L"\n";
    EXPECT_TRUE(told.Contains(L"system library folder is not known")) << told.UTF8();
    // The project and its design are destroyed when this test returns, before the fixture's
    // dialect, so the dialect must let go of the design first.
    dialect.SetDesign(nullptr);
}

TEST_F(DialectTest, VariationValuesReplaceIncludedVariables)
{
    ValueProp w(L"w", L"2mm", Units::kMilliMeter, Property::kVariable);
    w.GetOptiVariableForEdit()->GetAttributesForEdit(1)->SetIncluded(true);
    // The key names the variable with its hierarchy prefix: "sub_" and "w" together must give
    // "sub_w" for the 3mm to be found.
    SolutionVariationKey key(1, L"sub_w='3mm'");
    dialect.SetVariationKey(&key);
    dialect.SetHierarchyPrefix(L"sub_");
    bool ok = false;
    EXPECT_EQ(dialect.GetPropertyValueText(&w, ok, false, L""), L"0.002");
    // The key and the prefix alone change nothing; the property's own 2mm is written until this
    // switch is on.
    dialect.SetUseVariationValues(true);
    EXPECT_EQ(dialect.GetPropertyValueText(&w, ok, false, L""), L"0.003");
    // The variable was marked as included for kind 1 only, so under kind 2 its own value comes
    // back although the key still holds 3mm.
    dialect.SetOptiAttributeKind(2);
    EXPECT_EQ(dialect.GetPropertyValueText(&w, ok, false, L""), L"0.002");
}

TEST_F(DialectTest, PropertyLinesAndAssignments)
{
    PropList props;
    EXPECT_EQ(dialect.GetParameterLines(props, L""), L"");
    EXPECT_EQ(dialect.GetVariableLines(props, L""), L"");
    EXPECT_EQ(dialect.GetParameterAssignments(props, L""), L"");
    // The two marks decide where a property shows up: the parameter goes into the .param lines,
    // the assignment into the name=value list, and neither appears in the other.
    props.AddValue(L"$len", L"2")->SetParameter(true);
    props.AddText(L"note", L"x*y")->SetAssignment(true);
    EXPECT_EQ(dialect.GetParameterLines(props, L""), L".param _$len=2\n");
    EXPECT_EQ(dialect.GetVariableLines(props, L""), L".param _$len=2\n");
    // Local variable lines keep the name as it is, while the two calls above make it legal with an
    // underscore.
    EXPECT_EQ(dialect.GetLocalVariableLines(props, L""), L".param $len=2\n");
    EXPECT_EQ(dialect.GetParameterAssignments(props, L""), L"note=x_y ");
    // The assignment whose text had to change leaves one message, which carries the text before
    // and after; the other calls in this test leave none.
    ASSERT_EQ(desktop.GetMessageHandler()->GetCount(), 1u);
    const BrevixMessage& m = desktop.GetMessageHandler()->GetMessages()[0].GetMessage();
    EXPECT_EQ(m.GetIndex(), 17);
    EXPECT_EQ(m.GetArguments(), (std::vector<AString>{L"x*y", L"x_y"}));

    // The basic netlist has no keyword and leaves the name alone, so the same parameter gives a
    // bare " $len=2" line.
    BasicProductNetlist basic(nullptr);
    EXPECT_EQ(basic.GetParameterLines(props, L""), L" $len=2\n");
    EXPECT_EQ(basic.GetSysLibDir(), L"");
    brv::ScopedAssertCapture asserts;
    AString a, b;
    EXPECT_FALSE(basic.GetComponentModelText(nullptr, a, b));
    EXPECT_TRUE(asserts.Has("Not implemented"));
}

TEST(TextUtilities, ReplaceQuoteAndDouble)
{
    // With the last argument true, a text with a blank is put in double quotes, unless it already
    // contains a quote, as in the next case.
    EXPECT_EQ(ReplaceChars(L"a b", L"#", L'_', true), L"\"a b\"");
    EXPECT_EQ(ReplaceChars(L"a \"b", L"#", L'_', true), L"a \"b");
    EXPECT_EQ(ReplaceChars(L"a#b", L"#", L'_', true), L"a_b");
    EXPECT_TRUE(HasNoneOf(L"abc", L"#*"));
    EXPECT_EQ(*FindFirstOf(L"ab*c", L"#*"), L'*');
    EXPECT_EQ(FindFirstOf(L"abc", L"#*"), nullptr);
    // Forward slashes become backslashes first and then every one is doubled, so both separators
    // end up alike.
    EXPECT_EQ(DoubleBackslashes(L"c:/a\\b"), L"c:\\\\a\\\\b");
}

// A schematic design whose name, product, parameters and port names the test sets directly.
// Instance lines are made from just these answers.
class TestDesign : public ISchematicDesign {
public:
    TestDesign(const AString& name, const AString& product) : name_(name), product_(product) {}
    AString GetName() const override { return name_; }
    AString GetProductName() const override { return product_; }
    const PropList* GetParameters() const override { return &params; }
    // False means that no port order is given, as for the foreign design below, whose pins are
    // then written in the order of the definition.
    bool GetPortNamesByNumber(std::vector<AString>& names) const override
    {
        names = ports;
        return !ports.empty();
    }
    PropList params;
    std::vector<AString> ports;

private:
    AString name_, product_;
};

TEST_F(DialectTest, SubcircuitInstanceLines)
{
    const AString product = dialect.GetProductName();
    TestDesign own(L"amp stage", product);
    // The design lists its ports in the reverse of the component's pin order, so pin 1 has to be
    // written before pin 0: the line starts with %1 %0.
    own.ports = {L"out", L"in"};
    CComponentDef def(L"amp", {L"in", L"out"});
    def.SetDefinitionDesign(&own);
    CComponent comp(L"U1", &def);
    EXPECT_EQ(dialect.GetSubcircuitInstanceLine(&comp, product, true, L" ^(x)", true),
              L"x@ID %1 %0 \"amp stage\" &($=#) ^(x)");

    TestDesign foreign(L"box", L"Other");
    // The foreign design's parameter is passed on by name, legal on both sides: $h becomes
    // _$h='_$h'.
    foreign.params.AddValue(L"$h", L"1");
    CComponentDef fdef(L"box", {L"1", L"2"});
    fdef.SetDefinitionDesign(&foreign);
    CComponent fcomp(L"U2", &fdef);
    EXPECT_EQ(dialect.GetSubcircuitInstanceLine(&fcomp, L"Other", false, L"", false),
              L"FieldSolver:@ID %0 %1  NP=2 DESIGN=\"box\" PARAMS: &($=#) _$h='_$h'");

    CComponent linked(L"U3");
    linked.AddPin(L"a");
    linked.AddPin(L"ref");
    linked.SetParentDesignName(L"top");
    // The reference pin is not counted as a port: two pins with one as reference give NP=1.
    linked.SetReferencePin(true);
    EXPECT_EQ(dialect.GetInstanceParameters(&linked, false, L""), L" NP=1 DESIGN=\"PARENT:top\"");
    CComponent bare(L"U4");
    EXPECT_EQ(dialect.GetInstanceParameters(&bare, true, L""), L"");
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(dialect.GetInstancePinList(nullptr), L"");
    EXPECT_TRUE(asserts.Has("icompi"));
}

TEST_F(DialectTest, GlobalConstantsUsedTwiceAreWritten)
{
    Variable* pi = Value::FindConstant(L"pi");
    ASSERT_NE(pi, nullptr);
    // Only the addresses matter: each one counts as a separate user of the constant.
    int a = 0, b = 0;
    pi->AddReferencingOwner(&a);
    // With a single user the constant is not written; the second user added below brings its
    // .param line.
    EXPECT_EQ(dialect.GetGlobalConstantLines().Find(L"pi"), -1);
    pi->AddReferencingOwner(&b);
    EXPECT_EQ(dialect.GetGlobalConstantLines(), AString::Format(L".param %s=%.15g\n", pi->GetName(), pi->GetValue()));
    // The constant is shared by the whole process, so the local addresses must be taken off again
    // before they go out of scope, or later netlists would still count them.
    pi->RemoveReferencingOwner(&a);
    pi->RemoveReferencingOwner(&b);
}

}  // namespace
