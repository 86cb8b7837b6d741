// Block-text helpers shared by the substrate tests.
#pragma once

#include "platform/host/core/Block.h"
#include "substrate/SubstrateDef.h"

#include <gtest/gtest.h>

#include <string>

// A parse failure fails the test without stopping it: the block is returned either way.
inline io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

inline std::string BlockText(CSubstrateDef& def)
{
    io::CBlock out(AString(L"C"));
    def.Write(out);
    // Only the 'SubstrateData' block is turned into text, without its outer container.
    return io::WriteBlockText(*out.FindBlock(AString(L"SubstrateData")));
}
