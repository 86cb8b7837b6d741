// The catalogue of source models: its contents, the lookups, and the value object that
// checks parameter texts against defaults, ranges and choice lists.
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <set>
#include <string>

#include "netlist/SourceModelCatalog.h"

namespace {

// The class defaults to "MH", which most of the tests use. The result is null when keyword and
// class do not match together.
const SourceModelDescriptor* Model(const wchar_t* keyword, const wchar_t* cls = L"MH")
{
    return TheSourceModelCatalog.FindModel(keyword, cls);
}

// Null stands for an unknown model as well as for an unknown parameter, so tests that read the
// record check it first.
const SourceParamEntry* Param(const wchar_t* keyword, const wchar_t* name, const wchar_t* cls = L"MH")
{
    const SourceModelDescriptor* m = Model(keyword, cls);
    return m ? m->FindParam(name) : nullptr;
}

// Makes a null pointer comparable as text. Building a std::wstring from a null pointer is not
// allowed, and "<null>" also keeps it apart from an empty text.
std::wstring Text(const wchar_t* s) { return s ? s : L"<null>"; }

// A record with the given kind, default and range, for checks that need no table row.
SourceParamEntry Entry(SourceParamKind kind, const wchar_t* def, const wchar_t* range, int unitKind = 15)
{
    // The record keeps the pointers it is given and copies no text, so the default and the range
    // have to outlive it. The callers pass literals, which do.
    return SourceParamEntry{L"p", kind, unitKind, 0, def, 0, range, 0, L"test parameter"};
}

}  // namespace

// Pins the size and order of the table and then checks every model for the rules of its class.
// Adding or removing a model means changing the totals here on purpose.
TEST(SourceModelCatalog, CountsOrderAndClasses)
{
    const SourceModelCatalog& cat = TheSourceModelCatalog;
    // Fatal, because the index 85 below relies on this count.
    ASSERT_EQ(cat.GetModelCount(), 86);
    EXPECT_TRUE(cat.GetOwnsModels());
    EXPECT_EQ(cat.GetModels()[0].GetKeyword(), L"biasv");
    EXPECT_EQ(cat.GetModels()[0].GetClass(), L"MH");
    EXPECT_EQ(cat.GetModels()[85].GetKeyword(), L"PSSIQ");

    int records = 0;
    std::map<std::wstring, int> byClass;
    // Keywords are lowered before they go into the set, since the lookup ignores their case: two
    // models that differ just in case would leave the second one out of reach. The class is part
    // of the key, because "vdc" exists in both "MH" and "SOURCE".
    std::set<std::wstring> keys;
    for (int i = 0; i < cat.GetModelCount(); ++i) {
        const SourceModelDescriptor& m = cat.GetModels()[i];
        SCOPED_TRACE(std::wstring(m.GetKeyword() + L" " + m.GetClass()));
        ASSERT_NE(m.GetParams(), nullptr);
        ASSERT_GE(m.GetParamCount(), 0);
        // The array has one more record than the count says, and its null name marks the end. A
        // table that lost this end record would be read past its last entry.
        EXPECT_EQ(m.GetParams()[m.GetParamCount()].Name, nullptr);
        records += m.GetParamCount();
        ++byClass[m.GetClass()];
        EXPECT_TRUE(keys.insert(m.GetKeyword().Lower() + L"/" + m.GetClass()).second) << "duplicate model";

        // The model "isaw" of class "SOURCE" is the one exception: it has the attributes of class
        // "MH".
        const bool attrs2 = m.GetClass() == L"MH" || (m.GetClass() == L"SOURCE" && m.GetKeyword() == L"isaw");
        EXPECT_EQ(m.GetAttrA(), attrs2 ? 2 : 0);
        EXPECT_EQ(m.GetAttrB(), attrs2 ? 2 : 0);
        if (m.GetClass() == L"SOURCE" || m.GetKeyword().StartsWith(L"SS_")) {
            EXPECT_EQ(m.GetParamCount(), 0);
        }
        if (m.GetClass() == L"MODULATE") {
            EXPECT_EQ(m.GetNetlistElement(), L"VSRC");
            // The options text repeats the model's own keyword in quotes, so renaming a modulation
            // model means changing both places.
            EXPECT_EQ(m.GetNetlistOptions(), L"outhfile ModelKeyword= \"" + m.GetKeyword() + L"\"");
        }
        // Works out both flags again from the records, with unit kind 9 for voltage and 10 for
        // current, so a flag that no longer fits its parameters is noticed.
        bool volts = false, amps = false;
        for (int p = 0; p < m.GetParamCount(); ++p) {
            EXPECT_EQ(m.GetParams()[p].Reserved, 0);
            volts |= m.GetParams()[p].UnitKind == 9;
            amps |= m.GetParams()[p].UnitKind == 10;
        }
        EXPECT_EQ(m.GetHasVoltageParam(), volts);
        EXPECT_EQ(m.GetHasCurrentParam(), amps);
    }
    EXPECT_EQ(records, 537);
    // The class counts add up to the model count: 43 + 16 + 24 + 3 = 86.
    EXPECT_EQ(byClass, (std::map<std::wstring, int>{{L"MH", 43}, {L"SOURCE", 16}, {L"MODULATE", 24}, {L"TUNER", 3}}));
    EXPECT_EQ(Model(L"PSIN")->GetNetlistOptions(), L"Parasit= \"PORTV\" outhfile dotsource");
}

