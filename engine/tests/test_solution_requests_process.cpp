// The engine's data requests end to end: a job of the stand-in engine process asks the run's
// solution interface for a linked component's key and data, and logs the replies; a message
// the host queued while serving is posted with the design's context.
#include "engine/tests/EngineRunProcessFixture.h"
#include "engine/tests/linked_nport_fixture.h"

#include "network/CoSimulationExportVisitor.h"

#include <sstream>

namespace {

using namespace run_test;
using namespace linked_testing;

class SolutionRequestProcessTest : public EngineRunProcessTest {
protected:
    void SetUp() override
    {
        EngineRunProcessTest::SetUp();
        Register();
        // The linked data queue a message for the desktop each time they are asked.
        linked.onAsk = [](const AString& key) {
            BrevixMessage note(BrevixMessage::kInfo, 0, 0, 0, 0);
            note.SetMessageText(L"linked data of " + key);
            if (MessageWindow* window = GetDesktopMessageHandler()) window->QueuePending(note);
            return true;
        };
        design->GetSchematic().AddComponent(L"NP1")->SetInterface(INportEngineData::kInterfaceId,
                                                                  static_cast<INportEngineData*>(&linked));
    }
    std::string EngineLog() const { return Read(NetlistPath() + L".log"); }
    CircuitDesign& AddedDesign(CircuitDesign* d)
    {
        project.AddDesign(d);
        return *d;
    }
    // The packed text form of the linked data.
    std::string Packed(bool binary)
    {
        CCoSimulationExportVisitor visitor(binary, false);
        EXPECT_TRUE(linked.data.object->Accept(&visitor));
        return visitor.m_PackedText.UTF8();
    }

    LinkedData linked;
    // A design of the project whose circuit may hold linked components.
    CircuitDesign& board = AddedDesign(new CircuitDesign(&project, L"Board", nullptr));
};

}  // namespace

TEST_F(SolutionRequestProcessTest, TheEnginesRequestsReachTheLinkedDataAndTheRepliesAreLogged)
{
    // A design of the project whose circuit holds a component linked to the same data.
    board.circuit.AddComponent(L"NP2")->SetInterface(INportEngineData::kInterfaceId,
                                                     static_cast<INportEngineData*>(&linked));
    ASSERT_EQ(Run("resolve \"Amp\" NP1 \"len=5\"\n"
                  "export \"P:Board\" NP2 Default 1 \"len=7\" \"1e9 2e9\"\n"
                  "resolve \"Amp\" NP9 \"\"\n"
                  "export \"P:Board\" NP2 Default nonsense \"\" \"1e9\"\n"
                  + std::string(kResult) + "done 0\n"),
              kRunStatusSucceeded);
    const std::string log = EngineLog();
    std::istringstream lines(log);
    std::vector<std::string> replies;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  status ", 0) == 0) replies.push_back(line);
    ASSERT_EQ(replies.size(), 4u) << log;
    EXPECT_EQ(replies[0], "  status 0 hr 0x00000000 length 9; key 'len='5mm''");
    const std::string packed = Packed(false);
    EXPECT_EQ(replies[1], "  status 0 hr 0x00000000 length " + std::to_string(AString::FromUTF8(packed).size()));
    EXPECT_EQ(replies[2], "  status 1 hr 0x80004005 length 0");
    EXPECT_EQ(replies[3], "  status 1 hr 0x80004005 length 0");
    EXPECT_EQ(linked.keys, (std::vector<AString>{AString(L"len='7mm'")}));

    // The message the linked data queued while serving was posted with the design's context.
    size_t found = 0;
    for (const DesktopMessage& m : desktop.GetMessageHandler()->GetMessages()) {
        if (m.GetMessage().GetMessageText() != AString(L"linked data of len='7mm'")) continue;
        ++found;
        EXPECT_EQ(m.GetContext().GetProject(), &project);
        EXPECT_EQ(m.GetContext().GetDesignInstance(), static_cast<IDesignEditorInstance*>(instance));
    }
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(desktop.GetMessageHandler()->GetPendingCount(), 0u);
}
