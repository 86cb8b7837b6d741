// The port statements: each product port's template on its net and reference node, its
// sources' statements on their source lines with their file, I/Q, noise and power-port
// clauses, the load-pull parameters of the analysis being netlisted, and the noise table.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/CircuitNetlister.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/OrvelSimSource.h"
#include "netlist/StatementNames.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectDesigns.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSimLoadPullSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};

using Props = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

class PortStatementTest : public ::testing::Test {
protected:
    PortStatementTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        dialect.SetDesktop(&desktop);
    }
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // A port on a net, numbered and with its template, in one command.
    COrvelSimPort* Port(const wchar_t* name, const wchar_t* net, const Props& props = {})
    {
        CComponent* c = design->GetSchematic().AddComponent(name);
        if (net) c->AddPin(L"n1", net);
        CCSPort* port = nullptr;
        Run([&](BrevixCommand* cmd) {
            port = design->GetPortMgr()->AddPort(c, cmd, true);
            for (const auto& [key, text] : props) port->AddTextProperty(key, text, cmd);
            return port != nullptr;
        });
        return dynamic_cast<COrvelSimPort*>(port);
    }
    // A port source of the model attached to the port, with its properties (flag 1).
    CCSSource* Source(COrvelSimPort* port, const wchar_t* primitive, const wchar_t* name, const Props& props = {})
    {
        CCSSource* added = nullptr;
        Run([&](BrevixCommand* cmd) {
            added = design->GetSourceMgr()->AddPortSource(primitive, cmd, false);
            if (!added) return false;
            added->SetName(name, cmd);
            for (const auto& [key, text] : props) {
                if (added->FindProperty(key))
                    added->ChangeProperty(key, text, cmd);
                else
                    added->AddTextProperty(key, text, cmd, {CCSSource::kFlagChanged});
            }
            added->ResetNetlistTemplate(cmd);
            const int n = port->GetSourceCount() + 1;
            port->SetSourceName(n, name, cmd);
            port->SetNoiseSourceCount(n, cmd);
            port->UpdateNetlistTemplate(cmd);
            return true;
        });
        return added;
    }
    std::string Statements(const ShortedNetMap& shorted = {})
    {
        AString out;
        design->GetPortMgr()->WriteNetlist(out, &dialect, shorted);
        return out.UTF8();
    }

    CDesktop desktop;
    CProject project;
    COrvelSimDesign* design;  // owned by the project
    OrvelSimIPNetlist dialect{nullptr, nullptr, nullptr};
};

}  // namespace

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(PortStatementTest, PortsWithTheirSourcesAndNets)
{
    EXPECT_EQ(Statements(), "");  // no ports, nothing

    COrvelSimPort* p1 = Port(L"P1", L"in");
    Source(p1, L"vssin", L"src1", {{L"v", L"2"}});
    Source(p1, L"vsdc", L"src2");
    COrvelSimPort* p2 = Port(L"P2", L"out", {{L"RefNode", L"gnd2"}});
    Source(p2, L"isdc", L"bias", {{L"I", L"1m"}});
    Port(L"P3", nullptr);
    EXPECT_EQ(Statements(),
              "RP1 in inet_0 PORTNUM=1 RZ=50 IZ=0 \n"
              "Vsrc1 inet_0 inet_1 SIN(0 2 1000000000 0 0 '0*57.295779513082320') AC '1*2' 0 \n"
              "Vsrc2 inet_1 0 DC=0 AC '1*2' 0 \n"
              ".PORT in 0 1 RP1 NSRC=2\n"
              "RP2 out 0 PORTNUM=2 RZ=50 IZ=0 \n"
              "Ibias out 0 DC=0.001 AC '1*2' 0 \n"
              ".PORT out gnd2 2 RP2 NSRC=1\n"
              "RP3 P3 0 PORTNUM=3 RZ=50 IZ=0 \n.PORT P3 0 3 RP3\n");

    // A net shorted to others is written as its group's net.
    const std::string shorted = Statements({{L"in", L"n0"}});
    EXPECT_EQ(shorted.rfind("RP1 n0 inet_0 ", 0), 0u) << shorted;
    EXPECT_NE(shorted.find(".PORT n0 0 1 RP1"), std::string::npos);
    EXPECT_NE(shorted.find("RP2 out 0 "), std::string::npos);
}

