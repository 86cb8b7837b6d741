// What the tests of the analysis kinds share: block texts parsed, a setup's stored block
// made from its items, lists of texts, and a fixture whose design's setups give their
// statement and their written block.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace setup_testing {

inline io::CBlock ParseBlock(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// The "SimSetup" block of a stored project holding the given item lines.
inline io::CBlock SetupBlock(const std::string& items)
{
    const io::CBlockPtr own =
        ParseBlock("{ 'SimSetups'\n{ 'SimSetup'\n  Name='S'\n" + items + "} 'SimSetup'\n} 'SimSetups'\n")
            .FindBlock(L"SimSetup");
    return own ? *own : io::CBlock();
}

inline std::vector<AString> Texts(std::initializer_list<const wchar_t*> texts)
{
    return std::vector<AString>(texts.begin(), texts.end());
}

}  // namespace setup_testing

template <class Kind>
class SetupKindTest : public SetupsDesktopTest {
protected:
    SetupKindTest() : design(nullptr, &project, L"D", true) {}
    // The statement alone (no options, no alter block, no outputs).
    static AString Statement(Kind& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text;
    }
    static std::string Written(Kind& setup)
    {
        io::CBlock out(L"SimSetups");
        EXPECT_TRUE(setup.Write(out));
        return io::WriteBlockText(out);
    }

    CProject project{L"P"};
    COrvelSimDesign design;
};