TEST(SourceModelCatalog, FindModelAndFindParam)
{
    // The keyword is found in any case, but the descriptor returns the spelling of the table.
    const SourceModelDescriptor* vssin = Model(L"vssin");
    ASSERT_NE(vssin, nullptr);
    EXPECT_EQ(vssin->GetKeyword(), L"VSSIN");
    EXPECT_EQ(Model(L"VSSIN", L"mh"), nullptr);  // the class compares exactly
    EXPECT_EQ(Model(L"VSSIN", L"MH "), nullptr);
    EXPECT_EQ(Model(L"VSSI"), nullptr);
    EXPECT_EQ(Model(L""), nullptr);

    // The same keyword leads to different models by class: "vdc" has no parameters in "SOURCE" and
    // one in "MH".
    const SourceModelDescriptor* vdcSource = Model(L"vdc", L"SOURCE");
    ASSERT_NE(vdcSource, nullptr);
    EXPECT_EQ(vdcSource->GetClass(), L"SOURCE");
    EXPECT_EQ(vdcSource->GetParamCount(), 0);
    EXPECT_EQ(vdcSource->FindParam(L"v"), nullptr);
    EXPECT_EQ(Model(L"vdc")->GetParamCount(), 1);
    EXPECT_EQ(Model(L"idc", L"SOURCE")->GetDescription(), L"Independent DC current source");

    struct Case {
        const wchar_t* model;
        const wchar_t* cls;
        const wchar_t* name;
        const wchar_t* found;  // null: not found
    };
    // Parameter names are compared without regard to case but as a whole, so "bw1" does not find
    // "bw1/bw". The empty name finds nothing either, although the record that ends the list has no
    // name. The last column gives the spelling of the table.
    const Case cases[] = {
        {L"vdc", L"MH", L"V", L"v"},
        {L"CDMA2000", L"MODULATE", L"bw1", nullptr},  // names compare whole
        {L"CDMA2000", L"MODULATE", L"BW1/BW", L"bw1/bw"},
        {L"CDMA2000", L"MODULATE", L"fs1/FS", L"fs1/fs"},
        {L"GSM", L"MODULATE", L"bw1/bw", L"bw1/bw"},
        {L"SS_VSRC", L"MH", L"v", nullptr},
        {L"SS_VSRC", L"MH", L"", nullptr},
        {L"IPRBS", L"MH", L"i", L"I"},
        {L"vsq", L"MH", L"tone", L"Tone"},
        {L"DBSLUG", L"TUNER", L"l3", L"L3"},
        {L"PSSIQ", L"MH", L"noise", L"noise"},  // the last record of the last model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.model) + L"." + c.name);
        const SourceParamEntry* e = Param(c.model, c.name, c.cls);
        // Both sides go through Text, so a missing record and an expected null compare equal as
        // "<null>".
        EXPECT_EQ(Text(e ? e->Name : nullptr), Text(c.found));
    }
}

