/*
 * Feeds small network solution files to TarvicReadNetworkFile and checks its return code, the
 * listed text and the error text. One solution in text form is the source of the valid inputs: it
 * is written as text, as a binary block, cut in half, and with its port impedance removed. Each
 * call collects its output in an Output of its own, so the runs can be compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "network/NetworkListing.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Block.h"

namespace {

const char kSolution[] = R"({ 'SolutionData'
	ObjectType='Modal'
	SolutionType='DiscreteSweep'
	Name='one'
	{ 'Ports'
		Port(ModalEntryName='P1', PortName='P1', Mode=1, MatrixIndex=0u)
	} 'Ports'
	{ 'Frequencies'
		{ 'DataPoint'
			Frequency=1e+09
			{ 'SMatrix'
				m=1
				n=1
				{ 'r0'
					c(0.5, 0.0)
				} 'r0'
			} 'SMatrix'
			{ 'PortImpedance'
				n=1
				{ 'r0'
					c(50.0, 0.0)
				} 'r0'
			} 'PortImpedance'
		} 'DataPoint'
	} 'Frequencies'
	PortNames('P1')
	PortModes(1)
} 'SolutionData'
)";

struct Output {
    std::string text, error;
};

// The lambdas capture nothing, so they can serve as plain callbacks; `o` reaches them as the
// context pointer. They append, so a reused Output would mix two runs.
int Read(const std::string& path, const char* quantity, Output& o)
{
    return TarvicReadNetworkFile(
        path.c_str(), nullptr, 0, 0, quantity, 0,
        [](const char* t, void* c) { static_cast<Output*>(c)->text += t; },
        [](const char* t, void* c) { static_cast<Output*>(c)->error += t; }, &o);
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = testing::TempDir() + name;
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // path is returned. Binary mode keeps line ends and block bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

// The text and the binary block forms of one solution list alike; a damaged binary file is
// refused with a reason, never half-listed.
TEST(NetworkListing, TextAndBinaryFormsAgree)
{
    io::CBlock block;
    ASSERT_TRUE(io::ReadBlockText(kSolution, block).ok);
    const std::string binary = io::WriteBlockBinary(block);
    const std::string textPath = WriteFile("network_listing.txt", kSolution);
    const std::string binaryPath = WriteFile("network_listing.bin", binary);
    Output t, b;
    ASSERT_EQ(Read(textPath, nullptr, t), 0) << t.error;
    ASSERT_EQ(Read(binaryPath, nullptr, b), 0) << b.error;
    EXPECT_EQ(t.text, b.text);
    // For S = 0.5 and 50 this gives 50 * 1.5 / 0.5 = 150.
    EXPECT_NE(t.text.find("    (150, 0)\n"), std::string::npos) << t.text;  // Z = 50 (1 + S) / (1 - S)

    Output q;
    ASSERT_EQ(Read(binaryPath, "S(1,1)", q), 0) << q.error;
    EXPECT_EQ(q.text, "quantity S(1,1):\n  1000000000 (0.5, 0)\n");

    const std::string damaged = WriteFile("network_listing_damaged.bin", binary.substr(0, binary.size() / 2));
    Output d;
    EXPECT_EQ(Read(damaged, nullptr, d), 1);
    EXPECT_TRUE(d.text.empty());
    EXPECT_NE(d.error.find("cannot read network file"), std::string::npos);
    // Without port impedances Y and Z cannot be derived: said so, no zeros listed as values.
    std::string bare = kSolution;
    // The cut runs up to the tabs before the closing DataPoint brace, so the braces stay balanced.
    // Both searches depend on the indentation in kSolution.
    const size_t from = bare.find("\t\t\t{ 'PortImpedance'");
    bare.erase(from, bare.find("\t\t} 'DataPoint'") - from);
    const std::string noPortImpedance = WriteFile("network_listing_bare.txt", bare);
    Output n;
    {
        // The capture has to exist before the read to count checks raised during it.
        brv::ScopedAssertCapture capture;
        ASSERT_EQ(Read(noPortImpedance, nullptr, n), 0) << n.error;
        // The listing tells it itself: no check of the program is reported.
        EXPECT_EQ(capture.Count(), 0u);
    }
    EXPECT_NE(n.text.find("  Z: singular\n"), std::string::npos) << n.text;
    for (const std::string& p : {textPath, binaryPath, damaged, noPortImpedance})
        std::remove(p.c_str());
}

TEST(NetworkListing, RefusesBadArguments)
{
    Output o;
    EXPECT_EQ(TarvicReadNetworkFile(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, &o), 1);
    EXPECT_EQ(TarvicReadNetworkFile("x", nullptr, 1, 0, nullptr, 0, [](const char*, void*) {},
                                    [](const char*, void*) {}, nullptr),
              1);
}
