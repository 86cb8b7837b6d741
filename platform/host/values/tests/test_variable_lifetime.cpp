// A value names a variable of a scope, never an object that may end while the value is held.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/host/values/Expression.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

Value Parse(VariableServer& scope, const wchar_t* text)
{
    VariableNameSpace names(&scope, 0, 1);
    return Value(AString(text), Units::kNoUnit);
}

// The state of a value that names `w`: valid and reading `value`, or reading as a name that
// is not defined.
void ExpectReads(const Value& v, double value)
{
    ASSERT_TRUE(v.IsValid());
    EXPECT_DOUBLE_EQ(v.GetValue(), value);
    ASSERT_NE(v.GetValueBase(), nullptr);
}

void ExpectUndefinedW(const Value& v)
{
    AString name;
    EXPECT_FALSE(v.IsValid());
    EXPECT_TRUE(v.NamesMissingVariable(&name));
    EXPECT_EQ(name, AString(L"w"));
    EXPECT_EQ(v.GetValueBase(), nullptr);
    EXPECT_TRUE(std::isnan(v.GetValue()));
    EXPECT_EQ(v.GetValueText(), AString(L"w*2"));
}

TEST(VariableLifetime, ValueOutlivingItsVariableReadsAsUndefinedName)
{
    // Every way the variable goes: removed, taken out and ended, ended with its list.
    for (int route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        auto scope = std::make_unique<VariableServer>();
        scope->AddVariable(L"w", 3.0);
        const Value v = Parse(*scope, L"w*2");
        ExpectReads(v, 6.0);
        const Value copy = v;  // an undo record's copy
        if (route == 0) {
            EXPECT_TRUE(scope->RemoveVariable(L"w"));
        } else if (route == 1) {
            std::unique_ptr<Variable> taken = scope->TakeVariable(L"w");
            ASSERT_TRUE(taken);
            ExpectUndefinedW(v);  // out of the scope: not the old object, though it lives
        } else {
            scope.reset();
        }
        ExpectUndefinedW(v);
        ExpectUndefinedW(copy);
    }
}

TEST(VariableLifetime, NameDefinedAgainServesTheValuesThatNamedIt)
{
    auto scope = std::make_unique<VariableServer>();
    scope->AddVariable(L"w", 3.0);
    const Value held = Parse(*scope, L"w*2");
    // The scope is replaced by one without w (the old one ends), then by one with w again.
    auto without = std::make_unique<VariableServer>();
    without->Succeed(*scope);
    scope = std::move(without);
    ExpectUndefinedW(held);
    auto with = std::make_unique<VariableServer>();
    with->Succeed(*scope);
    Variable* w = with->AddVariable(L"W", 5.0);  // names ignore case
    scope = std::move(with);
    ExpectReads(held, 10.0);
    EXPECT_TRUE(held.UsesVariable(w));
    EXPECT_EQ(held.GetValueBase(), held.GetExpression());
    // A later value and the held one name the same variable; both follow it.
    const Value later = Parse(*scope, L"w");
    EXPECT_EQ(later.GetValueBase(), w);
    w->SetValue(7.0);
    ExpectReads(held, 14.0);
    ExpectReads(later, 7.0);
    // Gone again: both read as the name, then both follow the next w.
    EXPECT_TRUE(scope->RemoveVariable(L"w"));
    ExpectUndefinedW(held);
    EXPECT_FALSE(later.IsValid());
    scope->AddVariable(L"w", 1.0);
    ExpectReads(held, 2.0);
    ExpectReads(later, 1.0);
}

TEST(VariableLifetime, VariableTakenOutAndPutBackIsTheSameObject)
{
    VariableServer scope;
    Variable* w = scope.AddVariable(L"w", 3.0);
    const Value held = Parse(scope, L"w*2");
    std::unique_ptr<Variable> taken = scope.TakeVariable(L"w");
    ExpectUndefinedW(held);
    EXPECT_EQ(scope.AddVariable(std::move(taken)), w);
    ExpectReads(held, 6.0);
}

TEST(VariableLifetime, KeptVariableOfAnEndedScopeStopsServing)
{
    // A variable taken out of a scope that then ends, and another of its name added to the
    // successor meanwhile: the held value names the one in the scope, never the taken one.
    auto scope = std::make_unique<VariableServer>();
    scope->AddVariable(L"w", 3.0);
    const Value held = Parse(*scope, L"w*2");
    std::unique_ptr<Variable> taken = scope->TakeVariable(L"w");
    auto next = std::make_unique<VariableServer>();
    next->Succeed(*scope);
    scope = std::move(next);
    scope->AddVariable(L"w", 4.0);
    ExpectReads(held, 8.0);
    taken.reset();
    ExpectReads(held, 8.0);
}

TEST(VariableLifetime, CopyOfAVariableIsAnotherVariable)
{
    VariableServer scope;
    Variable* w = scope.AddVariable(L"w", 3.0);
    const Value held = Parse(scope, L"w*2");
    {
        std::unique_ptr<ValueBase> clone(w->Clone());
        EXPECT_FALSE(held.UsesVariable(static_cast<Variable*>(clone.get())));
    }
    ExpectReads(held, 6.0);
    // An expression's variable replaced by a stack variable that ends before the copy.
    std::unique_ptr<Expression> copy;
    {
        Variable hertz(L"HERTZ", 0.0);
        copy = std::make_unique<Expression>(*held.GetExpression());
        EXPECT_EQ(copy->ReplaceVariable(w, &hertz), 1);
        EXPECT_FALSE(copy->NamesMissingVariable());
    }
    AString name;
    EXPECT_TRUE(copy->NamesMissingVariable(&name));
    EXPECT_EQ(name, AString(L"HERTZ"));
    EXPECT_EQ(copy->GetSingleVariable(), nullptr);
    copy->RegenerateText();
    EXPECT_EQ(copy->GetValueText(), AString(L"HERTZ*2"));
}

}  // namespace
