/*
 * Tests parsing, evaluating and writing back the texts of values, expressions and variables. Names
 * in a text resolve through the name spaces alive at that moment, so a test that uses variables
 * fills a VariableServer and builds a VariableNameSpace on it before it parses. The current name
 * space and the installed parser are reached through static functions, so the tests hold both in
 * scoped objects and check that the former state returns when these end. Failures are followed by
 * a check of what must survive them, such as the earlier value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/host/values/Expression.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

// A value must give back the spelling it was given, not a normalised number: 1.50GHz keeps its
// trailing zero and 2e9 does not turn into 2GHz.
TEST(Value, TextsRoundTrip)
{
    VariableServer vars;
    vars.AddVariable(L"w", 2.0);
    vars.AddVariable(L"$len", L"3mm");
    // Nothing calls ns here; its mere existence lets the parses below find w and $len.
    VariableNameSpace ns(&vars, 0, 1);
    for (const wchar_t* t : {L"1GHz", L"2e9", L"1.50GHz", L"-0.25", L"(2*w)mm", L"2*w+1", L"w", L"$len*2",
                             L"sin(w)/2", L"10k", L"(1)GHz", L"25cel", L"1+2j", L"w^2^3", L"max(w, 1, 3)"}) {
        Value v;
        ASSERT_TRUE(v.SetValueText(t, Units::kNoUnit)) << AString(t).UTF8() << " " << val::GetLastParseError().UTF8();
        EXPECT_EQ(v.GetValueText(), AString(t));
    }
}

TEST(Value, SIValuesAndUnits)
{
    VariableServer vars;
    vars.AddVariable(L"w", 2.0);
    vars.AddVariable(L"len", L"3mm");
    VariableNameSpace ns(&vars, 0, 1);
    // si is the expected value in base units. A bare number adopts the default unit as its
    // explicit one, while an expression is only scaled by it: with GHz, 2 gives 2e9 and reports
    // kGHz, but 2*w gives 4e9 and reports kNoUnit. The rows also fix precedence: -2^2 is -(2^2) =
    // -4, and 2^3^2 groups from the right, 2^9 = 512, not 8^2 = 64.
    struct Case {
        const wchar_t* text;
        int defaultUnits;
        double si;
        int explicitUnits;
        bool expression;
    } cases[] = {
        {L"2GHz", Units::kNoUnit, 2e9, Units::kGHz, false},
        {L"2e9", Units::kNoUnit, 2e9, Units::kNoUnit, false},
        {L"2", Units::kGHz, 2e9, Units::kGHz, false},
        {L"(2*w)mm", Units::kNoUnit, 4e-3, Units::kMilliMeter, true},
        {L"2*w", Units::kGHz, 4e9, Units::kNoUnit, true},
        {L"len*2", Units::kGHz, 6e-3, Units::kNoUnit, true},  // units of the variable win
        {L"1mm+2mm", Units::kNoUnit, 3e-3, Units::kNoUnit, true},
        {L"(len)mm", Units::kNoUnit, 3e-6, Units::kMilliMeter, true},  // the explicit unit applies
        {L"-2^2", Units::kNoUnit, -4, Units::kNoUnit, true},
        {L"2^3^2", Units::kNoUnit, 512, Units::kNoUnit, true},
        {L"(1+2)*3-4/2", Units::kNoUnit, 7, Units::kNoUnit, true},
        {L"if(w>1, 10, 20)", Units::kNoUnit, 10, Units::kNoUnit, true},
        {L"w>=2 && w<3 || 0", Units::kNoUnit, 1, Units::kNoUnit, true},
        {L"!(w==2)", Units::kNoUnit, 0, Units::kNoUnit, true},
        {L"PI", Units::kNoUnit, 3.14159265358979323846, Units::kNoUnit, true},
        {L"2**3", Units::kNoUnit, 8, Units::kNoUnit, true},
    };
    for (const Case& c : cases) {
        Value v;
        ASSERT_TRUE(v.SetValueText(c.text, c.defaultUnits)) << AString(c.text).UTF8();
        // The tolerance is relative to the expected value, so the row that expects 0 must match
        // exactly.
        EXPECT_NEAR(v.GetValue(), c.si, std::fabs(c.si) * 1e-12) << AString(c.text).UTF8();
        EXPECT_EQ(v.GetExplicitUnits(), c.explicitUnits) << AString(c.text).UTF8();
        EXPECT_EQ(v.IsExpression(), c.expression) << AString(c.text).UTF8();
    }
}

TEST(Value, BareNumbersTakeTheDefaultUnit)
{
    Value v(L"5", Units::kGHz);
    EXPECT_EQ(v.GetValueText(), L"5GHz");
    EXPECT_EQ(v.GetExplicitUnits(), Units::kGHz);
    // The default unit scales the result, 5*2 = 10 to 1e10, but is not written into the text of an
    // expression.
    Value e(L"5*2", Units::kGHz);
    EXPECT_EQ(e.GetValueText(), L"5*2");
    EXPECT_EQ(e.GetExplicitUnits(), Units::kNoUnit);
    EXPECT_EQ(e.GetValue(), 1e10);
}

TEST(Value, PrefixedNumbersInADefaultUnitReadBackExactly)
{
    // The text written by the first value is parsed again under the same default unit and must
    // reach the very same double. The 22-digit number has more digits than a double can hold, so
    // it shows whether rounding differs between the two passes.
    for (const wchar_t* t : {L"10k", L"-4.7m", L"2555551551121111211121G", L"1.5e-3k"}) {
        Value v(t, Units::kGHz);
        ASSERT_TRUE(v.IsValid()) << AString(t).UTF8();
        Value back(v.GetValueText(), Units::kGHz);
        EXPECT_EQ(back.GetValueText(), v.GetValueText());
        EXPECT_EQ(back.GetValue(), v.GetValue()) << v.GetValueText().UTF8();
    }
    // A prefix becomes an exponent once a unit has to follow it, so 10k in GHz is written 10e3GHz;
    // without a unit it stays 10k.
    EXPECT_EQ(Value(L"10k", Units::kGHz).GetValueText(), L"10e3GHz");
    // 3k in mm is 3000 * 1e-3. EXPECT_EQ leaves no room for a rounding error in combining prefix
    // and unit.
    EXPECT_EQ(Value(L"3k", Units::kMilliMeter).GetValue(), 3.0);
    EXPECT_EQ(Value(L"3e3mm", Units::kNoUnit).GetValue(), 3.0);
    EXPECT_EQ(Value(L"10k", Units::kNoUnit).GetValueText(), L"10k");
}

TEST(Value, TextWithoutUnitsWhenUnitsAreNotWritten)
{
    Value a(L"1GHz", Units::kNoUnit), b(L"(2*3)mm", Units::kNoUnit);
    // Both values were parsed before this scope began, so it changes only how they are written:
    // the unit goes, and with it the brackets that it needed. The stored unit stays, as the mm
    // check shows.
    MustWriteUnitsScope off(false);
    EXPECT_EQ(a.GetValueText(), L"1");
    EXPECT_EQ(b.GetValueText(), L"2*3");
    EXPECT_EQ(Units::GetUnitString(b.GetExplicitUnits()), L"mm");
}

TEST(Value, BadTextsGiveAnErrorAndKeepTheValue)
{
    // The 5 is the marker that each refused text below must leave in place.
    Value v(L"5", Units::kNoUnit);
    // Besides syntax errors and unknown names, the list holds numbers beyond the range of a
    // double: 1e400 directly, 1e999 inside a product, and 1e308T only after its prefix is applied.
    for (const wchar_t* t : {L"", L"   ", L"2*", L"(1", L"1)", L"foo", L"1GHzz", L"sin(1,2)", L"nofunc(1)",
                             L"1 2", L"#", L"2..3", L"max()", L"()", L"1e400", L"2*1e999", L"1e308T", L"(1)xyz"}) {
        EXPECT_FALSE(v.SetValueText(t, Units::kNoUnit)) << AString(t).UTF8();
        EXPECT_FALSE(val::GetLastParseError().empty()) << AString(t).UTF8();
        EXPECT_EQ(v.GetValue(), 5.0);
    }
    // The message belongs to the last text of the loop, (1)xyz. Its x is the fourth character, so
    // positions count from 1.
    EXPECT_EQ(val::GetLastParseError(), L"Unexpected 'x' at position 4.");
}

TEST(Value, DeepNestingIsRefusedWithoutCrashing)
{
    // A parser that recursed once for each bracket without a limit could exhaust the stack here;
    // the text must be refused instead.
    AString deep(5000, L'(');
    deep += L"1";
    deep += AString(5000, L')');
    Value v;
    EXPECT_FALSE(v.SetValueText(deep, Units::kNoUnit));
    // Repeated signs nest just as deeply without a single bracket, so they must hit a limit as
    // well.
    AString minus(100000, L'-');
    minus += L"1";
    EXPECT_FALSE(v.SetValueText(minus, Units::kNoUnit));
    // A flat sum of 5000 additions is refused too: the limit is not only about brackets.
    AString chain = L"1";
    for (int i = 0; i < 5000; ++i)
        chain += L"+1";
    EXPECT_FALSE(v.SetValueText(chain, Units::kNoUnit));
    // The limit must still admit 150 levels of brackets, so lowering it below that fails here.
    AString ok(150, L'(');
    ok += L"1";
    ok += AString(150, L')');
    EXPECT_TRUE(v.SetValueText(ok, Units::kNoUnit));
    EXPECT_EQ(v.GetValue(), 1.0);
}

TEST(Value, FloatValueTexts)
{
    FloatValue f(2e9, Units::kGHz);
    EXPECT_EQ(f.GetValueText(), L"2GHz");
    // The number is written in the value's own unit, so 2e9 in GHz gives 2 and not 2000000000.
    EXPECT_EQ(f.GetValueText(L"%.15g", false), L"2");
    ASSERT_TRUE(f.SetValueText(L"3MHz"));
    EXPECT_EQ(f.GetValue(), 3e6);
    EXPECT_EQ(f.GetUnits(), Units::kMHz);
    EXPECT_EQ(f.GetValueText(), L"3MHz");
    // A refused text leaves the former 3 MHz untouched.
    EXPECT_FALSE(f.SetValueText(L"bad"));
    EXPECT_EQ(f.GetValue(), 3e6);
    // A FloatValue keeps the result and not the expression, so (1+1)GHz is written back as 2GHz.
    ASSERT_TRUE(f.SetValueText(L"(1+1)GHz"));
    EXPECT_EQ(f.GetValue(), 2e9);
    EXPECT_EQ(f.GetValueText(), L"2GHz");
    // There is no place for an imaginary part, so the text is refused and not cut down to 1.
    EXPECT_FALSE(f.SetValueText(L"1+2j"));
    FloatValue g(L"0.0", Units::kNoUnit);
    EXPECT_EQ(g.GetValue(), 0.0);
}

TEST(Value, ComplexValues)
{
    ComplexValue c(L"50+10j", Units::kOhm);
    EXPECT_EQ(c.GetComplexValue(), std::complex<double>(50, 10));
    EXPECT_EQ(c.GetValueText(), L"50+10j");
    EXPECT_EQ(c.GetParameterType(), val::kComplexParam);
    // A real text is accepted and must clear the imaginary part left by 50+10j.
    ASSERT_TRUE(c.SetValueText(L"75"));
    EXPECT_EQ(c.GetComplexValue(), std::complex<double>(75, 0));
    EXPECT_FALSE(c.SetValueText(L"1+"));
    Value v(L"1-1j", Units::kNoUnit);
    EXPECT_EQ(v.GetParameterType(), val::kComplexParam);
}

TEST(Value, ValueBaseKinds)
{
    VariableServer vars;
    Variable* w = vars.AddVariable(L"w", 2.0);
    VariableNameSpace ns(&vars, 0, 1);
    Value number(L"1GHz", Units::kNoUnit), variable(L"w", Units::kNoUnit), expr(L"w*2", Units::kNoUnit);
    EXPECT_NE(dynamic_cast<const FloatValue*>(number.GetValueBase()), nullptr);
    // A text that is just a name yields the variable object itself, with no expression around it.
    EXPECT_EQ(variable.GetValueBase(), w);
    EXPECT_NE(dynamic_cast<const Expression*>(expr.GetValueBase()), nullptr);
    EXPECT_TRUE(expr.UsesVariable(w));
    EXPECT_FALSE(number.UsesVariable(w));
    // The expression reads w when it is evaluated, not when it was parsed, so the new value gives
    // 5*2 = 10 without another parse.
    w->SetValue(5.0);
    EXPECT_EQ(expr.GetValue(), 10.0);
    EXPECT_EQ(Value(L"1GHz", 90), Value(1e9, Units::kGHz));
    EXPECT_NE(Value(L"1GHz", 90), Value(2e9, Units::kGHz));
}

TEST(Expression, EditingOperations)
{
    VariableServer vars;
    Variable* w = vars.AddVariable(L"w", 3.0);
    Variable* h = vars.AddVariable(L"h", 4.0);
    VariableNameSpace ns(&vars, 0, 1);
    AString error;
    // F is not in vars; it comes from the built-in names that the name space lets through.
    auto e = Expression::Parse(L"2GHz*w + h - F", nullptr, error);
    ASSERT_TRUE(e) << error.UTF8();
    e->RegenerateText();
    EXPECT_EQ(e->GetText(), L"2GHz*w+h-F");
    EXPECT_TRUE(e->RemoveUnitsFromConstants());
    e->RegenerateText();
    EXPECT_EQ(e->GetText(), L"2000000000*w+h-F");
    // This variable belongs to no server, so the expression refers to a stack object until the
    // constant replaces it below.
    Variable hertz(L"HERTZ", 0.0);
    // The result counts the replaced places; F occurs once.
    EXPECT_EQ(SimpleVariableChanger(Value::GetIntrinsicVariable(val::kIntrinsicF), &hertz).Apply(*e), 1);
    e->RegenerateText();
    EXPECT_EQ(e->GetText(), L"2000000000*w+h-HERTZ");
    std::vector<Variable*> used;
    e->GetVariables(used);
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0], w);
    // The first call returns false with HERTZ still a variable; the second returns true when none
    // is left. The constants then give 2e9*3 + 4 - 0.
    EXPECT_FALSE(e->ReplaceSomeVariablesWithConstants({w, h}));
    EXPECT_TRUE(e->ReplaceSomeVariablesWithConstants({&hertz}));
    EXPECT_EQ(e->Evaluate(), 6e9 + 4.0);

    auto p = Expression::Parse(L"(a-b)-(c-d)", nullptr, error);
    EXPECT_FALSE(p);  // unknown names
    auto q = Expression::Parse(L"w-(h-1)/(2*(w+h))^2", nullptr, error);
    ASSERT_TRUE(q);
    const double before = q->Evaluate();
    // The text is rebuilt from the parsed form, so needed brackets must be put back. With w = 3
    // and h = 4 the value is 3 - 3/14^2, and losing a pair would change it.
    q->RegenerateText();
    EXPECT_EQ(q->GetText(), L"w-(h-1)/(2*(w+h))^2");
    auto r = Expression::Parse(q->GetText(), nullptr, error);
    EXPECT_EQ(r->Evaluate(), before);
}

TEST(Expression, StripFunction)
{
    VariableServer vars;
    vars.AddVariable(L"w", 3.0);
    VariableNameSpace ns(&vars, 0, 1);
    Value v(L"Abs(w-5)", Units::kNoUnit);
    AString name;
    ASSERT_TRUE(v.StripFunction(name));
    EXPECT_EQ(name, L"Abs");
    EXPECT_EQ(v.GetValueText(), L"w-5");
    // Only the argument remains: w-5 is -2, where Abs gave 2.
    EXPECT_EQ(v.GetValue(), -2.0);
    EXPECT_FALSE(v.StripFunction(name));
    // Stripping needs a call with a single argument; neither two arguments nor a plain number
    // qualifies.
    Value two(L"max(1, 2)", Units::kNoUnit), number(L"1GHz", Units::kNoUnit);
    EXPECT_FALSE(two.StripFunction(name));
    EXPECT_FALSE(number.StripFunction(name));
}

TEST(Value, InstalledParserAnswersWholeTexts)
{
    // A parser that knows one extra name as a whole text, as a design's property lookup does.
    struct PropertyParser : IValueParser {
        ValueBase* ParseText(const AString& text, int units, AString& error) override
        {
            // The comparison takes the whole text, so Zo is not recognised as part of a longer
            // one.
            if (text == L"Zo")
                return new FloatValue(50.0, Units::kOhm);
            // Anything else goes to the standard parser, which is why ordinary texts keep working
            // and Zo2 fails as an unknown name.
            return IValueParser::ParseText(text, units, error);
        }
    } parser;
    // Declared after parser, the scope ends first, so the installed pointer does not outlast its
    // object.
    ValueParserScope scope(&parser);
    Value v;
    ASSERT_TRUE(v.SetValueText(L"Zo", Units::kNoUnit));
    EXPECT_EQ(v.GetValue(), 50.0);
    FloatValue f;
    // The unit comes from the object the parser returned, not from the kNoUnit passed in.
    ASSERT_TRUE(f.SetValueText(L"Zo", Units::kNoUnit));
    EXPECT_EQ(f.GetUnits(), Units::kOhm);
    ComplexValue c;
    ASSERT_TRUE(c.SetValueText(L"Zo"));
    EXPECT_EQ(c.GetComplexValue(), std::complex<double>(50, 0));
    EXPECT_FALSE(v.SetValueText(L"Zo2", Units::kNoUnit));
}

TEST(Variable, CircularReferencesGiveNaN)
{
    VariableServer vars;
    Variable* a = vars.AddVariable(L"a", 1.0);
    Variable* b = vars.AddVariable(L"b", 1.0);
    VariableNameSpace ns(&vars, 0, 1);
    ASSERT_TRUE(a->SetValueText(L"b+1"));
    // Closing the loop is accepted as a text; the cycle shows up only on evaluation, which must
    // end in NaN and not recurse forever.
    ASSERT_TRUE(b->SetValueText(L"a+1"));
    EXPECT_TRUE(std::isnan(a->GetValue()));
}

TEST(Variable, NameSpacesNestAndResolve)
{
    VariableServer design, project;
    design.AddVariable(L"w", 1.0);
    project.AddVariable(L"$w", 2.0);
    // With no name space alive, only the built-in names such as F and pi resolve.
    EXPECT_EQ(VariableNameSpace::Resolve(L"w"), nullptr);
    EXPECT_NE(VariableNameSpace::Resolve(L"F"), nullptr);
    EXPECT_NE(VariableNameSpace::Resolve(L"pi"), nullptr);
    {
        VariableNameSpace outer(1, 1, 0);
        // A null server must be tolerated and must not hide the project added after it.
        outer.AddVariableServer(nullptr);
        outer.AddVariableServer(&project);
        {
            // The inner space finds w in its own server, ignoring case, and falls through to the
            // outer one for $w.
            VariableNameSpace inner(&design, 1, 1);
            EXPECT_EQ(VariableNameSpace::Current(), &inner);
            EXPECT_EQ(VariableNameSpace::Resolve(L"W"), design.ResolveVariable(L"w"));
            EXPECT_EQ(VariableNameSpace::Resolve(L"$w"), project.ResolveVariable(L"$w"));
        }
        {
            // With both arguments 0, neither the enclosing space nor the built-in names are
            // searched.
            VariableNameSpace isolated(&design, 0, 0);
            EXPECT_EQ(VariableNameSpace::Resolve(L"$w"), nullptr);
            EXPECT_EQ(isolated.ResolveVariable(L"F"), nullptr);
        }
        EXPECT_EQ(VariableNameSpace::Current(), &outer);
    }
    EXPECT_EQ(VariableNameSpace::Current(), nullptr);
}

TEST(Variable, NameSpaceEndingOutOfOrderLeavesTheChainSound)
{
    VariableServer a, b;
    a.AddVariable(L"x", 1.0);
    b.AddVariable(L"y", 2.0);
    // Held on the heap so that it can end before the inner space, against the usual stack order.
    auto outer = std::make_unique<VariableNameSpace>(&a, 1, 1);
    {
        VariableNameSpace inner(&b, 1, 1);
        EXPECT_NE(VariableNameSpace::Resolve(L"x"), nullptr);
        // The inner space must drop its link to the ended one: x disappears while y still
        // resolves. When inner ends in turn, it must not make the ended space current again.
        outer.reset();
        EXPECT_EQ(VariableNameSpace::Resolve(L"x"), nullptr);
        EXPECT_NE(VariableNameSpace::Resolve(L"y"), nullptr);
    }
    EXPECT_EQ(VariableNameSpace::Current(), nullptr);
}

TEST(Variable, AutoVariableCreatorMakesUnknownNames)
{
    VariableServer design, project;
    VariableNameSpace ns(&design, 1, 1);
    ns.AddVariableServer(&project);
    // Unknown names are created while parsing, those starting with $ in the project and the others
    // in the design.
    AutoVariableCreator creator(&design, &project);
    Value v;
    {
        // The creator is installed only for this block; the variables it made stay in their
        // servers afterwards.
        ValueParserScope scope(&creator);
        ASSERT_TRUE(v.SetValueText(L"2*x+$y", Units::kNoUnit));
    }
    EXPECT_EQ(Value::GetValueParser(), nullptr);
    ASSERT_EQ(creator.GetCreatedNames().size(), 2u);
    EXPECT_NE(design.ResolveVariable(L"x"), nullptr);
    EXPECT_NE(project.ResolveVariable(L"$y"), nullptr);
    EXPECT_FALSE(v.SetValueText(L"2*z", Units::kNoUnit));  // no creator installed any more
}

TEST(Variable, GlobalConstantsAndReferencingOwners)
{
    const auto& constants = Value::GetConstants();
    ASSERT_FALSE(constants.empty());
    EXPECT_EQ(constants.begin()->first, L"boltz");  // ordered by name, ignoring case
    Variable* pi = Value::FindConstant(L"PI");
    ASSERT_NE(pi, nullptr);
    EXPECT_DOUBLE_EQ(pi->GetValue(), 3.14159265358979323846);
    // Only the addresses matter, as identities of two owners.
    int a = 0, b = 0;
    pi->AddReferencingOwner(&a);
    pi->AddReferencingOwner(&b);
    // Adding an owner twice counts once, so two owners are reported and one removal is enough for
    // each.
    pi->AddReferencingOwner(&a);
    ReferencingOwnersMsg msg;
    pi->SendMessage(msg);
    EXPECT_EQ(msg.owners.size(), 2u);
    // The constant outlives this test, so the addresses of these locals must be taken out again.
    pi->RemoveReferencingOwner(&a);
    pi->RemoveReferencingOwner(&b);
    ReferencingOwnersMsg none;
    pi->SendMessage(none);
    EXPECT_TRUE(none.owners.empty());
}

TEST(Variable, OptiVariableAttributes)
{
    OptiVariable v(L"r", 50.0, Units::kOhm);
    EXPECT_EQ(v.GetAttributes(1), nullptr);
    // Asking for edit creates the missing entry, whereas plain GetAttributes returns null for one
    // that was never made.
    VariableAttributes* a = v.GetAttributesForEdit(4);
    a->SetIncluded(true);
    a->SetAttributeValue(1, L"5%");
    ASSERT_NE(v.GetAttributes(4), nullptr);
    EXPECT_TRUE(v.GetAttributes(4)->IsIncluded());
    EXPECT_EQ(v.GetAttributes(4)->GetAttributeValue(1), L"5%");
    EXPECT_EQ(v.GetAttributes(4)->GetAttributeValue(2), L"");
}

}  // namespace