TEST(SourceModelCatalog, GroupsCountLeadingModelsWithRecords)
{
    // One real record and an empty one that ends the list, so a model over this array has a count
    // of 1.
    const SourceParamEntry params[] = {Entry(SourceParamKind::Real, L"1", L"[0,INF)"), SourceParamEntry{}};
    // The count stops at the first descriptor without records. The blank one comes first, so "a"
    // behind it is neither counted nor found.
    const SourceModelDescriptor noRecords[] = {SourceModelDescriptor(), {L"a", L"MH", 0, 0, L"", L"", L"", params},
                                               SourceModelDescriptor()};
    const SourceModelCatalog empty(noRecords);
    EXPECT_EQ(empty.GetModelCount(), 0);
    EXPECT_FALSE(empty.GetOwnsModels());
    EXPECT_EQ(empty.FindModel(L"a", L"MH"), nullptr);

    // The keywords "a" and "A" are the same to the lookup, which makes it visible which of them it
    // returns.
    const SourceModelDescriptor two[] = {{L"a", L"MH", 0, 0, L"", L"", L"", params},
                                         {L"A", L"MH", 1, 1, L"second", L"", L"", params},
                                         SourceModelDescriptor()};
    const SourceModelCatalog group(two);
    EXPECT_EQ(group.GetModelCount(), 2);
    const SourceModelCatalog end;
    // The default-constructed catalogue closes the list of groups. The empty one in the middle has
    // a count of 0 and does not close it, so the result has 2 + 0 + 2 = 4 models.
    const SourceModelCatalog* const groups[] = {&group, &empty, &group, &end};
    const SourceModelCatalog cat(groups);
    EXPECT_EQ(cat.GetModelCount(), 4);
    // Joining groups copies the descriptors into an array of the catalogue's own, while a
    // catalogue over a given array, like the one above, just points to it.
    EXPECT_TRUE(cat.GetOwnsModels());
    EXPECT_EQ(cat.FindModel(L"A", L"MH"), &cat.GetModels()[0]);  // the first match wins
    // Index 3 is the second model of the second copy of the group, which shows that the order
    // within and between groups is kept.
    EXPECT_EQ(cat.GetModels()[3].GetDescription(), L"second");
    EXPECT_EQ(cat.GetModels()[0].GetParams(), params);  // copies share the records

    const SourceModelDescriptor blank;
    // A descriptor without a record array has the count -1, distinct from 0 for an array with no
    // records. A loop up to the count is skipped in both cases.
    EXPECT_EQ(blank.GetParamCount(), -1);
    EXPECT_EQ(blank.FindParam(L""), nullptr);
}

