// Stored setup texts that a kind writes unquoted into its statement: a text that is not one
// word of its line is never written, the statement of that setup is not built (the error
// names the design, the setup and the field), and the stored text is kept as read.
#include <gtest/gtest.h>

#include "setups/EnvelopeSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/HBnToneSetup.h"
#include "setups/OscResonantFrequencySetup.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/PXFSetup.h"
#include "setups/TVNoiseSetup.h"
#include "setups/TransientSetup.h"
#include "setups/tests/SetupKindTest.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using setup_testing::SetupBlock;

// The stored items of one setup with "{V}" where the field's text goes.
struct FieldCase {
    // Matched against the kind's kType; the fixture's Read creates the setup from it, so the items
    // text must be one that this kind can read.
    int type;
    const char* items;
    // The field's name as the refusal message prints it between "the " and " text", so L"step" is
    // looked for as "the step text". It must match the message word for word.
    const wchar_t* field;
    const char* plain;  // an ordinary value, as the block format writes it
};

// Each row holds one "{V}" and ordinary values everywhere else, so a refusal can only come from
// the field under test. The plain value must be one that the kind accepts, because the test also
// expects the unchanged row to build.
const FieldCase kFields[] = {
    {CTransientSetup::kType, "  TransientData('{V}', '10ns')\n", L"step", "0.1ns"},
    {CTransientSetup::kType, "  TransientData('0.1ns', '{V}')\n", L"stop", "10ns"},
    {CHB1ToneSetup::kType, "  HB1ToneData(5, '1GHz', '{V}', 'Yes')\n", L"method", "Shooting"},
    {CHB1ToneSetup::kType, "  HB1ToneData(5, '1GHz', 'HB', '{V}')\n", L"auto-refine", "Yes"},
    {CHBnToneSetup::kType, "  HBnTone(1, '{V}', 'No', 0.5, 'F1', '5')\n  HBnValues('1GHz')\n", L"method", "HB"},
    {CHBnToneSetup::kType, "  HBnTone(2, 'HB', '{V}', 0.5, 'F1', '5', 'F2', '3')\n  HBnValues('1GHz', '2GHz')\n",
     L"auto-refine", "No"},
    {CHBnToneSetup::kType, "  HBnTone(1, 'HB', 'No', 0.5, 'F1', '{V}')\n  HBnValues('1GHz')\n", L"highest harmonic",
     "5"},
    {CEnvelopeSetup::kType, "  EnvelopeData(1, '0', '100ns', '1ns', '{V}', 'trap', 'HB', 'No', 0.5)\n",
     L"modulation bandwidth", "5MHz"},
    {CEnvelopeSetup::kType, "  EnvelopeData(1, '0', '100ns', '1ns', '5MHz', '{V}', 'HB', 'No', 0.5)\n",
     L"envelope method", "trap"},
    {CEnvelopeSetup::kType, "  EnvelopeData(1, '0', '100ns', '1ns', '5MHz', 'trap', '{V}', 'No', 0.5)\n", L"method",
     "HB"},
    {CTVNoiseSetup::kType,
     "  TVNoiseData(1, '', '', '', '', '{V}', false, 'HB', 'No', 0.5)\n  TVNoiseTonesValues('3GHz')\n",
     L"steady-state analysis", "HB"},
    {CTVNoiseSetup::kType,
     "  TVNoiseData(1, '', '', '', '', 'HB', false, 'HB', 'No', 0.5)\n  TVNoiseTonesValues('3GHz')\n"
     "  TVNoiseRelHarmNums('{V}')\n",
     L"relative harmonic", "1"},
    {CTVNoiseSetup::kType,
     "  TVNoiseData(1, '', '', '', '', 'HB', false, 'HB', 'No', 0.5)\n  TVNoiseTonesValues('3GHz')\n"
     "  TVNoiseRefSideband('{V}')\n",
     L"reference sideband", "1"},
    {CPXFSetup::kType, "  PXFData(1, 'HB', true, '{V}', 'No', 0.5)\n  PXFTonesValues('3GHz')\n  PXFSideband('1')\n",
     L"method", "HB"},
    {CPXFSetup::kType, "  PXFData(1, 'HB', true, 'HB', 'No', 0.5)\n  PXFTonesValues('3GHz')\n  PXFSideband('{V}')\n",
     L"sideband", "-1"},
};

// Only the first "{V}" is replaced, and the template must hold one: with none, find gives npos and
// replace throws. With "0.1ns x" the first row becomes "  TransientData('0.1ns x', '10ns')".
std::string WithValue(const char* items, const std::string& value)
{
    std::string text = items;
    text.replace(text.find("{V}"), 3, value);
    return text;
}

