// The schematic editor's bias labels: ids handed out once, lists emptied by prepare, one
// label per text (terminal texts: per non-empty text), and the labels kept by id.
#include <gtest/gtest.h>

#include "platform/host/schematic/Schematic.h"

namespace {

TEST(SchematicLabels, PlaceKeepAndRefresh)
{
    // The editor belongs to the circuit and its labels point at the circuit's components, so the
    // circuit has to outlive each use below.
    CCircuit circuit(L"top");
    CComponent* r1 = circuit.AddComponent(L"R1");
    r1->AddPin(L"1", L"a");
    r1->AddPin(L"2", L"b");
    CSchematicLabelEditor* editor = circuit.GetLabelEditor();
    ASSERT_NE(editor, nullptr);

    // The list starts with a stale entry, so the empty check below proves that PrepareLabels
    // clears it.
    std::vector<int> voltages{99};
    editor->PrepareLabels(voltages, 128);
    EXPECT_TRUE(voltages.empty());
    EXPECT_EQ(editor->GetPreparedColor(), 128u);
    EXPECT_TRUE(editor->PlaceNodeVoltageLabels(nullptr, voltages, {{L"a", L"1V"}, {L"b", L"2V"}}, L"Arial",
                                               L"Regular", 8.0, 128, 0.0));
    ASSERT_EQ(voltages.size(), 2u);
    const CSchematicLabel* a = editor->FindLabel(voltages[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->net, L"a");
    EXPECT_EQ(a->text, L"1V");
    EXPECT_EQ(a->kind, CSchematicLabel::kNodeVoltage);

    std::vector<int> currents;
    // Neither terminal has a text, so no label is placed, the answer is false and the list stays
    // empty.
    EXPECT_FALSE(editor->PlaceTerminalCurrentLabels(nullptr, currents, {{r1, {L"", L""}}}, L"Arial", L"Bold", 9.0,
                                                    7, 0.0));
    // Only the second text is set: one label is added, and its terminal is 1, the zero-based
    // position of that text.
    EXPECT_TRUE(editor->PlaceTerminalCurrentLabels(nullptr, currents, {{r1, {L"", L"3mA"}}}, L"Arial", L"Bold",
                                                   9.0, 7, 0.0));
    // No prepare comes between these calls, so this id is appended: one terminal label and one
    // branch label make two entries.
    EXPECT_TRUE(editor->PlaceBranchCurrentLabels(nullptr, currents, {{r1, L"4mA"}}, L"Arial", L"Bold", 9.0, 7, 0.0));
    ASSERT_EQ(currents.size(), 2u);
    EXPECT_EQ(editor->FindLabel(currents[0])->terminal, 1);
    EXPECT_EQ(editor->FindLabel(currents[0])->component, r1);
    EXPECT_EQ(editor->FindLabel(currents[1])->kind, CSchematicLabel::kBranchCurrent);
    EXPECT_EQ(editor->FindLabel(currents[1])->fontStyle, L"Bold");

    // Ids are never handed out twice; a new list leaves the old labels findable.
    editor->PrepareLabels(voltages, 5);
    editor->PlaceNodeVoltageLabels(nullptr, voltages, {{L"a", L"9V"}}, L"Arial", L"Regular", 8.0, 5, 0.0);
    // The list was emptied and holds one new id, which has to be above the last one handed out.
    EXPECT_GT(voltages[0], currents[1]);
    EXPECT_EQ(editor->FindLabel(a->id)->text, L"1V");
    // Two voltage labels, one terminal, one branch and the new voltage label make five, as
    // preparing removes none.
    EXPECT_EQ(editor->GetLabelCount(), 5u);
    EXPECT_EQ(editor->FindLabel(12345), nullptr);
    EXPECT_EQ(editor->Refresh(), 1);
    EXPECT_EQ(editor->GetRefreshCount(), 1);
    EXPECT_EQ(editor->GetPrepareCount(), 2);
}

}  // namespace
