/*
 * Checks sets of simulator options in which a table supplies the prototypes (name, kind, default,
 * engine key and group) and each set keeps its own overrides in a list. The first test pins the
 * table row by row; later ones drive the setters, getters, removal, copying and stored-item
 * reading, and judge many outcomes through OverridesText, which flattens the override list into
 * one string. Sets built as TableOptions share the module's prototypes, so they differ only in
 * their overrides. Output is checked on two paths: netlist items, which use engine keys, and a
 * stored block, which uses option names and must read back to the same overrides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/host/core/Block.h"
#include "platform/host/values/Units.h"
#include "setups/AnalysisOptionTable.h"

namespace {

using Options = CAnalysisOptions;

// A set over the module's table.
class TableOptions : public CAnalysisOptions {
public:
    // A plain CAnalysisOptions starts without a table and finds no prototype, so the module's
    // table is installed before a test can use the set.
    TableOptions() { SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount); }
};

// "name=value text;..." of the overrides in list order.
AString OverridesText(const CAnalysisOptions& set)
{
    AString text;
    for (const auto& option : set.GetOverrides()) {
        // The separator goes before every item but the first, so an empty list gives an empty
        // string and two overrides give "dc_abstol=1e-10;dc_maxiter=400" with no trailing
        // semicolon.
        if (!text.empty())
            text += L";";
        text += option->GetName() + L"=" + option->GetValueText();
    }
    return text;
}

AString NetlistText(const CAnalysisOptions::OptionValue& option)
{
    // The buffer starts with text in it because GetNetlistText has to replace the content. If it
    // appended, "left over" would stay in front and every comparison made through this helper
    // would fail.
    AString text = L"left over";
    option.GetNetlistText(text);
    return text;
}

TEST(AnalysisOptionTable, RowsInOrder)
{
    const struct {
        const wchar_t* name;
        // The setter tests below show what the numbers accept: 0 takes a bool, 1 an int, 2 a
        // double, 3 a text and 4 a Value.
        int kind;
        const wchar_t* defaultText;
        // Engine keys are not unique. hb_stoptime and hb_tstoptime share one, and so do the two
        // hb_poweroftwo rows, so a key cannot serve to find an option; the name does that.
        const wchar_t* engineKey;
        // AppendNetlistItems selects by this number. It is what separates hb_poweroftwo_single (5)
        // from hb_poweroftwo_multi (6), whose engine keys are equal.
        int group;
    } rows[] = {
        {L"dc_abstol", 2, L"1e-09", L"dc.abstol", 0},
        {L"dc_vntol", 2, L"5e-05", L"dc.vntol", 0},
        {L"dc_reltol", 2, L"0.001", L"dc.reltol", 0},
        {L"dc_limitstep", 2, L"0.3", L"dc.limiting_step", 0},
        {L"dc_gmin", 2, L"1e-13", L"dc.alpha", 0},
        {L"dc_gshunt", 2, L"1e-12", L"dc.beta", 0},
        {L"dc_maxiter", 1, L"200", L"dc.max_newton_iterations", 0},
        {L"dc_maxconiter", 1, L"500", L"dc.max_continuation_iterations", 0},
        {L"dc_convergence", 1, L"-1", L"dc.conv", 0},
        {L"dc_krylovmaxiter", 1, L"1", L"dc.gmres_max_iterations", 0},
        {L"dc_krylovrestart", 1, L"50", L"dc.gmres_restart", 0},
        {L"dc_contstrat", 1, L"1", L"dc.continuation_strategy", 0},
        {L"hb_abstol", 2, L"1e-12", L"hb.abstol", 1},
        {L"hb_vntol", 2, L"1e-07", L"hb.vntol", 1},
        {L"hb_reltol", 2, L"0.001", L"hb.reltol", 1},
        {L"hb_trtol", 2, L"7", L"hb.trtol", 7},
        {L"hb_limitstep", 2, L"0.3", L"hb.limiting_step", 1},
        {L"hb_gmin", 2, L"1e-12", L"hb.alpha", 1},
        {L"hb_gshunt", 2, L"0", L"hb.beta", 1},
        {L"hb_cmin", 2, L"0", L"hb.cmin", 1},
        {L"hb_maxiter", 1, L"20", L"hb.max_newton_iterations", 1},
        {L"hb_linsolvmaxiter", 1, L"100", L"hb.max_linearsolver_iterations", 1},
        {L"hb_stnonln", 1, L"0", L"hb.strongly_nonlinear", 1},
        {L"hb_preconditioner", 1, L"1", L"hb.preconditioner", 1},
        {L"hb_memoverspeed", 0, L"0", L"hb.memory_over_speed", 1},
        {L"hb_initguess", 3, L"", L"hb.initial_guess", 1},
        {L"hb_fttrannumcycles", 1, L"20", L"hb.initial_guess.fewer_tones_transient.tmax", 1},
        {L"hb_stoptime", 1, L"0", L"hb.initial_guess.transient.tstop", 1},
        {L"hb_stop", 1, L"0", L"hb.initial_guess.transient.tmax", 1},
        {L"hb_tstoptime", 2, L"0", L"hb.initial_guess.transient.tstop", 1},
        {L"hb_tstep", 2, L"0", L"hb.initial_guess.transient.tmax", 1},
        {L"hb_ftstoptime", 2, L"0", L"hb.initial_guess.fewer_tones_transient.tstop", 1},
        {L"hb_ftstep", 2, L"0", L"hb.initial_guess.fewer_tones_transient.tmax", 1},
        {L"hb_continuation", 3, L"", L"hb.continuation", 1},
        {L"hb_maxh", 2, L"5000", L"hb.continuation.pseudo_transient.max_h", 1},
        {L"hb_poweroftwo_single", 0, L"1", L"hb.power_of_two_expansion", 5},
        {L"hb_poweroftwo_multi", 0, L"0", L"hb.power_of_two_expansion", 6},
        {L"ts_abstol", 2, L"1e-09", L"tran.abstol", 2},
        {L"ts_vntol", 2, L"5e-05", L"tran.vntol", 2},
        {L"ts_reltol", 2, L"0.001", L"tran.reltol", 2},
        {L"ts_trtol", 2, L"7", L"tran.trtol", 2},
        {L"ts_maxiter", 1, L"10", L"tran.max_newton_iterations", 2},
        {L"ts_jacobper", 1, L"3", L"tran.update_jacobian_period", 2},
        {L"ts_intmethod", 3, L"trapezoidal", L"method", 2},
        {L"ts_convolution", 0, L"0", L"s_element.convolution", 2},
        {L"gen_devclean", 0, L"0", L"device_cleanup", 3},
        {L"gen_resmin", 2, L"1e-05", L"resmin", 3},
        {L"gen_autoselsolver", 3, L"No", L"auto_select_solver", 3},
        {L"osc_initial_guess", 3, L"", L"osc.initial_guess", 4},
        {L"osc_transient_stoptime", 2, L"0", L"osc.initial_guess.transient.tstop", 1},
        {L"osc_transient_step", 2, L"0", L"osc.initial_guess.transient.tmax", 1},
        {L"osc_transient_numcyc", 1, L"20", L"osc.initial_guess.transient.tmax", 4},
        {L"osc_freq_swp_start", 4, nullptr, L"osc.initial_guess.freq_sweep.start", 4},
        {L"osc_freq_swp_end", 4, nullptr, L"osc.initial_guess.freq_sweep.stop", 4},
        {L"osc_freq_swp_numsteps", 1, L"1000", L"osc.initial_guess.freq_sweep.num_steps", 4},
        {L"osc_nonlinear_method", 3, L"", L"osc.nonlinear_method", 4},
        {L"osc_result_as_ig", 1, L"0", L"osc.result_as_initial_guess", 4},
    };
    // A table row added without its line here stops the build, so the loop below can use one index
    // for both arrays.
    static_assert(std::size(rows) == kAnalysisOptionCount);
    CAnalysisOptions::OptionValue* const* table = AnalysisOptionTable();
    ASSERT_EQ(table, AnalysisOptionTable());  // one table for the whole module
    TableOptions set;
    for (int i = 0; i < kAnalysisOptionCount; ++i) {
        // The trace counts from 1, so a failure in the first row, dc_abstol, is reported with 1
        // and not 0.
        SCOPED_TRACE(i + 1);
        const auto& option = *table[i];
        EXPECT_EQ(option.GetName(), rows[i].name);
        EXPECT_EQ(option.GetKind(), rows[i].kind);
        EXPECT_EQ(option.GetEngineKey(), rows[i].engineKey);
        EXPECT_EQ(option.GetGroup(), rows[i].group);
        // Only the presence of a description is checked for each row; one text is compared in full
        // after the loop.
        EXPECT_NE(option.GetDescription(), nullptr);
        // The two rows of kind 4 have no expected text; their defaults are compared as Values
        // after the loop.
        if (rows[i].defaultText) {
            EXPECT_EQ(option.GetValueText(), rows[i].defaultText);
        }
        // The upper-cased name must lead to the very same table entry, which shows that the lookup
        // ignores case and answers the prototype itself, not a copy. It also needs names that are
        // unique without regard to case, since a repeated name would answer its first row.
        EXPECT_EQ(set.FindPrototype(AString(rows[i].name).Upper()), table[i]);
    }
    Value start, end;
    // The assertions end the test when a default cannot be read, so the comparisons below never
    // look at values that were not filled in.
    ASSERT_TRUE(set.GetDefaultValue(L"osc_freq_swp_start", start));
    ASSERT_TRUE(set.GetDefaultValue(L"osc_freq_swp_end", end));
    EXPECT_EQ(start, Value(1e9, Units::kNoUnit));
    EXPECT_EQ(end, Value(5e9, Units::kNoUnit));
    // Shared and distinct description texts.
    EXPECT_EQ(AString(set.FindPrototype(L"ts_reltol")->GetDescription()), L"Relative error tolerance for current");
    // This compares the two pointers, not the characters: both rows have to refer to the same
    // description text.
    EXPECT_EQ(set.FindPrototype(L"hb_poweroftwo_multi")->GetDescription(),
              set.FindPrototype(L"osc_result_as_ig")->GetDescription());
    EXPECT_EQ(set.FindPrototype(L"nothing"), nullptr);
}

TEST(AnalysisOptions, FindPrototypeAnswersTheFirstRowOfAName)
{
    // The unique_ptrs own the prototypes while the array holds plain pointers to them. The set is
    // declared last and so destroyed first, which keeps it from outliving what its table points
    // to.
    std::unique_ptr<Options::OptionValue> first(MakeIntOption(L"same", 1, L"first", L"", 0));
    // The names differ only in case, so a lookup that ignores case matches both rows and the table
    // order has to decide. The different kind, value and key make the two rows easy to tell apart.
    std::unique_ptr<Options::OptionValue> second(MakeRealOption(L"SAME", 2.0, L"second", L"key", 1));
    Options::OptionValue* table[] = {first.get(), second.get()};
    Options set;
    EXPECT_EQ(set.FindPrototype(L"same"), nullptr);  // a new set has no table
    set.SetPrototypeTable(table, 2);
    Options::OptionValue* found = nullptr;
    // This form reports success in its result and hands the prototype back through the second
    // argument.
    EXPECT_TRUE(set.FindPrototype(L"Same", found));
    EXPECT_EQ(found, first.get());
    EXPECT_EQ(first->GetEngineKey(), L"same");  // an empty engine key is the name
    EXPECT_EQ(second->GetEngineKey(), L"key");
}

TEST(AnalysisOptions, NetlistTextOfEachKind)
{
    TableOptions set;
    // One override of each of the five kinds. The list keeps the order of these calls, so the
    // array of expected texts must follow the same order.
    ASSERT_TRUE(set.SetValue(L"dc_abstol", 1e-10));
    ASSERT_TRUE(set.SetValue(L"hb_memoverspeed", true));
    ASSERT_TRUE(set.SetValue(L"ts_intmethod", CString("gear")));
    ASSERT_TRUE(set.SetValue(L"osc_freq_swp_start", Value(2e9, Units::kNoUnit)));
    ASSERT_TRUE(set.SetValue(L"dc_maxiter", 400));
    // A bool is written as 1, and the Value 2e9 is written out in full as 2000000000, while the
    // real 1e-10 keeps its exponent.
    const wchar_t* expected[] = {L"dc.abstol=1e-10", L"hb.memory_over_speed=1", L"method=gear",
                                 L"osc.initial_guess.freq_sweep.start=2000000000", L"dc.max_newton_iterations=400"};
    // The loop indexes the override list with the bounds of the expected array, so a different
    // size must end the test first.
    ASSERT_EQ(set.GetOverrides().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(NetlistText(*set.GetOverrides()[i]), expected[i]);
        EXPECT_EQ(set.GetOverrides()[i]->GetDescription(), nullptr);  // overrides carry no description
    }
    // A value with unit is written as its SI number whatever unit the text has.
    ASSERT_TRUE(set.SetValue(L"osc_freq_swp_end", Value(L"2.5GHz", Units::kNoUnit)));
    EXPECT_EQ(NetlistText(*set.FindOverride(L"osc_freq_swp_end")), L"osc.initial_guess.freq_sweep.stop=2500000000");
    // The conversion to a plain number belongs to the netlist text alone; the value text still has
    // the spelling it was set with.
    EXPECT_EQ(set.FindOverride(L"osc_freq_swp_end")->GetValueText(), L"2.5GHz");
}

TEST(AnalysisOptions, PowerOfTwoRowsOnlyAsOverrides)
{
    TableOptions set;
    // The table defaults are 1 for the single row and 0 for the multi row, so both calls succeed
    // without storing anything and the netlist text below stays empty.
    EXPECT_TRUE(set.SetValue(L"hb_poweroftwo_single", true));
    EXPECT_TRUE(set.SetValue(L"hb_poweroftwo_multi", false));
    AString items;
    // The group -1 asks for the items of all groups, so the empty result covers both rows at once.
    set.AppendNetlistItems(items, -1);
    EXPECT_EQ(items, L"");

    // Now both values differ from their defaults (0 against 1, and 1 against 0), so both become
    // overrides.
    EXPECT_TRUE(set.SetValue(L"hb_poweroftwo_single", false));
    EXPECT_TRUE(set.SetValue(L"hb_poweroftwo_multi", true));
    AString single, multi;
    // Both rows write the same engine key with opposite values here. Asking for one group at a
    // time is what keeps the two settings from landing in the same text.
    set.AppendNetlistItems(single, kOptionGroupHB1Tone);
    set.AppendNetlistItems(multi, kOptionGroupHBnTone);
    // Each item brings its own leading space, so items can be appended one after another without a
    // separator between them.
    EXPECT_EQ(single, L" hb.power_of_two_expansion=0");
    EXPECT_EQ(multi, L" hb.power_of_two_expansion=1");
}

TEST(AnalysisOptions, OverridesSharingAnEngineKeyStayTwoItems)
{
    TableOptions set;
    // hb_stoptime is an int option and hb_tstoptime a real one, yet both write
    // hb.initial_guess.transient.tstop. Overrides are kept by option name, so the second does not
    // replace the first. gen_resmin, from another group, is set between them to make the order
    // visible.
    ASSERT_TRUE(set.SetValue(L"hb_stoptime", 5));
    ASSERT_TRUE(set.SetValue(L"gen_resmin", 1e-4));
    ASSERT_TRUE(set.SetValue(L"hb_tstoptime", 2e-9));
    AString hb;
    // The group filter drops resmin and leaves the other two in the order they were set.
    set.AppendNetlistItems(hb, kOptionGroupHB);
    EXPECT_EQ(hb, L" hb.initial_guess.transient.tstop=5 hb.initial_guess.transient.tstop=2e-09");
    AString all;
    set.AppendNetlistItems(all, -1);
    // With -1 the items follow the order of the SetValue calls and are not gathered by group, so
    // resmin stays in the middle.
    EXPECT_EQ(all, L" hb.initial_guess.transient.tstop=5 resmin=0.0001 hb.initial_guess.transient.tstop=2e-09");
}

TEST(AnalysisOptions, SetValueRules)
{
    // NaN compares unequal to everything, itself included, so it could never be recognised as
    // equal to a default or to an existing override. The last two cases expect it to be refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Op = std::function<bool(Options&)>;
    // Stands in for the preparation of cases that need none; it answers true because the loop
    // asserts that the preparation succeeded.
    auto none = [](Options&) { return true; };
    // The argument type picks the SetValue form, and that form must match the option's kind
    // exactly. The literal 7 picks the int form and is refused for the real option dc_abstol,
    // while 1e-10 picks the double form and is taken. Force does not help an unknown name.
    const struct {
        const char* what;
        Op before;
        // Texts are compared in two ways. Against the default, case counts, so Trapezoidal is
        // stored although the default is trapezoidal. Against an existing override it does not, so
        // setting GEAR after gear succeeds and leaves gear in the list.
        Op act;
        // True means that the request was accepted, not that something was stored: setting
        // dc_abstol to its default 1e-9 answers true and leaves the list empty.
        bool result;
        const wchar_t* overrides;  // afterwards, name=value;...
    } cases[] = {
        {"default is not stored", none, [](Options& s) { return s.SetValue(L"dc_abstol", 1e-9); }, true, L""},
        {"forced default is stored", none, [](Options& s) { return s.SetValue(L"dc_abstol", 1e-9, true); }, true,
         L"dc_abstol=1e-09"},
        {"default over an override removes it", [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10); },
         [](Options& s) { return s.SetValue(L"dc_abstol", 1e-9); }, true, L""},
        {"forced default over an override keeps it", [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10); },
         [](Options& s) { return s.SetValue(L"dc_abstol", 1e-9, true); }, true, L"dc_abstol=1e-09"},
        {"same value changes nothing", [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10); },
         [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10); }, true, L"dc_abstol=1e-10"},
        {"a new value keeps the override's place",
         [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10) && s.SetValue(L"dc_maxiter", 400); },
         [](Options& s) { return s.SetValue(L"dc_abstol", 1e-12); }, true, L"dc_abstol=1e-12;dc_maxiter=400"},
        {"double form takes the prototype's name", none,
         [](Options& s) { return s.SetValue(L"DC_ABSTOL", 1e-10); }, true, L"dc_abstol=1e-10"},
        {"int form takes the prototype's name", none, [](Options& s) { return s.SetValue(L"DC_MaxIter", 400); },
         true, L"dc_maxiter=400"},
        {"bool form takes the prototype's name", none,
         [](Options& s) { return s.SetValue(L"HB_MEMOVERSPEED", true); }, true, L"hb_memoverspeed=1"},
        {"bool default over an override removes it", [](Options& s) { return s.SetValue(L"hb_memoverspeed", true); },
         [](Options& s) { return s.SetValue(L"hb_memoverspeed", false); }, true, L""},
        {"text form keeps the caller's case", none,
         [](Options& s) { return s.SetValue(L"TS_IntMethod", CString("gear")); }, true, L"TS_IntMethod=gear"},
        {"Value form keeps the caller's case", none,
         [](Options& s) { return s.SetValue(L"OSC_freq_swp_START", Value(L"2GHz", Units::kNoUnit)); }, true,
         L"OSC_freq_swp_START=2GHz"},
        {"Value equal to the default is not stored", none,
         [](Options& s) { return s.SetValue(L"osc_freq_swp_start", Value(1e9, Units::kNoUnit)); }, true, L""},
        {"text default compares with its case", none,
         [](Options& s) { return s.SetValue(L"ts_intmethod", CString("Trapezoidal")); }, true,
         L"ts_intmethod=Trapezoidal"},
        {"text equal to the default is not stored", none,
         [](Options& s) { return s.SetValue(L"ts_intmethod", CString("trapezoidal")); }, true, L""},
        {"text over an override ignores case", [](Options& s) { return s.SetValue(L"ts_intmethod", CString("gear")); },
         [](Options& s) { return s.SetValue(L"ts_intmethod", CString("GEAR")); }, true, L"ts_intmethod=gear"},
        {"the default keyword No is case-sensitive", none,
         [](Options& s) { return s.SetValue(L"gen_autoselsolver", CString("no")); }, true, L"gen_autoselsolver=no"},
        {"double form on a keyword", none, [](Options& s) { return s.SetValue(L"ts_intmethod", 1.0); }, false, L""},
        {"text form on a real", none, [](Options& s) { return s.SetValue(L"dc_abstol", CString("1e-10")); }, false,
         L""},
        {"Value form on an int", none,
         [](Options& s) { return s.SetValue(L"dc_maxiter", Value(3.0, Units::kNoUnit)); }, false, L""},
        {"int form on a bool", none, [](Options& s) { return s.SetValue(L"hb_memoverspeed", 1); }, false, L""},
        {"bool form on an int", none, [](Options& s) { return s.SetValue(L"dc_maxiter", true); }, false, L""},
        {"kind mismatch over an override", [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10); },
         [](Options& s) { return s.SetValue(L"dc_abstol", 7); }, false, L"dc_abstol=1e-10"},
        {"unknown name", none, [](Options& s) { return s.SetValue(L"dc_nothing", 1.0, true); }, false, L""},
        // A real option holds a finite number: NaN is refused and leaves the set as it was.
        {"NaN is refused", none, [nan](Options& s) { return s.SetValue(L"dc_abstol", nan); }, false, L""},
        {"NaN over an override keeps it", [](Options& s) { return s.SetValue(L"dc_abstol", 1e-10); },
         [nan](Options& s) { return s.SetValue(L"dc_abstol", nan); }, false, L"dc_abstol=1e-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case keeps the cases independent of their order.
        TableOptions set;
        // A failed preparation ends the whole test and not just this case, because the assertion
        // returns from the function.
        ASSERT_TRUE(c.before(set));
        EXPECT_EQ(c.act(set), c.result);
        // The list is compared for refused calls too, which shows that a refusal neither adds,
        // changes nor removes an override.
        EXPECT_EQ(OverridesText(set), c.overrides);
    }
}

TEST(AnalysisOptions, GetValueReadsOverrideThenDefaultOfTheFormsKind)
{
    TableOptions set;
    // The bool, the int and the real start with values other than the defaults read below (true
    // against false, -5 against 200, 0 against 1e-5), so a getter that succeeds without writing is
    // noticed.
    bool flag = true;
    int number = -5;
    double real = 0;
    CString text;
    Value value;
    // Defaults of every kind.
    EXPECT_TRUE(set.GetValue(L"hb_memoverspeed", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(set.GetValue(L"DC_MAXITER", number));
    EXPECT_EQ(number, 200);
    EXPECT_TRUE(set.GetValue(L"gen_resmin", real));
    EXPECT_EQ(real, 1e-5);
    EXPECT_TRUE(set.GetValue(L"gen_autoselsolver", text));
    EXPECT_EQ(text, "No");
    EXPECT_TRUE(set.GetValue(L"osc_freq_swp_end", value));
    EXPECT_EQ(value.GetValue(), 5e9);

    // The int form as bool needs a bool option.
    EXPECT_TRUE(set.GetValue(L"hb_poweroftwo_single", number, true));
    EXPECT_EQ(number, 1);
    // Reset so that the next two refused reads can be seen to leave the variable alone. They fail
    // for opposite reasons: dc_maxiter is an int but is asked for as a bool, and hb_memoverspeed
    // is a bool but is asked for as a plain int.
    number = -5;
    EXPECT_FALSE(set.GetValue(L"dc_maxiter", number, true));
    EXPECT_FALSE(set.GetValue(L"hb_memoverspeed", number));
    EXPECT_EQ(number, -5);

    // Overrides come first; the default forms ignore them.
    ASSERT_TRUE(set.SetValue(L"ts_intmethod", CString("gear")));
    ASSERT_TRUE(set.SetValue(L"hb_poweroftwo_single", false));
    EXPECT_TRUE(set.GetValue(L"ts_intmethod", text));
    EXPECT_EQ(text, "gear");
    EXPECT_TRUE(set.GetDefaultValue(L"ts_intmethod", text));
    EXPECT_EQ(text, "trapezoidal");
    // The override false comes back as 0 through the int form, in place of the default 1 read
    // earlier.
    EXPECT_TRUE(set.GetValue(L"hb_poweroftwo_single", number, true));
    EXPECT_EQ(number, 0);

    // Wrong kinds and unknown names.
    EXPECT_FALSE(set.GetValue(L"ts_intmethod", real));
    EXPECT_FALSE(set.GetDefaultValue(L"dc_abstol", text));
    EXPECT_FALSE(set.GetDefaultValue(L"dc_maxiter", value));
    EXPECT_FALSE(set.GetValue(L"dc_nothing", real));
    // This is still the value read from gen_resmin above, so the two failed reads into the
    // variable wrote nothing.
    EXPECT_EQ(real, 1e-5);
}

TEST(AnalysisOptions, RemoveClearAndCopyOverrides)
{
    TableOptions set;
    ASSERT_TRUE(set.SetValue(L"dc_abstol", 1e-10));
    ASSERT_TRUE(set.SetValue(L"dc_maxiter", 400));
    ASSERT_TRUE(set.SetValue(L"ts_intmethod", CString("gear")));
    // gen_resmin has a default but no override in this set, so there is nothing to remove and the
    // answer is false.
    EXPECT_FALSE(set.RemoveOverride(L"gen_resmin"));
    // Removal ignores case, and the overrides around the removed one keep their order.
    EXPECT_TRUE(set.RemoveOverride(L"DC_MAXITER"));
    EXPECT_EQ(OverridesText(set), L"dc_abstol=1e-10;ts_intmethod=gear");
    EXPECT_EQ(set.FindOverride(L"dc_maxiter"), nullptr);

    TableOptions copy;
    // The target gets an override of its own first, to show that CopyOverrides replaces the list
    // and does not merge: gen_resmin is gone afterwards.
    ASSERT_TRUE(copy.SetValue(L"gen_resmin", 1e-3));
    copy.CopyOverrides(set);
    EXPECT_EQ(OverridesText(copy), OverridesText(set));
    // The copied overrides are objects of their own, which is why clearing the source at the end
    // of the test leaves both in the copy.
    EXPECT_NE(copy.FindOverride(L"dc_abstol"), set.FindOverride(L"dc_abstol"));
    // A copied override keeps its engine key as well as its value, so it still writes "method" and
    // not "ts_intmethod".
    EXPECT_EQ(NetlistText(*copy.FindOverride(L"ts_intmethod")), L"method=gear");
    // Copying a set onto itself must keep the list; clearing the target before reading the source
    // would empty both.
    copy.CopyOverrides(copy);
    EXPECT_EQ(OverridesText(copy), OverridesText(set));

    set.ClearOverrides();
    EXPECT_TRUE(set.GetOverrides().empty());
    EXPECT_EQ(copy.GetOverrides().size(), 2u);
}

// Overrides of every kind written, read back and written again give the same text.
TEST(AnalysisOptions, OverridesRoundTripThroughTheirBlock)
{
    TableOptions set;
    ASSERT_TRUE(set.SetValue(L"hb_memoverspeed", true));
    ASSERT_TRUE(set.SetValue(L"dc_maxiter", 400));
    // This value equals the table default, so reading it back must not apply the rule that drops
    // defaults, or the item would be lost.
    ASSERT_TRUE(set.SetValue(L"dc_abstol", 1e-9, true));  // forced default
    // In double arithmetic this sum is 0.30000000000000004 and not 0.3, so a text with too few
    // digits would fail the exact comparison at the end.
    ASSERT_TRUE(set.SetValue(L"dc_reltol", 0.1 + 0.2));
    // The text form keeps the caller's spelling of the name, so the mixed case has to survive the
    // block as well.
    ASSERT_TRUE(set.SetValue(L"Ts_IntMethod", CString("gear")));
    ASSERT_TRUE(set.SetValue(L"osc_freq_swp_start", Value(L"2.5GHz", Units::kNoUnit)));
    io::CBlock block(L"ModifiedOptions");
    set.WriteOverrides(block);
    const std::string text = io::WriteBlockText(block);

    io::CBlock read;
    ASSERT_TRUE(io::ReadBlockText(text, read).ok);
    TableOptions again;
    for (const auto& item : read) {
        // The cast gives null for an item that is not a named value, and the assertion ends the
        // test before the pointer is used.
        auto* named = dynamic_cast<const io::CBlock_named_value*>(item.get());
        ASSERT_NE(named, nullptr);
        EXPECT_TRUE(again.ReadOverride(*named)) << named->Name().UTF8();
    }
    EXPECT_EQ(OverridesText(again), OverridesText(set));
    io::CBlock rewritten(L"ModifiedOptions");
    again.WriteOverrides(rewritten);
    // Writing the set that was read must give the same text again, which also covers the order of
    // the items and the spelling of their names.
    EXPECT_EQ(io::WriteBlockText(rewritten), text);
    double reltol = 0;
    ASSERT_TRUE(again.GetValue(L"dc_reltol", reltol));
    EXPECT_EQ(reltol, 0.1 + 0.2);  // bit for bit
}

TEST(AnalysisOptions, StoredItemsThatDoNotReadAsTheirKindChangeNothing)
{
    // Near misses are refused, not adjusted: 2.5 is not cut to 2, "4x" is not read as 4, and the
    // int 2 is no bool although 1 is. The item called name is refused like the unknown dc_nothing,
    // since neither is an option in the table.
    const struct {
        const wchar_t* name;
        io::CBlock_value value;
    } bad[] = {
        {L"hb_memoverspeed", io::CBlock_value(L"yes")},
        {L"hb_memoverspeed", io::CBlock_value(2)},
        {L"dc_maxiter", io::CBlock_value(2.5)},
        {L"dc_maxiter", io::CBlock_value(L"4x")},
        {L"dc_abstol", io::CBlock_value(true)},
        {L"ts_intmethod", io::CBlock_value(true)},
        {L"osc_freq_swp_start", io::CBlock_value(L"((2GHz")},
        {L"osc_freq_swp_start", io::CBlock_value(true)},
        {L"name", io::CBlock_value(L"Options1")},
        {L"dc_nothing", io::CBlock_value(1.0)},
    };
    TableOptions set;
    // An override present from the start shows that a bad item neither replaces it, as the two
    // dc_maxiter items might, nor adds another one beside it.
    ASSERT_TRUE(set.SetValue(L"dc_maxiter", 300));
    for (const auto& b : bad) {
        SCOPED_TRACE(AString(b.name).UTF8());
        EXPECT_FALSE(set.ReadOverride(io::CBlock_named_value(b.name, b.value)));
        EXPECT_EQ(OverridesText(set), L"dc_maxiter=300");
    }
    // A stored int 1 is a bool; a stored int is a real; a number is a keyword's text and a
    // value without unit; a number written as text is a number.
    EXPECT_TRUE(set.ReadOverride(io::CBlock_named_value(L"hb_memoverspeed", io::CBlock_value(1))));
    EXPECT_TRUE(set.ReadOverride(io::CBlock_named_value(L"dc_abstol", io::CBlock_value(1))));
    EXPECT_TRUE(set.ReadOverride(io::CBlock_named_value(L"ts_intmethod", io::CBlock_value(3))));
    EXPECT_TRUE(set.ReadOverride(io::CBlock_named_value(L"osc_freq_swp_start", io::CBlock_value(2e9))));
    // This replaces the 300 set at the start in its place, so dc_maxiter stays first in the list
    // although it is read last.
    EXPECT_TRUE(set.ReadOverride(io::CBlock_named_value(L"dc_maxiter", io::CBlock_value(L"400"))));
    EXPECT_EQ(OverridesText(set),
              L"dc_maxiter=400;hb_memoverspeed=1;dc_abstol=1;ts_intmethod=3;osc_freq_swp_start=2000000000");
}

}  // namespace