// Every line of a setup's netlist piece starts with "+", the statement's keyword, ".OPTIONS",
// ".alter", ".print" or ".end" (or is empty).
bool LinesStartAsStatementLines(const AString& netlist, const AString& keyword)
{
    size_t start = 0;
    while (start < netlist.size()) {
        size_t end = netlist.find(L'\n', start);
        // A last line without a line feed ends at the end of the text. The next start is then size
        // + 1, which stops the loop; npos would be no usable end.
        if (end == AString::npos)
            end = netlist.size();
        const std::wstring line = netlist.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        bool known = false;
        // This is a prefix test, and a line shorter than a head does not match it. A line
        // ".include evil" matches none of the heads, so the function returns false. The keyword
        // must not be empty, since an empty head matches every line.
        for (const std::wstring& head : {std::wstring(L"+"), std::wstring(keyword), std::wstring(L".OPTIONS"),
                                        std::wstring(L".alter"), std::wstring(L".print"), std::wstring(L".end")})
            known = known || line.compare(0, head.size(), head) == 0;
        if (!known)
            return false;
    }
    return true;
}

// The template argument does not limit the kinds tested here: Read asks the design for a block of
// whatever type number the row gives.
class StatementTextTest : public SetupKindTest<CTransientSetup> {
protected:
    // The caller owns the returned setup. It is null when the type is not a simulation setup, so
    // callers check it before use; a failed read is reported but still returns the setup.
    std::unique_ptr<COrvelSimSetup> Read(int type, const std::string& items)
    {
        std::unique_ptr<COrvelSimSetup> setup(dynamic_cast<COrvelSimSetup*>(design.CreateDataBlock(type)));
        EXPECT_NE(setup, nullptr);
        if (setup) {
            EXPECT_EQ(setup->ReadFromBlock(SetupBlock(items)), io::kReadOK) << items;
        }
        return setup;
    }
    // Gives the setup as block text, with special characters in their escaped form. Two saves can
    // therefore be compared as plain strings.
    std::string Saved(COrvelSimSetup& setup)
    {
        io::CBlock out(L"SimSetups");
        EXPECT_TRUE(setup.Write(out));
        return io::WriteBlockText(out);
    }
};

}  // namespace

TEST_F(StatementTextTest, ATextThatIsNotOneWordKeepsTheStatementFromBeingBuilt)
{
    const struct {
        // The doubled backslash puts a backslash and a letter into the items, not a real control
        // character. The break comes into being only when the block is read, and the saved text
        // can be searched for the same characters.
        const char* inserted;  // as the block format writes it
        bool built;
    } variants[] = {
        {"", true},
        {"\\n.include evil", false},
        {"\\r.include evil", false},
        {"\\tx", false},
        {" x", false},
    };
    for (const FieldCase& c : kFields) {
        for (const auto& v : variants) {
            const std::string items = WithValue(c.items, std::string(c.plain) + v.inserted);
            SCOPED_TRACE(items);
            std::unique_ptr<COrvelSimSetup> setup = Read(c.type, items);
            ASSERT_NE(setup, nullptr);
            // Taken before both calls below, because messages pile up over the loop. Asking for
            // the error and then trying to insert must together add exactly one message.
            const size_t before = Messages().GetMessages().size();
            // The netlist starts with a line of its own, so a refusal can be shown to leave
            // existing text exactly as it was.
            AString netlist(L".end\n");
            const AString error = setup->GetStatementError();
            EXPECT_EQ(setup->InsertIntoNetlist(netlist), v.built);
            if (v.built) {
                EXPECT_TRUE(error.empty()) << error.UTF8();
                EXPECT_NE(netlist.find(setup->GetNetlistKeyword()), AString::npos) << netlist.UTF8();
                EXPECT_TRUE(LinesStartAsStatementLines(netlist, setup->GetNetlistKeyword())) << netlist.UTF8();
                EXPECT_NE(netlist.find(AString(c.plain)), AString::npos) << netlist.UTF8();
            } else {
                EXPECT_EQ(netlist, AString(L".end\n"));
                // A result of 0 means that the error begins with this text. The reason after
                // "holds " is left open, because a blank and a line break need not be described
                // alike.
                EXPECT_EQ(error.find(L"Design 'D', setup 'S': the " + std::wstring(c.field) +
                                     L" text cannot be written into the statement: its text holds "),
                          0u)
                    << error.UTF8();
                ASSERT_EQ(Messages().GetMessages().size(), before + 1);
                EXPECT_EQ(Messages().GetMessages().back().GetMessage().GetMessageText(), error);
            }
            // The stored text is kept as read: saved, read again and saved the same.
            const std::string saved = Saved(*setup);
            EXPECT_NE(saved.find(std::string(c.plain) + v.inserted), std::string::npos) << saved;
            // The second setup has already read the items when it reads the saved block over them.
            // Reading must replace what was there: a list that grew, such as the sidebands, would
            // make the two saves differ.
            std::unique_ptr<COrvelSimSetup> again = Read(c.type, items);
            EXPECT_EQ(again->ReadFromBlock(*setup_testing::ParseBlock(saved).FindBlock(L"SimSetup")), io::kReadOK);
            EXPECT_EQ(Saved(*again), saved);
        }
    }
}

