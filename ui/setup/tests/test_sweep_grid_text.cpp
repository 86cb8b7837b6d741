// Point counts and dB normalising of the sweeps grid's texts, with values parsed as the
// grid parses them (units and the design's variables allowed).
#include <gtest/gtest.h>

#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/host/values/Variable.h"
#include "ui/setup/SweepGridText.h"
#include "ui/setup/ValueValidation.h"

namespace {

// A design with one variable "w" = 2.
class GridDesign : public IValueDesign {
public:
    GridDesign() { design.AddVariable(L"w", 2.0); }
    IVariableServer* GetProjectVariableServer() override { return &project; }
    IVariableServer* GetEditorVariableServer() override { return &design; }
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return &design; }
    VariableServer* GetProjectVariables() override { return &project; }
    bool GetParseErrorText(AString&) override { return false; }
    VariableServer design, project;
};

class SweepGridTextTest : public ::testing::Test {
protected:
    int Count(const wchar_t* text)
    {
        validation.m_bShowMessages = false;
        FloatValue value;
        return CountSweepTextPoints(AString(text), [&](const AString& token, double& x) {
            if (!validation.ParseFloatValue(token, value)) return false;
            x = value.GetValue();
            return true;
        });
    }
    GridDesign design;
    CValueValidation validation{&design};
};

TEST_F(SweepGridTextTest, CountsPointsOfSegmentsAndValues)
{
    const struct {
        const wchar_t* text;
        int points;
    } cases[] = {
        {L"LIN 1 2 0.1", 11},
        {L"lin 1GHz 2GHz 0.1GHz", 11},
        {L"LIN 5 5 0", 1},
        {L"LIN 1 2 0", -1},
        {L"LIN 1 2 -0.1", -1},
        {L"LIN 2 1 -0.5", 3},
        {L"DEC 1 1000 5", 5},
        {L"OCT 1 2 7", 7},
        {L"ESTP 1 2 4", 4},
        {L"LINC 1 2 11", 11},
        {L"LINC 1 2 2.5", -1},
        {L"LINC 1 2 x", -1},
        {L"LINC 1 2 -3", -1},
        {L"1 2 3", 3},
        {L"1,2,3", 3},
        {L"1, 2\t3", 3},
        {L"1GHz LIN 1 2 0.5 5", 5},
        {L"LIN w 4 1", 3},
        {L"(w*2) 3", 2},
        {L"", 0},
        {L"LIN 1 2", -1},
        {L"LIN -10dB 10dB 1dB", -1},
        {L"LIN -10 10 1", 21},
        {L"1 nosuch", -1},
        {L"LINC 0 1 99999999999999999999", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(Count(c.text), c.points) << AString(c.text).UTF8();
}

// The simulator's sweep takes a quotient that misses a whole number only by rounding as that
// number; the grid counts the same points, so the sync check and the point limit agree with
// what is swept.
TEST_F(SweepGridTextTest, LinearCountToleratesRounding)
{
    EXPECT_EQ(Count(L"LIN 0 0.3 0.1"), 4);
    EXPECT_EQ(Count(L"LIN 0 1 0.1"), 11);
    EXPECT_EQ(Count(L"LIN 0 0.35 0.1"), 4);
    EXPECT_EQ(Count(L"LIN 0 0.39 0.1"), 4);
}

// A positive step with the stop below the start never reaches the stop: the simulator's
// sweep and the sweep editor refuse it, and so does the grid.
TEST_F(SweepGridTextTest, StepAwayFromStopIsInvalid)
{
    EXPECT_EQ(Count(L"LIN 2 1 0.5"), -1);
    EXPECT_EQ(Count(L"LIN 1 2 -0.5"), -1);
    EXPECT_EQ(Count(L"LIN 2 1 -0.5 7"), 4);
}

TEST(SweepGridNormalize, TakesDbOffValues)
{
    const struct {
        const wchar_t* text;
        int removed;
        const wchar_t* result;
    } cases[] = {
        {L"LIN -10dB 10dB 1dB", 3, L"LIN -10 10 1"},
        {L"lin -10DB,  10db\t1dB", 3, L"lin -10 10 1"},
        {L"LIN -10dB 10dB", -1, L"LIN -10dB 10dB"},
        {L"1 2  3", 0, L"1 2  3"},
        {L"3dBm 5dB", 1, L"3dBm 5"},
        {L"xdB 5dB", 1, L"xdB 5"},
        {L"1dBdB", 0, L"1dBdB"},
        {L"(a+1)dB 2dB", 1, L"(a+1)dB 2"},
        {L"  4dB  ", 1, L"4"},
        {L"", 0, L""},
        // A bare "dB" goes; a value in parentheses left open keeps its blanks.
        {L"1 dB 2", 1, L"1 2"},
        {L"dB (2dB ", 1, L"(2dB "},
        {L"3dB (a b", 1, L"3 (a b"},
    };
    for (const auto& c : cases) {
        AString text(c.text);
        EXPECT_EQ(NormalizeSweepGridText(text), c.removed) << AString(c.text).UTF8();
        EXPECT_EQ(text, AString(c.result)) << AString(c.text).UTF8();
        AString again = text;
        EXPECT_LE(NormalizeSweepGridText(again), 0);
        EXPECT_EQ(again, text);
    }
}

} // namespace