// Current models of class "MH" repeat their voltage twins record by record, with the
// renames and exceptions below.
TEST(SourceModelCatalog, CurrentModelsAreTwinsOfVoltageModels)
{
    // Each pair names the current model first and the voltage model second.
    const std::pair<const wchar_t*, const wchar_t*> twins[] = {
        {L"biasi", L"biasv"},     {L"idc", L"vdc"},         {L"isdc", L"vsdc"},       {L"ISIN", L"VSIN"},
        {L"ISSIN", L"VSSIN"},     {L"isq", L"vsq"},         {L"itri", L"vtri"},       {L"isaw", L"vsaw"},
        {L"iexp", L"vexp"},       {L"isffm", L"vsffm"},     {L"ipulse", L"vpulse"},   {L"ipwl", L"vpwl"},
        {L"ispulse", L"vspulse"}, {L"ispwl", L"vspwl"},     {L"BNC_ISIN", L"BNC_VSIN"},
        {L"BNC_ISINMT", L"BNC_VSINMT"}, {L"IPRBS", L"VPRBS"},
    };
    // Applies to whole parameter names. Names that are not listed, such as "tone", are expected
    // unchanged.
    const std::map<std::wstring, std::wstring> renames = {{L"v", L"i"},   {L"vdc", L"idc"}, {L"v1", L"i1"},
                                                          {L"v2", L"i2"}, {L"va", L"ia"},   {L"vo", L"io"},
                                                          {L"cv", L"ci"}};
    for (const auto& [cur, vol] : twins) {
        SCOPED_TRACE(cur);
        const SourceModelDescriptor* c = Model(cur);
        const SourceModelDescriptor* v = Model(vol);
        ASSERT_TRUE(c && v);
        EXPECT_EQ(c->GetHasCurrentParam(), v->GetHasVoltageParam());
        EXPECT_FALSE(c->GetHasVoltageParam());
        // The current model has an index of its own, because a skipped voltage record must not
        // move it on.
        int ci = 0;
        for (int vi = 0; vi < v->GetParamCount(); ++vi) {
            // A copy, which the steps below turn into the expected current record. The general
            // renames come first and the exceptions for single models after them, so that an
            // exception overrides the general rule.
            SourceParamEntry want = v->GetParams()[vi];
            const std::wstring vname = want.Name;
            if (std::wstring(cur) == L"ISIN" && vname == L"mod")
                continue;  // the sinusoidal current source has no modulation
            SCOPED_TRACE(vname);
            // Fatal, because the next line would otherwise read beyond the records of a shorter
            // current model.
            ASSERT_LT(ci, c->GetParamCount());
            const SourceParamEntry& got = c->GetParams()[ci++];

            std::wstring name = renames.count(vname) ? renames.at(vname) : vname;
            // The rename table has already made this "i"; this model spells it with a capital
            // letter.
            if (std::wstring(cur) == L"IPRBS" && vname == L"v")
                name = L"I";
            AString desc(want.Description);
            desc.Replace(AString(L"voltage"), AString(L"current"));
            desc.Replace(AString(L"Voltage"), AString(L"Current"));
            std::wstring range = want.RangeText;
            // The voltage tables write some ranges with an empty middle part. It sets no bound, so
            // both spellings allow the same numbers, but the texts are compared here and have to
            // be brought into line.
            if (range == L"(-INF,,INF)")
                range = L"(-INF,INF)";
            int unit = want.UnitKind == 9 ? 10 : want.UnitKind;
            std::wstring def = want.DefaultText;
            // The bias source swaps its resistance for a conductance, so name, unit kind and
            // description are all replaced, the description after the general replacement of
            // words.
            if (std::wstring(cur) == L"biasi" && vname == L"r") {
                name = L"g";
                unit = 2;
                desc = L"Internal conductance of the source";
            }
            if (std::wstring(cur) == L"ISSIN" && vname == L"tone")
                desc = L"Frequency  for HB analysis";
            if (std::wstring(cur) == L"IPRBS" && vname == L"tfall")
                def = L"1.0e-12";

            EXPECT_EQ(std::wstring(got.Name), name);
            EXPECT_EQ(got.Kind, want.Kind);
            EXPECT_EQ(got.UnitKind, unit);
            EXPECT_EQ(got.IsRequired, want.IsRequired);
            EXPECT_EQ(std::wstring(got.DefaultText), def);
            EXPECT_EQ(got.AuxFlag, want.AuxFlag);
            EXPECT_EQ(std::wstring(got.RangeText), range);
            EXPECT_EQ(std::wstring(got.Description), std::wstring(desc));
        }
        // Catches records at the end of the current model that have no voltage twin.
        EXPECT_EQ(ci, c->GetParamCount());
    }
    EXPECT_EQ(Model(L"ISIN")->GetParamCount(), 8);
}

