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

// The usual readAndWrite: reads the block into a new `Setup`, puts it into a netlist and
// answers what it writes.
template <class Setup>
std::string ReadNetlistAndWrite(COrvelSimDesign& design, const io::CBlock& block)
{
    Setup setup(&design);
    setup.ReadFromBlock(block);
    AString netlist(L".end\n");
    setup.InsertIntoNetlist(netlist);
    io::CBlock out(L"SimSetups");
    setup.Write(out);
    return io::WriteBlockText(out);
}

// Like ReadNetlistAndWrite, for kinds whose unusable blocks leave a setup without the
// defaults a read gives (the manager drops such a setup): what it writes is compared once
// read back. The netlist asks for the host-side setup, which gives a setup without one a
// new id: it is built from a setup of its own, so that the written text stays comparable.
template <class Setup>
std::string ReadNetlistAndWriteSettled(COrvelSimDesign& design, const io::CBlock& block)
{
    auto written = [](Setup& setup) {
        io::CBlock out(L"SimSetups");
        setup.Write(out);
        return io::WriteBlockText(out);
    };
    Setup netlisted(&design);
    netlisted.ReadFromBlock(block);
    AString netlist(L".end\n");
    netlisted.InsertIntoNetlist(netlist);

    Setup setup(&design);
    if (setup.ReadFromBlock(block) == io::kReadOK)
        return written(setup);
    io::CBlock again;
    const std::string text = written(setup);
    if (!io::ReadBlockText(text, again).ok || !again.FindBlock(L"SimSetup"))
        std::abort();
    Setup reread(&design);
    reread.ReadFromBlock(*again.FindBlock(L"SimSetup"));
    return written(reread);
}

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
