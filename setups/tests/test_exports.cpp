/*
 * Loads the built module at run time and calls four overloads of the option setter through their
 * linkage names, as a separate binary would. The options object is made here and passed as the
 * explicit first argument, so both sides must agree on its layout. The netlist text at the end
 * shows that the calls took effect.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/host/values/Units.h"
#include "setups/AnalysisOptionTable.h"

namespace {

// The exported option setters of the built module, found by their linkage names.
TEST(AnalysisOptionsExports, FoundAndCalledInTheBuiltModule)
{
    void* module = dlopen(TARVIC_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using SetInt = bool (*)(CAnalysisOptions*, const AString&, int, bool);
    using SetDouble = bool (*)(CAnalysisOptions*, const AString&, double, bool);
    using SetText = bool (*)(CAnalysisOptions*, const AString&, const CString&, bool);
    using SetValue = bool (*)(CAnalysisOptions*, const AString&, const Value&, bool);
    // The linkage name encodes the parameter types, so a changed signature makes the lookup return
    // null. The cast itself checks nothing: the pointer type above has to match the name by hand.
    auto setInt = reinterpret_cast<SetInt>(dlsym(module, "_ZN16CAnalysisOptions8SetValueERK7AStringib"));
    auto setDouble = reinterpret_cast<SetDouble>(dlsym(module, "_ZN16CAnalysisOptions8SetValueERK7AStringdb"));
    auto setText = reinterpret_cast<SetText>(dlsym(module, "_ZN16CAnalysisOptions8SetValueERK7AStringRK7CStringb"));
    auto setValue = reinterpret_cast<SetValue>(dlsym(module, "_ZN16CAnalysisOptions8SetValueERK7AStringRK5Valueb"));
    ASSERT_TRUE(setInt && setDouble && setText && setValue);
    EXPECT_EQ(dlsym(module, "_ZN16CAnalysisOptions8SetValueERK7AStringbb"), nullptr);  // the bool form is internal

    CAnalysisOptions set;
    set.SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount);
    EXPECT_TRUE(setInt(&set, L"dc_maxiter", 400, false));
    EXPECT_TRUE(setDouble(&set, L"DC_ABSTOL", 1e-10, false));
    EXPECT_TRUE(setText(&set, L"ts_intmethod", CString("gear"), false));
    EXPECT_TRUE(setValue(&set, L"osc_freq_swp_start", Value(2e9, Units::kNoUnit), false));
    // A number is refused for an option that holds text, and the value "gear" set before must
    // survive, as the items below show.
    EXPECT_FALSE(setDouble(&set, L"ts_intmethod", 1.0, false));
    AString items;
    set.AppendNetlistItems(items, -1);
    EXPECT_EQ(items, L" dc.max_newton_iterations=400 dc.abstol=1e-10 method=gear "
                     L"osc.initial_guess.freq_sweep.start=2000000000");
    // The overrides were stored by code in the module, so they are dropped while it is still
    // loaded; the options object itself outlives the dlclose.
    set.ClearOverrides();
    dlclose(module);
}

}  // namespace
