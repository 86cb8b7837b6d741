// The round trip every setup harness checks: a block that may be damaged is read into a
// setup of a fresh design, what the setup writes must read back and write the same again.
#pragma once

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

// readAndWrite(design, block) reads the block into a new setup and answers its written text,
// in which the block read again is the one named `blockName`.
template <class ReadAndWrite>
int CheckSetupRoundTrip(const uint8_t* data, size_t size, ReadAndWrite readAndWrite,
                        const wchar_t* blockName = L"SimSetup")
{
    io::CBlock block;
    if (!ReadBlockInput(data, size, block))
        return 0;
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    const std::string first = readAndWrite(design, block);
    io::CBlock again;
    if (!io::ReadBlockText(first, again).ok)
        std::abort();
    const io::CBlockPtr own = again.FindBlock(blockName);
    if (!own || readAndWrite(design, *own) != first)
        std::abort();
    return 0;
}

}  // namespace fuzz