// A sinusoidal current source with its model's defaults: offset, amplitude and frequency
// are the current's own "idc", "i" and "f", in that order; a source stored with the voltage
// template takes the right one when its kind is given again.
TEST_F(PortStatementTest, SinusoidalCurrentSourceWritesItsOwnParameters)
{
    COrvelSimPort* port = Port(L"P1", L"in");
    CCSSource* source = Source(port, L"issin", L"Sinusoidal1");
    const std::string expected = "ISinusoidal1 in 0 SIN(0 1 1000000000 0 0 '0*57.295779513082320') AC '1*2' 0 \n";
    std::string text = Statements();
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    Run([&](BrevixCommand* cmd) {
        source->SetNetlistTemplate(L"TarvicNetlist", L"SIN(?vdc(@vdc) ?v(@v) ?f(@f))", cmd);
        return true;
    });
    EXPECT_EQ(Statements().find(expected), std::string::npos);
    Run([&](BrevixCommand* cmd) {
        source->ResetNetlistTemplate(cmd);
        return true;
    });
    text = Statements();
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(PortStatementTest, PowerSourcesTellThePortAndItsImpedance)
{
    Port(L"P1", L"a");
    Port(L"P2", L"b");
    COrvelSimPort* p3 = Port(L"P3", L"c");
    ASSERT_EQ(p3->GetPortNumber(), 3);
    Run([&](BrevixCommand* cmd) {
        p3->ChangeProperty(L"rz", L"75", cmd);
        p3->DeleteProperty(L"iz", cmd);
        return true;
    });
    Source(p3, L"pssin", L"pw", {{L"p", L"1"}});
    Source(p3, L"pssiq", L"iq", {{L"va", L"1"}});
    const std::string text = Statements();
    EXPECT_NE(text.find("'0*57.295779513082320') AC '1*2' 0 PORTNUM=3 RZ=75 IZ=0 \n"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "PORTNUM=3 RZ="), 2u) << text;  // the resistor and the sinusoid; the I/Q source has none
    EXPECT_NE(text.find("component=vsiq_source \n"), std::string::npos) << text;
}

TEST_F(PortStatementTest, FileAndIQClausesCannotBreakTheStatement)
{
    COrvelSimPort* p1 = Port(L"P1", L"a");
    Source(p1, L"vspwl", L"pw", {{L"file", L"\"/data/x y.pwl\""}});
    COrvelSimPort* p2 = Port(L"P2", L"b");
    Source(p2, L"vssiq", L"iq",
           {{L"file", L"/data/\"q\".txt"}, {L"times", L"0,1n"}, {L"I_t", L"1,0"}, {L"Q_t", L"0,1"}});
    std::string text = Statements();
    // File names are written as this system names them, in one pair of double quotes.
    EXPECT_NE(text.find("Vpw inet_0 0 PWL(0 0) AC '1*2' 0 PWL_FILE=\"/data/x y.pwl\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" FILE=\"/data/_q_.txt\" times=[0,1n] I_t=[1,0] Q_t=[0,1] \n"), std::string::npos) << text;

    // Brackets and line breaks of the lists stay inside their list and their line.
    CCSSource* iq = *design->GetSourceMgr()->FindSource(L"iq");
    Run([&](BrevixCommand* cmd) {
        iq->ChangeProperty(L"times", L"0] R9 a b 1\n.end", cmd);
        iq->ChangeProperty(L"file", L"a\\b\nc", cmd);
        return true;
    });
    text = Statements();
    EXPECT_NE(text.find(" FILE=\"a/b_c\" times=[0  R9 a b 1 .end] I_t="), std::string::npos) << text;
    EXPECT_EQ(Count(text, "\n"), 6u) << text;
}

// Stored file names with a location prefix, or relative to the project, are written as the
// full path; a prefix whose folder is not known stays as it is and is told.
TEST_F(PortStatementTest, FileClausesResolveLocationPrefixes)
{
    project.DesignMgr().SetProjectDir(L"/work/proj");
    COrvelSimPort* p1 = Port(L"P1", L"a");
    Source(p1, L"vspwl", L"pw", {{L"file", L"$projectdir/data/src.pwl"}});
    COrvelSimPort* p2 = Port(L"P2", L"b");
    Source(p2, L"vssiq", L"iq", {{L"file", L"iq.txt"}});
    COrvelSimPort* p3 = Port(L"P3", L"c");
    Source(p3, L"vspwl", L"lib", {{L"file", L"$syslib/src.pwl"}});
    // The user library, an absolute name, and a name stored with back-slashes.
    project.DesignMgr().SetDesktop(&desktop);
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kUserLibKey, L"/work/userlib");
    COrvelSimPort* p4 = Port(L"P4", L"d");
    Source(p4, L"vspwl", L"user", {{L"file", L"$userlib/x.pwl"}});
    COrvelSimPort* p5 = Port(L"P5", L"e");
    Source(p5, L"vspwl", L"abs", {{L"file", L"\"/abs/my dir/y.pwl\""}});
    COrvelSimPort* p6 = Port(L"P6", L"f");
    Source(p6, L"vssiq", L"back", {{L"file", L"$projectdir\\data\\iq.txt"}});
    MessageWindow& messages = *desktop.GetMessageHandler();
    messages.Clear();
    const std::string text = Statements();
    EXPECT_NE(text.find(" PWL_FILE=\"/work/proj/data/src.pwl\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" FILE=\"/work/proj/iq.txt\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" PWL_FILE=\"$syslib/src.pwl\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" PWL_FILE=\"/work/userlib/x.pwl\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" PWL_FILE=\"/abs/my dir/y.pwl\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" FILE=\"/work/proj/data/iq.txt\" \n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    AString told;
    for (const auto& m : messages.GetMessages()) told += messages.GetMessageText(m.GetMessage()) + L"\n";
    EXPECT_TRUE(told.Contains(L"system library folder is not known")) << told.UTF8();
}

TEST_F(PortStatementTest, TenAndMoreSourcesEachOnItsOwnLine)
{
    COrvelSimPort* port = Port(L"P1", L"a");
    // Names and statements that hold placeholder texts are not placeholders.
    Source(port, L"vsdc", L"sourcevalue10", {{L"V", L"1"}});
    for (int i = 2; i <= 12; ++i)
        Source(port, L"vsdc", AString::Format(L"s%d", i).c_str(), {{L"V", AString::Format(L"%d", i).c_str()}});
    const std::string text = Statements();
    EXPECT_NE(text.find("\nVsourcevalue10 inet_0 inet_1 DC=1 AC '1*2' 0 \n"), std::string::npos) << text;
    for (int i = 2; i <= 12; ++i) {
        const std::string expected = "\nVs" + std::to_string(i) + " inet_" + std::to_string(i - 1) + " " +
                                     (i < 12 ? "inet_" + std::to_string(i) : std::string("0")) + " DC=" +
                                     std::to_string(i) + " AC '1*2' 0 \n";
        EXPECT_NE(text.find(expected), std::string::npos) << expected << text;
    }
    EXPECT_EQ(Count(text, "DC="), 12u);
    EXPECT_EQ(text.find("sourcevalue1 "), std::string::npos) << text;
}

TEST_F(PortStatementTest, AMissingSourceRefusesTheNetlistNamingThePortAndTheSource)
{
    COrvelSimPort* port = Port(L"P1", L"a");
    Source(port, L"vsdc", L"s1", {{L"V", L"1"}});
    Source(port, L"vsdc", L"s2", {{L"V", L"2"}});
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return design->GetSourceMgr()->RemoveSource(L"s1", cmd); }));
    TakeNetlistRefusal();
    const std::string text = Statements();
    // The line would keep the placeholder of the source: the netlist it is written into is
    // refused, naming the port and the source.
    EXPECT_EQ(TakeNetlistRefusal(), AString(L"port 'P1': its source 1 ('s1') is not defined; its statement is not written"))
        << text;
    // Defined again, the source is written and nothing is refused.
    Source(port, L"vsdc", L"s1", {{L"V", L"1"}});
    TakeNetlistRefusal();
    const std::string again = Statements();
    EXPECT_TRUE(TakeNetlistRefusal().IsEmpty()) << again;
    EXPECT_EQ(again.find("sourcevalue"), std::string::npos) << again;
}

