// A property list as a variable server, and the factory that makes the clients of the
// button properties a stored list names.
#include <gtest/gtest.h>

#include "platform/host/schematic/PropClientFactory.h"
#include "platform/host/schematic/Property.h"

namespace {

// Notes each request as "kind:text" and then passes it to the base factory, so a test can see what
// the reader asked for and still get the client the base class makes.
class RecordingFactory : public PropClientFactory {
public:
    std::unique_ptr<IButtonPropClient> CreateClient(const AString& kind, const AString& text) const override
    {
        asked.push_back(kind + L":" + text);
        return PropClientFactory::CreateClient(kind, text);
    }
    // Mutable because CreateClient is const in the interface and still has to record.
    mutable std::vector<AString> asked;
};

TEST(PropListVariables, ServesVariablePropsAndKeepsThemThroughABlock)
{
    PropList list;
    list.AddText(L"note", L"text");
    list.AddVariableProp(Variable(L"Pin", 0.0, Units::kNoUnit));
    list.AddVariableProp(Variable(L"w", L"2mm", Units::kMilliMeter));
    list.Add(std::make_unique<ButtonProp>(L"file", std::make_unique<FileNameButtonPropClient>(L"a.s2p")));

    Variable* pin = list.ResolveVariable(L"PIN");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetName(), AString(L"Pin"));
    EXPECT_EQ(pin->GetValue(), 0.0);
    // A text property exists under this name, but it is not a variable, so the lookup answers null
    // just as for the unknown "x".
    EXPECT_EQ(list.ResolveVariable(L"note"), nullptr);
    EXPECT_EQ(list.ResolveVariable(L"x"), nullptr);
    std::vector<Variable*> vars;
    list.GetVariables(vars);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0], pin);
    EXPECT_NEAR(vars[1]->GetValue(), 2e-3, 1e-15);

    io::CBlock block(L"LocalVariables");
    list.WriteToBlock(block);
    PropList read;
    RecordingFactory factory;
    AString error;
    ASSERT_TRUE(read.ReadFromBlock(block, error, &factory)) << error.UTF8();
    // Of the four stored properties only the button asks the factory, once, with its stored kind
    // and its text joined by the recorder.
    EXPECT_EQ(factory.asked, (std::vector<AString>{L"FileName:a.s2p"}));
    vars.clear();
    read.GetVariables(vars);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[1]->GetName(), AString(L"w"));
    EXPECT_NEAR(vars[1]->GetValue(), 2e-3, 1e-15);
    io::CBlock again(L"LocalVariables");
    read.WriteToBlock(again);
    // Comparing whole blocks also covers the note and the button, which GetVariables does not
    // list.
    EXPECT_EQ(again, block);
}

}  // namespace