// In the classes "MODULATE" and "TUNER" a parameter name has one kind, unit kind,
// required mark and aux flag in every model; every record's default lies in its range.
TEST(SourceModelCatalog, RecordsAgreeWithinClassesAndDefaultsAreAllowed)
{
    // Within class "MODULATE" just these names are marked as required. The comparison is exact,
    // including case.
    const std::set<std::wstring> requiredModulation = {L"amp", L"fmod", L"file", L"sr", L"tau1", L"tau2"};
    // Holds the first record seen for each class and name; later records of the same name are
    // compared with it.
    std::map<std::wstring, const SourceParamEntry*> first;
    for (int i = 0; i < TheSourceModelCatalog.GetModelCount(); ++i) {
        const SourceModelDescriptor& m = TheSourceModelCatalog.GetModels()[i];
        const std::wstring cls = m.GetClass();
        for (int p = 0; p < m.GetParamCount(); ++p) {
            const SourceParamEntry& e = m.GetParams()[p];
            SCOPED_TRACE(std::wstring(m.GetKeyword() + L"." + e.Name));
            // Fatal, because std::wstring objects are built from these pointers below.
            ASSERT_TRUE(e.DefaultText && e.RangeText && e.Description);
            EXPECT_FALSE(std::wstring(e.Description).empty());
            // For these kinds the default itself is a number or a listed word. Name and list kinds
            // may have an empty default, and harmonic numbers have a test of their own.
            if (e.Kind == SourceParamKind::Real || e.Kind == SourceParamKind::Integer ||
                e.Kind == SourceParamKind::Choice) {
                const SourceParamValue value(&e);
                EXPECT_TRUE(value.IsAllowed(e.DefaultText));
                EXPECT_TRUE(value.Equals(e.DefaultText));
            }
            if (cls == L"MODULATE") {
                EXPECT_EQ(e.AuxFlag, 1);
                EXPECT_EQ(e.IsRequired, requiredModulation.count(e.Name) ? 1 : 0);
            }
            if (cls == L"TUNER") {
                EXPECT_EQ(e.AuxFlag, 0);
                EXPECT_EQ(e.IsRequired, 0);
            }
            // In the other classes one name may stand for different kinds or units, as "v" does
            // not have to mean the same in every model, so they are not compared.
            if (cls != L"MODULATE" && cls != L"TUNER")
                continue;
            // emplace leaves an existing entry alone and returns it, so added is false from the
            // second record of a name on and it->second is the first one.
            const auto [it, added] = first.emplace(cls + L"/" + e.Name, &e);
            if (!added) {
                EXPECT_EQ(e.Kind, it->second->Kind);
                EXPECT_EQ(e.UnitKind, it->second->UnitKind);
                EXPECT_EQ(e.IsRequired, it->second->IsRequired);
                EXPECT_EQ(e.AuxFlag, it->second->AuxFlag);
            }
        }
    }
    const SourceParamEntry* tone = Param(L"vsq", L"Tone");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->Kind, SourceParamKind::Integer);
    const SourceParamEntry* nc = Param(L"BNC_VSINMT", L"ncarriers");
    ASSERT_NE(nc, nullptr);
    EXPECT_EQ(nc->Kind, SourceParamKind::Integer);
    // The default of an integer parameter may be written with a decimal point. Code that reads
    // these texts has to accept "0." as the integer 0.
    EXPECT_EQ(std::wstring(nc->DefaultText), L"0.");
}

TEST(SourceModelCatalog, SIUnitOfUnitKinds)
{
    // Kinds without a unit give kNoUnit, and so does a number outside the enumeration such as 99,
    // so the function needs no checked input.
    const std::pair<Units::UnitType, int> cases[] = {
        {Units::kFrequency, Units::kHz},  {Units::kResistance, Units::kOhm}, {Units::kConductance, Units::kSiemens},
        {Units::kLength, Units::kMeter},  {Units::kTime, Units::kSecond},    {Units::kAngle, Units::kRadian},
        {Units::kPower, Units::kWatt},    {Units::kVoltage, Units::kVolt},   {Units::kCurrent, Units::kAmpere},
        {Units::kUnitless, Units::kNoUnit}, {Units::kAnyUnit, Units::kNoUnit},
        {static_cast<Units::UnitType>(99), Units::kNoUnit},
    };
    for (const auto& [kind, unit] : cases)
        EXPECT_EQ(GetSIUnitForUnitKind(kind), unit) << kind;
}