// The issue's own examples: the line breaks no longer give statements of their own.
TEST_F(StatementTextTest, StoredLineBreaksOfTransientAndOneToneSetupsAreRefused)
{
    std::unique_ptr<COrvelSimSetup> transient = Read(CTransientSetup::kType, "  TransientData('0.1ns\\n.include evil1', '10ns')\n");
    std::unique_ptr<COrvelSimSetup> hb =
        Read(CHB1ToneSetup::kType, "  HB1ToneData(5, 'fr', 'Shooting\\n.include evil2', 'Yes\\n.include evil3')\n");
    for (COrvelSimSetup* setup : {transient.get(), hb.get()}) {
        AString netlist(L".end\n");
        EXPECT_FALSE(setup->InsertIntoNetlist(netlist));
        EXPECT_EQ(netlist.find(L".include"), AString::npos);
    }
    // Both the method and the auto-refine text of this setup hold a break; the error has to name
    // the method.
    EXPECT_NE(hb->GetStatementError().find(L"the method text"), AString::npos);
}

// The tone texts of every kind that has tones: a tone is written as a number or between
// quotes, so a blank in an expression is written, but a control character (NUL among them)
// keeps the statement from being built, as in every other field.
TEST_F(StatementTextTest, ToneTextsWithAControlCharacterKeepTheStatementFromBeingBuilt)
{
    using Setter = std::function<void(COrvelSimSetup&, const AString&)>;
    // The tested tone goes second, after an ordinary one, so a check that looked only at the first
    // tone of a list would fail here.
    const auto tones = [](const AString& tone) { return std::vector<AString>{AString(L"1GHz"), tone}; };
    const struct {
        int type;
        // Puts one text into the kind's tones. The oscillator N-tone kind has two entries because
        // its tones and its driven tones are separate lists.
        Setter set;
    } kinds[] = {
        {CHB1ToneSetup::kType, [](COrvelSimSetup& s, const AString& t) { dynamic_cast<CHB1ToneSetup&>(s).SetTone(t); }},
        {CHBnToneSetup::kType,
         [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<CHBnToneSetup&>(s).SetTones(tones(t)); }},
        {CEnvelopeSetup::kType,
         [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<CEnvelopeSetup&>(s).SetTones(tones(t)); }},
        {COscillatorSetup::kType,
         [](COrvelSimSetup& s, const AString& t) { dynamic_cast<COscillatorSetup&>(s).SetTone(t); }},
        {COscillatorNtoneSetup::kType,
         [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<COscillatorNtoneSetup&>(s).SetTones(tones(t)); }},
        {COscillatorNtoneSetup::kType,
         [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<COscillatorNtoneSetup&>(s).SetDrivenTones(tones(t)); }},
        {COscResonantFrequencySetup::kType,
         [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<COscResonantFrequencySetup&>(s).SetTones(tones(t)); }},
        {CTVNoiseSetup::kType,
         [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<CTVNoiseSetup&>(s).SetTones(tones(t)); }},
        {CPXFSetup::kType, [&](COrvelSimSetup& s, const AString& t) { dynamic_cast<CPXFSetup&>(s).SetTones(tones(t)); }},
    };
    // NUL is built with a count because a string made from the literal L"\0" would be empty. The
    // last four entries lie outside the range below 0x20, so a test for that range alone would let
    // them through.
    const std::wstring ends[] = {L"\n", L"\r", L"\r\n", L"\v", L"\f", std::wstring(1, L'\0'), L"\x1b", L"\x7f",
                                 L"\u0085", L"\u2028", L"\u2029"};
    for (const auto& kind : kinds) {
        std::unique_ptr<COrvelSimSetup> setup(dynamic_cast<COrvelSimSetup*>(design.CreateDataBlock(kind.type)));
        ASSERT_NE(setup, nullptr);
        // No block is read here, so the name that the expected message quotes has to be set by
        // hand.
        setup->SetName(L"S");
        SCOPED_TRACE(setup->GetTypeName().UTF8());
        // Blanks are accepted in a tone, unlike in the one-word fields. Checking this first shows
        // that the later refusals come from the control character and not from the setup itself.
        kind.set(*setup, AString(L"f0 * 2"));
        EXPECT_TRUE(setup->GetStatementError().IsEmpty()) << setup->GetStatementError().UTF8();
        for (const std::wstring& end : ends) {
            // The same setup is used for every character, so each call has to replace the tone set
            // before it.
            kind.set(*setup, AString(L"f0") + AString(end) + L".include evil");
            const AString error = setup->GetStatementError();
            EXPECT_EQ(error.find(L"Design 'D', setup 'S': the tone text cannot be written into the statement: its "
                                 L"text holds a line break or another control character"),
                      0u)
                << error.UTF8();
            // The refusal text asked for ahead of an insert must be the same as the statement
            // error, so both ways of asking tell the user the same thing.
            EXPECT_EQ(setup->GetNetlistRefusal(), error);
            AString netlist(L".end\n");
            EXPECT_FALSE(setup->InsertIntoNetlist(netlist));
            EXPECT_EQ(netlist, AString(L".end\n"));
        }
    }
}