TEST_F(PortStatementTest, LoadPullParametersOnlyOnTheTunedPort)
{
    Port(L"P1", L"a");
    Port(L"P2", L"b");
    CHB1ToneSetup setup(design);
    OrvelSimLoadPullSettings& l = *setup.GetLoadPullSettings();
    l.SetEnabled(true);
    l.SetPortName(L"p2");
    l.SetTunerFrequencies({1e9, 2e9});
    dialect.SetAnalysisSetup(&setup);
    std::string text = Statements();
    EXPECT_NE(text.find("RP1 a 0 PORTNUM=1 RZ=50 IZ=0 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("RP2 b 0 PORTNUM=2 gamma_mag=ZRho gamma_ang=ZAng tuner_freqs=[1000000000,2000000000] \n"),
              std::string::npos)
        << text;
    for (const char* absent : {"rdef", "xdef", "ref_real", "ref_imag", "rdc", "z_freqs"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    l.SetGammaRealImag(true);
    l.SetDefaultTunerImpedance({25, -5});
    l.SetReferenceImpedance({75, 1});
    l.SetDCResistance(10);
    l.SetFrequencyImpedanceMap({{2e9, {10, 5}}, {1e9, {50, 0}}});
    text = Statements();
    EXPECT_NE(text.find("gamma_real=ZReal gamma_imag=ZImag tuner_freqs=[1000000000,2000000000] ref_real=75 "
                        "ref_imag=1 rdef=25 xdef=-5 rdc=10 z_freqs=[1e+09,2e+09] z_real=[50,10] z_imag=[0,5] \n"),
              std::string::npos)
        << text;

    // Not enabled, or no analysis: no load-pull.
    l.SetEnabled(false);
    EXPECT_EQ(Count(Statements(), "RZ=50 IZ=0"), 2u);
    dialect.SetAnalysisSetup(nullptr);
    l.SetEnabled(true);
    EXPECT_EQ(Count(Statements(), "RZ=50 IZ=0"), 2u);
}

TEST_F(PortStatementTest, NoiseTablesOfPortsAndSources)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvic_port_statements";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "n.txt").string();
    std::ofstream(file) << "# MHz\n1 2e-20\n2 3e-20\n";
    COrvelSimPort* p1 = Port(L"P1", L"a");
    Run([&](BrevixCommand* cmd) {
        p1->SetNoiseEnabled(true, cmd);
        p1->SetNoiseTemperature(L"290cel", cmd);
        // The port's setter refuses a table its field does not take, naming it.
        EXPECT_EQ(p1->AddTextProperty(L"noisedata", L"1e9,1e-20,fmax\n.end", cmd), nullptr);
        EXPECT_NE(p1->GetValueError().Find(L"noisedata"), -1) << p1->GetValueError().UTF8();
        // One a project holds as stored is still written on its line.
        p1->GetComponent()->GetProps().AddText(AString(L"noisedata"), AString(L"1e9,1e-20,fmax\n.end"));
        p1->UpdateNetlistTemplate(cmd);
        return true;
    });
    Source(p1, L"vsdc", L"s1",
           {{L"noisefile", (L"\"" + AString::FromUTF8(file) + L"\"").c_str()}, {L"noisedata", L"1,2"}});
    COrvelSimPort* p2 = Port(L"P2", L"b");
    Run([&](BrevixCommand* cmd) {
        p2->SetNoiseEnabled(true, cmd);
        p2->SetNoiseTemperature(L"290cel", cmd);
        p2->AddTextProperty(L"noisefile", L"/no/such/noise.txt", cmd);
        p2->UpdateNetlistTemplate(cmd);
        return true;
    });
    const std::string text = Statements();
    EXPECT_NE(text.find("noise=1 noisetemp=290 noisevec=[1e9,1e-20,'fmax .end'] \n"), std::string::npos) << text;
    EXPECT_NE(text.find(" noisevec=[1000000,2e-20,2000000,3e-20] noisevec=[1,2] \n"), std::string::npos) << text;
    // The unreadable file is reported and its marker goes.
    EXPECT_NE(text.find("RP2 b 0 PORTNUM=2 RZ=50 IZ=0 noise=1 noisetemp=290 \n"), std::string::npos) << text;
    EXPECT_EQ(text.find("noisedata"), std::string::npos) << text;
    EXPECT_EQ(desktop.GetMessageHandler()->GetMessages().size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST_F(PortStatementTest, TheNetlisterWritesThemAtTheEndOfTheTopLevel)
{
    design->SetDesktop(&desktop);
    COrvelSimPort* p1 = Port(L"P1", L"a");
    Source(p1, L"vsdc", L"s1", {{L"V", L"3"}});
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(instance, nullptr);
    AString text;
    instance->BuildNetlist(text, 0, nullptr, nullptr, nullptr);
    const std::string netlist = text.UTF8();
    EXPECT_NE(netlist.find("RP1 a inet_0 PORTNUM=1 RZ=50 IZ=0 \nVs1 inet_0 0 DC=3 AC '1*2' 0 \n.PORT a 0 1 RP1 NSRC=1\n"
                           "\n* end toplevel circuit\n.end\n"),
              std::string::npos)
        << netlist;
}

// A stored text the port template writes as a word of the statements (the reference node, the
// number, the name) that holds the templates' own characters is never read again as template
// text: the port's statement is refused, naming the port. Two ports of one number, or two
// statements of one instance name, refuse the netlist naming both.
TEST_F(PortStatementTest, StoredTemplateCharactersAndSharedNamesRefuseTheStatement)
{
    COrvelSimPort* p1 = Port(L"P1", L"a");
    Port(L"P2", L"b");
    const struct {
        const wchar_t* property;
        const wchar_t* text;
        const wchar_t* refusal;
    } cases[] = {
        {L"RefNode", L"@ID", L"its reference node '@ID' cannot be written: it holds '@'"},
        {L"RefNode", L"a)b", L"its reference node 'a)b' cannot be written: it holds ')'"},
        {L"RefNode", L"x'y", L"its reference node 'x'y' cannot be written: it holds '''"},
        {L"pnum", L"1(", L"its number '1(' cannot be written: it holds '('"},
        {L"InterfacePort", L"P?1", L"its name 'P?1' cannot be written: it holds '?'"},
    };
    for (const auto& c : cases) {
        // Stored so by a file written by hand: the component's list takes it as it stands.
        PropList& props = p1->GetComponent()->GetProps();
        const Property* was = props.Find(c.property);
        const AString before = was ? was->GetText() : AString();
        props.AddText(c.property, c.text);
        TakeNetlistRefusal();
        const std::string text = Statements();
        const AString why = TakeNetlistRefusal();
        EXPECT_EQ(why.Find(AString(L"port 'P1': ") + c.refusal), 0) << why.UTF8();
        EXPECT_EQ(text.find("RP1"), std::string::npos) << text;
        if (was)
            props.AddText(c.property, before);
        else
            props.Remove(c.property);
    }
    TakeNetlistRefusal();
    {
        StatementNames names;
        const StatementNamesScope scope(names);
        Statements();
    }
    EXPECT_TRUE(TakeNetlistRefusal().IsEmpty());

    Port(L"P3", L"c")->GetComponent()->GetProps().AddText(L"pnum", L"1");
    {
        StatementNames names;
        const StatementNamesScope scope(names);
        Statements();
    }
    EXPECT_EQ(TakeNetlistRefusal(),
              AString(L"port 'P3': its number 1 is the number of port 'P1' too; its statement is not written"));
    Port(L"P4", L"d")->GetComponent()->GetProps().AddText(L"InterfacePort", L"p2");
    StatementNames names;
    const StatementNamesScope scope(names);
    Statements();
    EXPECT_EQ(TakeNetlistRefusal(),
              AString(L"port 'P3': its number 1 is the number of port 'P1' too; its statement is not written"));
    EXPECT_FALSE(names.NoteLines(L"* a comment\nRp2 x y\n+ more\n.PORT x\n", L"component", L"R7", &names, L"*"));
    EXPECT_EQ(TakeNetlistRefusal(),
              AString(L"component 'R7': its statement names the instance 'Rp2', which the statement of port 'P2' "
                      L"names too (names that differ only in letter case are one name); its statement is not written"));
}