TEST(SourceParamValue, RangesAllowNumbers)
{
    struct Case {
        const wchar_t* range;
        const wchar_t* text;
        bool allowed;
    };
    // A square bracket includes its bound and a round one excludes it: "[0,360)" refuses 360 and
    // takes 359.9. INF on either side means no limit, whichever bracket stands next to it.
    const Case cases[] = {
        {L"[0,INF)", L"0", true},        {L"[0,INF)", L"1e300", true},   {L"[0,INF)", L"-1", false},
        {L"(0,1)", L"0", false},         {L"(0,1)", L"1", false},        {L"(0,1)", L"0.5", true},
        {L"[1,3]", L"1", true},          {L"[1,3]", L"3", true},         {L"[1,3]", L"4", false},
        {L"[0,360)", L"360", false},     {L"[0,360)", L"359.9", true},
        {L"(-INF,,INF)", L"-1e300", true}, {L"(-INF,,INF)", L"0", true}, {L"(-INF,,INF)", L"1e300", true},
        {L"[-INF,INF)", L"-1e300", true}, {L"[-INF,INF)", L"7", true},
        {L"", L"0", true},               {L"", L"-5", true},             {L"", L"1e300", true},
        {L"  [0,1] ", L"1", true},  // trimmed before parsing
        {L"[0,1]", L" 0.5 ", true},
        // Whatever the range, a text that is no number is no value of it.
        {L"[0,INF)", L"abc", false},     {L"", L"", false},              {L"(-INF,INF)", L"1+", false},
        // A range whose later parts are empty has no upper bound.
        {L"(0,", L"0", false},           {L"(0,", L"1e300", true},       {L"[0,,", L"0", true},
        // Parts after the upper one are ignored; a one-part text has no bounds.
        {L"[0,1],[5,6]", L"2", false},   {L"[0,1],[5,6]", L"1", true},   {L"[5]", L"-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(L"range '") + c.range + L"' text '" + c.text + L"'");
        // The value object gets the record by address, so the record is a named local that lives
        // as long as the value.
        const SourceParamEntry e = Entry(SourceParamKind::Real, L"0.", c.range);
        const SourceParamValue v(&e);
        EXPECT_EQ(v.IsAllowed(c.text), c.allowed);
    }
}

// A harmonic number is shown as the harmonic it names ("f1" for 1): every harmonic record of
// the catalogue allows its default as shown, and the shown form reads as its number.
TEST(SourceParamValue, HarmonicNumbersAllowTheirShownForm)
{
    int harmonics = 0;
    for (int i = 0; i < TheSourceModelCatalog.GetModelCount(); ++i) {
        const SourceModelDescriptor& m = TheSourceModelCatalog.GetModels()[i];
        for (int p = 0; p < m.GetParamCount(); ++p) {
            const SourceParamEntry& e = m.GetParams()[p];
            if (e.Kind != SourceParamKind::HarmonicNumber) continue;
            ++harmonics;
            SCOPED_TRACE(std::wstring(m.GetKeyword() + L"." + e.Name));
            const SourceParamValue value(&e);
            // Builds the shown form from the stored default, for example "f1" from "1"; both forms
            // must be accepted.
            EXPECT_TRUE(value.IsAllowed(AString(L"f") + e.DefaultText));
            EXPECT_TRUE(value.IsAllowed(e.DefaultText));
        }
    }
    // Without this the loop above would also pass if the catalogue had no harmonic parameter left.
    EXPECT_GT(harmonics, 0);
    const SourceParamEntry bounded = Entry(SourceParamKind::HarmonicNumber, L"1", L"[1,3]");
    const SourceParamValue v(&bounded);
    // The range applies to the number after the letter: "F3" is 3 and inside [1,3], "f4" is 4 and
    // outside. Case and outer blanks do not matter, but the letter alone, another letter or a
    // trailing character is refused.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"f1", true}, {L" F3 ", true}, {L"f4", false}, {L"2", true}, {L"f", false}, {L"f1x", false}, {L"g1", false},
    };
    for (const auto& [text, allowed] : cases) EXPECT_EQ(v.IsAllowed(text), allowed) << AString(text).UTF8();
}

TEST(SourceParamValue, BoundsCarryTheParameterUnit)
{
    // A bound without a unit is read in the SI unit of the parameter, one with a unit is scaled:
    // "1e6" is 1e6 Hz and "1GHz" is 1e9 Hz. Texts are scaled the same way, so "2MHz" is 2e6 and
    // inside, "1kHz" is 1e3 and below.
    const SourceParamEntry f = Entry(SourceParamKind::Real, L"1e9", L"[1e6,1GHz]", Units::kFrequency);
    const SourceParamValue v(&f);
    EXPECT_EQ(v.GetUnits(), Units::kHz);
    EXPECT_DOUBLE_EQ(v.GetLower().GetValue(), 1e6);
    EXPECT_DOUBLE_EQ(v.GetUpper().GetValue(), 1e9);
    EXPECT_TRUE(v.IsLowerClosed());
    EXPECT_TRUE(v.IsUpperClosed());
    EXPECT_TRUE(v.IsAllowed(L"2MHz"));
    EXPECT_TRUE(v.IsAllowed(L"1GHz"));
    EXPECT_FALSE(v.IsAllowed(L"1.1GHz"));
    EXPECT_FALSE(v.IsAllowed(L"1kHz"));
    EXPECT_TRUE(v.Equals(L"1GHz"));
    EXPECT_TRUE(v.Equals(L"1000MHz"));

    const SourceParamValue open(Param(L"VSIN", L"vdc"));
    // INF is held as the largest finite double and not as a floating-point infinity, so code that
    // looks for a missing bound has to compare with DBL_MAX.
    EXPECT_DOUBLE_EQ(open.GetLower().GetValue(), -DBL_MAX);
    EXPECT_DOUBLE_EQ(open.GetUpper().GetValue(), DBL_MAX);
    EXPECT_FALSE(open.IsLowerClosed());
    EXPECT_FALSE(open.IsUpperClosed());
    EXPECT_EQ(open.GetUnits(), Units::kVolt);
    EXPECT_EQ(open.GetDefaultText(), L"0.");
}

// Every ordered comparison with NaN is false, so a check that just refuses numbers below the lower
// or above the upper bound would let it pass. It needs a test of its own, also for ranges without
// bounds.
TEST(SourceParamValue, NotANumberIsNeverAllowed)
{
    for (const wchar_t* range : {L"", L"(-INF,INF)", L"[-INF,INF)", L"(-INF,,INF)", L"[0,INF)"}) {
        const SourceParamEntry e = Entry(SourceParamKind::Real, L"0.", range);
        const SourceParamValue v(&e);
        for (const wchar_t* text : {L"nan", L"NaN", L"-nan", L"0/0"}) {
            EXPECT_FALSE(v.IsAllowed(text)) << range << " " << text;
            EXPECT_FALSE(v.Equals(text)) << range << " " << text;
        }
    }
}

TEST(SourceParamValue, ChoiceListsAndNameKinds)
{
    const SourceParamValue type(Param(L"EXP", L"type", L"MODULATE"));
    // The choices are kept as one text with blanks between the words, in the order of the table.
    EXPECT_EQ(type.GetChoices(), L"AM DSB LSSB USSB");
    struct Case {
        const wchar_t* text;
        bool allowed;
        bool equal;
    };
    // IsAllowed ignores case and outer blanks, while Equals ignores just the case: " dsb " is
    // allowed but does not equal the default "DSB". "AM DSB" occurs in the list as a piece of text
    // and is still refused, because a single word has to match.
    const Case cases[] = {
        {L"dsb", true, true},   {L" dsb ", true, false}, {L"DSB", true, true},  {L"usSB", true, false},
        {L"SSB", false, false}, {L"", false, false},     {L" ", false, false},  {L"AM DSB", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(type.IsAllowed(c.text), c.allowed) << c.text;
        EXPECT_EQ(type.Equals(c.text), c.equal) << c.text;
    }
    // Blanks in a row do not make an empty word that the empty text would match.
    const SourceParamEntry spaced = Entry(SourceParamKind::Choice, L"A", L"A  B");
    EXPECT_FALSE(SourceParamValue(&spaced).IsAllowed(L""));
    EXPECT_TRUE(SourceParamValue(&spaced).IsAllowed(L"b"));

    for (SourceParamKind kind : {SourceParamKind::NoiseDataName, SourceParamKind::ModulationName,
                                 SourceParamKind::FileName}) {
        // The range [0,1] is there to be ignored: "-7" would fail it if names were read as
        // numbers.
        const SourceParamEntry e = Entry(kind, L"", L"[0,1]");
        const SourceParamValue v(&e);
        for (const wchar_t* text : {L"", L"x", L"-7", L"C:\\data\\a b.txt"})
            EXPECT_TRUE(v.IsAllowed(text)) << static_cast<int>(kind) << " " << text;
        EXPECT_TRUE(v.Equals(L""));
        // Names equal their default as texts, so with an empty default just the empty text counts
        // as unchanged here.
        EXPECT_FALSE(v.Equals(L"x"));
    }
    // Tuner names and point lists are checked against their range with whatever number
    // the value parser makes of them; harmonic numbers must read as numbers.
    const SourceParamValue tuner(Param(L"PTUNER", L"tuner"));
    // The name is no number, yet it is accepted, where a Real parameter would refuse such a text.
    EXPECT_TRUE(tuner.IsAllowed(L"tuner1"));
    EXPECT_TRUE(tuner.Equals(L""));
    EXPECT_FALSE(tuner.Equals(L"tuner1"));
    const SourceParamValue list(Param(L"vpwl", L"List"));
    EXPECT_TRUE(list.IsAllowed(L"0 0 1n 1"));
    // The same sort of list passes for "vpwl" above, so the refusal here comes from the open lower
    // bound at 0.
    const SourceParamEntry positiveList = Entry(SourceParamKind::IQPointList, L"", L"(0,INF)");
    EXPECT_FALSE(SourceParamValue(&positiveList).IsAllowed(L"0 1 1"));
    const SourceParamValue hnum(Param(L"VSIN", L"hnum"));
    EXPECT_TRUE(hnum.IsAllowed(L"3"));
    EXPECT_FALSE(hnum.IsAllowed(L"third"));
    // An empty harmonic text counts as the default, unlike an empty text for a Real parameter,
    // which equals no default.
    EXPECT_TRUE(hnum.Equals(L""));
}

TEST(SourceParamValue, EqualsTheDefaultWithinARelativeTolerance)
{
    const SourceParamEntry giga = Entry(SourceParamKind::Real, L"1e9", L"[0,INF)");
    const SourceParamValue g(&giga);
    EXPECT_TRUE(g.Equals(L"1e9"));
    // The limit itself still counts as equal: the difference is exactly 1000, and one more on the
    // next line is too much. The tolerance is the same below the default, as the two lines after
    // that show.
    EXPECT_TRUE(g.Equals(L"1000001000"));   // 1000 = 1e-6 x 1e9
    EXPECT_FALSE(g.Equals(L"1000001001"));
    EXPECT_TRUE(g.Equals(L"999999000"));
    EXPECT_FALSE(g.Equals(L"999998999"));
    EXPECT_FALSE(g.Equals(L"abc"));  // no value at all is not the default
    EXPECT_FALSE(g.Equals(L""));

    // The tolerance is a share of the default, so it shrinks to nothing at 0 and even 1e-300
    // differs. Minus zero compares equal to zero.
    const SourceParamEntry zero = Entry(SourceParamKind::Integer, L"0.", L"[0,INF)");
    const SourceParamValue z(&zero);
    EXPECT_TRUE(z.Equals(L"0"));
    EXPECT_TRUE(z.Equals(L"-0"));
    EXPECT_FALSE(z.Equals(L"1e-300"));

    // A negative default (the table has none) keeps its tolerance.
    const SourceParamEntry neg = Entry(SourceParamKind::Real, L"-2", L"");
    EXPECT_TRUE(SourceParamValue(&neg).Equals(L"-2"));
    // The allowed difference is 2 x 1e-6 = 2e-6 and the actual one is 1e-6. The tolerance has to
    // come from the magnitude of the default: a negative limit would refuse even the default
    // itself.
    EXPECT_TRUE(SourceParamValue(&neg).Equals(L"-2.000001"));

    // A default in a unit compares in SI units.
    const SourceParamValue tau(Param(L"EXP", L"tau1", L"MODULATE"));
    // Both sides are turned into seconds first, so "1ns" is compared as 1e-9 and "1us" is a
    // thousand times too large.
    EXPECT_TRUE(tau.Equals(L"1ns"));
    EXPECT_FALSE(tau.Equals(L"1us"));
}

TEST(SourceParamValue, ReparsingARangeReplacesTheChoices)
{
    // A range text without brackets is taken as a list of words even for a Real parameter, so the
    // text decides here and not the kind.
    const SourceParamEntry e = Entry(SourceParamKind::Real, L"0.", L"AM DSB");
    SourceParamValue v(&e);
    EXPECT_TRUE(v.IsAllowed(L"am"));
    v.ParseRange(L"[0,1]");
    EXPECT_TRUE(v.GetChoices().empty());
    // With the word list gone, "am" is checked as a number again, and it is not one.
    EXPECT_FALSE(v.IsAllowed(L"am"));
    EXPECT_TRUE(v.IsAllowed(L"1"));
    // Taking the record away also drops the bounds: -1e300 would fail the range [0,1] set above.
    v.SetEntry(nullptr);
    EXPECT_TRUE(v.IsAllowed(L"-1e300"));
}
