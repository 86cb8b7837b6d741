// The port dialog driven by a user: what it shows of a port, what OK writes to the port's
// edit copy (termination, number, noise, sources, reference node, symbol, netlist
// template), the sources grid with its source dialogs, the one-port data with its own
// dialog, and the edit committed as one undoable step.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NportDataBlock.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/tests/FnCommand.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/elements/PortDlg.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

// A scripted user who answers message boxes from a queue (OK when it is empty).
class Driver : public CScriptedUiDriver {
public:
    std::deque<int> answers;
    std::vector<AString> boxes;
    int MessageBox(const AString& text, const AString& caption, UINT type) override
    {
        CScriptedUiDriver::MessageBox(text, caption, type);
        boxes.push_back(text);
        if (answers.empty()) return IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

using Props = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

class PortDlgTest : public ::testing::Test {
protected:
    PortDlgTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        component = design->GetSchematic().AddComponent(L"In");
        component->AddPin(L"n1", L"in");
        design->GetSchematic().AddComponent(L"R1")->AddPin(L"a", L"mid");
        Run([&](BrevixCommand* cmd) {
            port = dynamic_cast<COrvelSimPort*>(design->GetPortMgr()->AddPort(component, cmd, true));
            return port != nullptr;
        });
    }
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // Sets properties of the port's component as stored.
    void Store(const Props& props)
    {
        Run([&](BrevixCommand* cmd) {
            for (const auto& [key, text] : props) {
                if (port->FindProperty(key))
                    port->ChangeProperty(key, text, cmd);
                else
                    port->AddTextProperty(key, text, cmd);
            }
            return true;
        });
    }
    // A committed port source attached to the port as its next source.
    CCSSource* Source(const wchar_t* primitive, const wchar_t* name)
    {
        CCSSource* added = nullptr;
        Run([&](BrevixCommand* cmd) {
            added = design->GetSourceMgr()->AddPortSource(primitive, cmd, false);
            if (!added) return false;
            added->SetName(name, cmd);
            added->SetOwnerPort(port);
            const int n = port->GetSourceCount() + 1;
            port->SetSourceName(n, name, cmd);
            port->SetNoiseSourceCount(n, cmd);
            port->UpdateNetlistTemplate(cmd);
            return true;
        });
        return added;
    }
    // A free N-port data block with data of that many ports.
    void NportData(const wchar_t* name, int ports)
    {
        auto object = std::make_shared<CNportDataObject>();
        object->SetName(name);
        object->SetNumberOfPorts(ports);
        object->SetFileName(AString(name) + AString(L".s1p"));
        auto* block = new CNportDataBlock(design, nullptr, true);
        block->SetDataObject(object);
        design->GetDataBlockMgr()->AttachDataBlock(block);
    }
    // Runs the manager's editor on a new edit copy with the scripts (the port dialog's
    // first, then those of the dialogs it opens).
    int Edit(std::vector<const wchar_t*> scripts)
    {
        copy.reset(port->Clone());
        driver = std::make_unique<Driver>();
        driver->answers = answers;
        for (const wchar_t* s : scripts) EXPECT_TRUE(driver->AddScript(s)) << AString(s).UTF8();
        CScopedUiDriver scope(driver.get());
        return design->GetPortMgr()->EditPort(copy.get());
    }
    int Edit(const wchar_t* script) { return Edit(std::vector<const wchar_t*>{script}); }
    // Runs the dialog on a new edit copy and looks at it as it opened; then cancels.
    void Inspect(const std::function<void(CIPortDlg&)>& look)
    {
        copy.reset(port->Clone());
        CFunctionUiDriver user([&](CDialog& dlg) {
            if (auto* portDlg = dynamic_cast<CIPortDlg*>(&dlg)) look(*portDlg);
            dlg.OnCancel();
        });
        CScopedUiDriver scope(&user);
        design->GetPortMgr()->EditPort(copy.get());
    }
    const UiDialogRecord& Shown() const { return driver->Records().back(); }
    // A property of the edit copy as the commit would leave it.
    AString Pending(const wchar_t* name) const
    {
        const Property* p = copy->FindProperty(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    AString Stored(const wchar_t* name) const
    {
        const Property* p = component->GetProps().Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    bool Commit()
    {
        return Run([this](BrevixCommand* cmd) { return copy->CommitEdit(cmd); });
    }
    std::string Statements()
    {
        AString out;
        design->GetPortMgr()->WriteNetlist(out, &dialect, {});
        return out.UTF8();
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CDesktop desktop;
    CProject project;
    COrvelSimDesign* design;
    CComponent* component = nullptr;
    COrvelSimPort* port = nullptr;
    std::unique_ptr<CCSPort> copy;
    std::unique_ptr<Driver> driver;
    std::deque<int> answers;
    OrvelSimIPNetlist dialect{nullptr, nullptr, nullptr};
};

AString SeriesHead() { return COrvelSimPort::GetPortTemplateSeriesSources(); }
const wchar_t* const kStatement = L".PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort";

}  // namespace

TEST_F(PortDlgTest, OpensWithThePortsSettings)
{
    NportData(L"Load", 1);
    NportData(L"Load(1)", 1);
    NportData(L"Amp", 2);  // not a one-port choice
    struct Case {
        const char* what;
        Props stored;
        const wchar_t* kind;
        const wchar_t* re;
        const wchar_t* im;
        int onePort;  // the termination radio
        const wchar_t* entry;
        const wchar_t* node;
    };
    const Case cases[] = {
        {"admittance without its unit", {{L"ry", L"0.02S"}, {L"iy", L"-1S"}}, L"Admittance", L"0.02", L"-1", 0, L"Load",
         L"Ground"},
        {"admittance in mS", {{L"ry", L"20mS"}, {L"iy", L"0"}}, L"Admittance", L"20mS", L"0", 0, L"Load", L"Ground"},
        {"impedance without its unit", {{L"rz", L"75ohm"}, {L"iz", L"-5"}}, L"Impedance", L"75", L"-5", 0, L"Load",
         L"Ground"},
        {"neither", {}, L"Impedance", L"50", L"0", 0, L"Load", L"Ground"},
        {"a resistance alone", {{L"rz", L"75"}}, L"Impedance", L"75", L"0", 0, L"Load", L"Ground"},
        {"a reactance alone", {{L"iz", L"-5ohm"}}, L"Impedance", L"0", L"-5", 0, L"Load", L"Ground"},
        {"a conductance alone", {{L"ry", L"20mS"}}, L"Admittance", L"20mS", L"0", 0, L"Load", L"Ground"},
        {"term selects its entry", {{L"term", L"Load(1\")rest"}, {L"RefNode", L"0"}}, L"Impedance", L"50", L"0", 1,
         L"Load(1)", L"Ground"},
        {"reference text", {{L"RefImpedance", L"load"}, {L"RefNode", L"mid"}}, L"Impedance", L"50", L"0", 1, L"Load",
         L"mid"},
    };
    for (const Case& c : cases) {
        Run([&](BrevixCommand* cmd) {
            for (const wchar_t* name : {L"rz", L"iz", L"ry", L"iy", L"term", L"RefImpedance", L"RefNode"})
                port->DeleteProperty(name, cmd);
            return true;
        });
        Store(c.stored);
        ASSERT_EQ(Edit(L"click 2"), IDCANCEL) << c.what;
        const UiDialogRecord& shown = Shown();
        EXPECT_EQ(shown.title, AString(L"Port Definition")) << c.what;
        EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_KIND), AString(c.kind)) << c.what;
        EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_RE), AString(c.re)) << c.what;
        EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_IM), AString(c.im)) << c.what;
        EXPECT_EQ(shown.checks.at(CIPortDlg::IDC_ONE_PORT), c.onePort) << c.what;
        EXPECT_EQ(shown.checks.at(CIPortDlg::IDC_SIMPLE), 1 - c.onePort) << c.what;
        EXPECT_EQ(shown.enabled.at(CIPortDlg::IDC_RE), c.onePort == 0) << c.what;
        EXPECT_EQ(shown.enabled.at(CIPortDlg::IDC_ONE_PORT_DATA), c.onePort == 1) << c.what;
        EXPECT_EQ(shown.enabled.at(CIPortDlg::IDC_EDIT_DATA), c.onePort == 1) << c.what;
        EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_ONE_PORT_DATA), AString(c.entry)) << c.what;
        EXPECT_EQ(shown.lists.at(CIPortDlg::IDC_ONE_PORT_DATA), (std::vector<AString>{L"Load", L"Load(1)"})) << c.what;
        EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_REF_NODE), AString(c.node)) << c.what;
        EXPECT_EQ(shown.lists.at(CIPortDlg::IDC_REF_NODE), (std::vector<AString>{L"Ground", L"in", L"mid"})) << c.what;
    }
    // The rest of what it shows: name, number and its spin button, noise, sources, symbol.
    const UiDialogRecord& shown = Shown();
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_NAME), AString(L"In"));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_NUMBER), AString(L"1"));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_TEMPERATURE), AString(L"16.85"));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_TEMPERATURE_UNIT), AString(L"cel"));
    EXPECT_FALSE(shown.enabled.at(CIPortDlg::IDC_TEMPERATURE));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_NOISE_DATA_BUTTON), AString(L"Add"));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_SOURCE_TYPE), AString(L"Power"));
    EXPECT_FALSE(shown.enabled.at(CIPortDlg::IDC_EDIT_SOURCE));
    EXPECT_EQ(shown.checks.at(CIPortDlg::IDC_INTERCONNECT), 1);
    EXPECT_TRUE(copy->GetPendingChanges().empty());

    // A number below 1 is shown and written as 1 at once.
    Store({{L"pnum", L"0"}});
    ASSERT_EQ(Edit(L"click 2"), IDCANCEL);
    EXPECT_EQ(Shown().texts.at(CIPortDlg::IDC_NUMBER), AString(L"1"));
    EXPECT_EQ(Pending(L"pnum"), AString(L"1"));
}

TEST_F(PortDlgTest, OkWritesTheTerminationAndTheNumber)
{
    NportData(L"Load", 1);
    struct Case {
        const char* what;
        const wchar_t* script;
        Props expected;
    };
    const Case cases[] = {
        {"admittance and its impedance", L"select 1144=Admittance; text 1105=0.02; text 1106=0; click 1",
         {{L"ry", L"0.02S"}, {L"iy", L"0S"}, {L"rz", L"50.000000Ohm"}, {L"iz", L"0.000000Ohm"}}},
        {"admittance with a unit", L"select 1144=Admittance; text 1105=20mS; text 1106=-20mS; click 1",
         {{L"ry", L"20mS"}, {L"iy", L"-20mS"}, {L"rz", L"25.000000Ohm"}, {L"iz", L"25.000000Ohm"}}},
        {"no admittance is an open end", L"select 1144=Admittance; text 1105=0; text 1106=0; click 1",
         {{L"rz", L"1e+30Ohm"}, {L"iz", L"0Ohm"}}},
        {"impedance", L"text 1105=25; text 1106=-3ohm; click 1",
         {{L"rz", L"25Ohm"}, {L"iz", L"-3Ohm"}, {L"ry", L"<absent>"}, {L"term", L"<absent>"}}},
        {"impedance in other units of its kind", L"text 1105=50ohm; text 1106=0.05kOhm; click 1",
         {{L"rz", L"50Ohm"}, {L"iz", L"0.05kOhm"}}},
        {"a plain number", L"text 1105=50; text 1106=0; click 1", {{L"rz", L"50Ohm"}, {L"iz", L"0Ohm"}}},
        {"one-port data", L"click 1113; select 1145=Load; click 1",
         {{L"term", L"Load"}, {L"RefImpedance", L"<absent>"}, {L"rz", L"<absent>"}, {L"iz", L"<absent>"}}},
        {"empty number", L"text 1110=; click 1", {{L"pnum", L"1"}}},
        {"letters", L"text 1110=abc; click 1", {{L"pnum", L"1"}}},
        {"zero", L"text 1110=0; click 1", {{L"pnum", L"1"}}},
        {"past the spin button", L"text 1110=150; click 1", {{L"pnum", L"150"}}},
        {"spin arrows", L"select 1124=up; select 1124=up; click 1", {{L"pnum", L"3"}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Edit(c.script), IDOK) << c.what;
        for (const auto& [name, text] : c.expected) EXPECT_EQ(Pending(name), AString(text)) << c.what << " " << AString(name).UTF8();
    }
    // Typed characters other than digits are refused; a zero turns into 1 at once.
    ASSERT_EQ(Edit(L"text 1110=; type 1110=4x2; click 2"), IDCANCEL);
    EXPECT_EQ(Shown().texts.at(CIPortDlg::IDC_NUMBER), AString(L"1"));  // the state when handed over
    ASSERT_EQ(Edit(L"text 1110=0; click 1"), IDOK);
    EXPECT_EQ(Pending(L"pnum"), AString(L"1"));

    // A field-solver N-port on the port's net: its pins are the first choices, the one on
    // the port's net selected; OK takes it as "RefImpedance" (with its "term").
    CComponentDef nportDef{AString(L"NPort"), {AString(L"A"), AString(L"B")}};
    CKreltNportDataObject link;
    CComponent* np1 = design->GetSchematic().AddComponent(L"NP1", &nportDef);
    np1->ConnectPin(0, L"mid");
    np1->ConnectPin(1, L"in");
    np1->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&link));
    ASSERT_EQ(Edit(L"click 1113; click 1"), IDOK);
    EXPECT_EQ(Shown().lists.at(CIPortDlg::IDC_ONE_PORT_DATA),
              (std::vector<AString>{L"NPort;NP1(A)", L"NPort;NP1(B)", L"Load"}));
    EXPECT_FALSE(Shown().enabled.at(CIPortDlg::IDC_EDIT_DATA));  // a reference has no data to edit
    EXPECT_EQ(Pending(L"RefImpedance"), AString(L"NPort;NP1(B)"));
    EXPECT_EQ(Pending(L"term"), AString(L"\"NPort;NP1(B):D1\""));
    ASSERT_TRUE(Commit());
    // Reopened on a stored reference that is not the port's own pin: its "term" names no
    // entry, its "RefImpedance" does; OK without a change keeps both as they are.
    for (const wchar_t* reference : {L"NPort;NP1(A)", L"NPort;NP1(B)"}) {
        const AString term = AString(L"\"") + reference + AString(L":D1\"");
        Store({{L"RefImpedance", reference}, {L"term", term.c_str()}});
        ASSERT_EQ(Edit(L"click 1"), IDOK);
        EXPECT_EQ(Shown().texts.at(CIPortDlg::IDC_ONE_PORT_DATA), AString(reference));
        EXPECT_EQ(Shown().checks.at(CIPortDlg::IDC_ONE_PORT), 1);
        EXPECT_EQ(Pending(L"RefImpedance"), AString(reference));
        EXPECT_EQ(Pending(L"term"), term);
    }
    // Simple termination drops both.
    ASSERT_EQ(Edit(L"click 1114; click 1"), IDOK);
    EXPECT_EQ(Pending(L"RefImpedance"), AString(L"<absent>"));
    EXPECT_EQ(Pending(L"term"), AString(L"<absent>"));
}

// A port storing only the real part of its impedance (the imaginary part is 0 in the
// netlist) opens with "0" and takes OK without a change, its port line as it was; what the
// dialog writes has no blank or comma inside the values.
TEST_F(PortDlgTest, AMissingPartIsZeroAndOkWithoutAChangeKeepsThePortLine)
{
    Store({{L"rz", L"75"}});
    const std::string before = Statements();
    ASSERT_NE(before.find("RZ=75"), std::string::npos) << before;
    ASSERT_EQ(Edit(L"click 1"), IDOK);
    EXPECT_TRUE(driver->boxes.empty());
    EXPECT_EQ(Shown().texts.at(CIPortDlg::IDC_IM), AString(L"0"));
    // Left as it opened, the port keeps its own texts: nothing is waiting to be committed.
    EXPECT_EQ(Pending(L"rz"), AString(L"75"));
    EXPECT_FALSE(Commit());
    EXPECT_EQ(Statements(), before);
    for (const wchar_t* script : {L"text 1105=0.05kOhm; text 1106=-3; click 1", L"text 1105=50+j10; click 1"}) {
        if (Edit(script) == IDOK) {
            ASSERT_TRUE(Commit());
        }
        const std::string lines = Statements();
        for (const char* key : {"RZ=", "IZ="}) {
            const size_t at = lines.find(key);
            ASSERT_NE(at, std::string::npos) << lines;
            const std::string value = lines.substr(at, lines.find_first_of(" \n", at) - at);
            EXPECT_EQ(value.find(','), std::string::npos) << lines;
            EXPECT_EQ(value.find('('), std::string::npos) << lines;
        }
    }
}

TEST_F(PortDlgTest, RefusedEntriesKeepTheDialogOpenAndWriteNothing)
{
    struct Case {
        const wchar_t* script;
        int focus;
        const char* message;
    };
    const Case cases[] = {
        {L"text 1105=abc; click 1", CIPortDlg::IDC_RE, "Re value 'abc'"},
        {L"select 1144=Admittance; text 1106=; click 1", CIPortDlg::IDC_IM, "Im value ''"},
        // Values of another kind than the chosen one, and numbers that are not real.
        {L"text 1105=50GHz; click 1", CIPortDlg::IDC_RE, "Re value '50GHz' is not a valid impedance"},
        {L"text 1105=3ns; click 1", CIPortDlg::IDC_RE, "Re value '3ns' is not a valid impedance"},
        {L"text 1106=20mS; click 1", CIPortDlg::IDC_IM, "Im value '20mS' is not a valid impedance"},
        {L"text 1105=50+j10; click 1", CIPortDlg::IDC_RE, "Re value '50+j10' is not a valid impedance"},
        {L"text 1105=(50, 10); click 1", CIPortDlg::IDC_RE, "Re value '(50, 10)'"},
        {L"text 1106=2*5; click 1", CIPortDlg::IDC_IM, "Im value '2*5'"},
        {L"select 1144=Admittance; text 1105=50Ohm; text 1106=0; click 1", CIPortDlg::IDC_RE,
         "Re value '50Ohm' is not a valid admittance"},
        {L"select 1144=Admittance; text 1105=20mS; text 1106=1ns; click 1", CIPortDlg::IDC_IM,
         "Im value '1ns' is not a valid admittance"},
        {L"text 1128=2nd; click 1", CIPortDlg::IDC_NAME, "The specified name is invalid"},
        {L"text 1128=a b; click 1", CIPortDlg::IDC_NAME, "The specified name is invalid"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Edit(c.script), IDCANCEL) << c.message;
        ASSERT_EQ(driver->boxes.size(), 1u) << c.message;
        EXPECT_NE(driver->boxes[0].UTF8().find(c.message), std::string::npos) << driver->boxes[0].UTF8();
        EXPECT_EQ(Shown().focus, c.focus) << c.message;
        EXPECT_TRUE(copy->GetPendingChanges().empty()) << c.message;
        EXPECT_TRUE(copy->GetPendingTemplateText().IsEmpty()) << c.message;
    }
    // Another port's name is taken; the port's own in another case is not.
    Run([&](BrevixCommand* cmd) {
        CComponent* out = design->GetSchematic().AddComponent(L"Out");
        return design->GetPortMgr()->AddPort(out, cmd, true) != nullptr;
    });
    EXPECT_EQ(Edit(L"text 1128=OUT; click 1"), IDCANCEL);
    ASSERT_EQ(Edit(L"text 1128=IN; click 1"), IDOK);
    EXPECT_EQ(Pending(L"InterfacePort"), AString(L"IN"));
}

TEST_F(PortDlgTest, TemplatesAsTheRowsAndTheSourceTypeMakeThem)
{
    using Row = CIPortDlg::TemplateRow;
    struct Case {
        const char* what;
        CIPortDlg::SourceType type;
        const wchar_t* noise;
        std::vector<Row> rows;
        AString expected;
    };
    const AString noise(L"noise=@noise noisetemp=@noisetemp ");
    const Case cases[] = {
        {"voltage port, rows 1 and 2", CIPortDlg::kVoltage, L"", {{1, false}, {2, false}},
         SeriesHead() + L"\nV@source1 %_0 %_1 @sourcevalue1 \nV@source2 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n" +
             kStatement + L" NSRC=@NSRC"},
        {"current port, rows 1 and 3", CIPortDlg::kCurrent, L"", {{1, false}, {3, false}},
         COrvelSimPort::GetPortTemplateShuntSources() + L"\nI@source1 %0 0 @sourcevalue1 \nI@source3 %0 0 @sourcevalue3 \n" +
             kStatement + L" NSRC=@NSRC"},
        {"an IQ row", CIPortDlg::kPower, L"", {{2, true}},
         SeriesHead() + L"\nA@source2 %_0 ?RefNode(@RefNode):( %1 ) @sourcevalue2 \n" + kStatement + L" NSRC=@NSRC"},
        {"no enabled row, noise", CIPortDlg::kVoltage, noise.c_str(), {},
         COrvelSimPort::GetPortTemplateNoSource() + noise + L"\n" + kStatement},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIPortDlg::ComposeNetlistTemplate(c.type, c.noise, c.rows).UTF8(), c.expected.UTF8()) << c.what;

    // The enabled test takes whole keys: "source10" does not enable row 1.
    EXPECT_TRUE(COrvelSimPort::TemplateHoldsSourceKey(L"V@source1 %_0", 1));
    EXPECT_TRUE(COrvelSimPort::TemplateHoldsSourceKey(L"V@source1", 1));
    EXPECT_FALSE(COrvelSimPort::TemplateHoldsSourceKey(L"V@source10 %_0", 1));
    EXPECT_FALSE(COrvelSimPort::TemplateHoldsSourceKey(L"@sourcevalue1", 1));
    EXPECT_TRUE(COrvelSimPort::TemplateHoldsSourceKey(L"V@source10 %_0", 10));

    AString r, x;
    CIPortDlg::AdmittanceToImpedanceTexts(1e-9, 0, r, x);
    EXPECT_EQ(r, AString(L"1000000000.000000"));
    CIPortDlg::AdmittanceToImpedanceTexts(1e9, 0, r, x);
    EXPECT_EQ(r, AString(L"1e-09"));
}

TEST_F(PortDlgTest, SourcesAddedEditedDeletedAndEnabled)
{
    Source(L"vssin", L"V1");
    Source(L"vsdc", L"V2");
    // Add a source, disable the first, OK: three rows, two enabled.
    ASSERT_EQ(Edit({L"select 1108=Voltage; click 1125; select 1129=check 0,0; click 1", L"dialog 221: click 1"}), IDOK);
    const UiDialogRecord& shown = driver->Records()[1];
    EXPECT_EQ(shown.templateId, 248u);
    ASSERT_EQ(driver->Records()[0].templateId, 221u);
    EXPECT_EQ(Pending(L"source1"), AString(L"V1"));
    EXPECT_EQ(Pending(L"source3"), AString(L"Sinusoidal1"));
    EXPECT_EQ(Pending(L"NSRC"), AString(L"2"));
    EXPECT_EQ(copy->GetPendingTemplateText().UTF8(),
              (SeriesHead() + L"\nV@source2 %_0 %_1 @sourcevalue2 \nV@source3 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue3 \n" +
               kStatement + L" NSRC=@NSRC")
                  .UTF8());
    ASSERT_EQ(copy->GetPendingSourceChanges().size(), 1u);
    EXPECT_TRUE(design->GetSourceMgr()->IsNameFree(L"Sinusoidal1"));  // no longer pending once the dialog closed
    ASSERT_TRUE(Commit());
    EXPECT_EQ(Stored(L"source3"), AString(L"Sinusoidal1"));
    const std::string net = Statements();
    EXPECT_NE(net.find("\nVV2 inet_0 inet_1 DC="), std::string::npos) << net;
    EXPECT_NE(net.find("\nVSinusoidal1 inet_1 0 SIN("), std::string::npos) << net;
    EXPECT_EQ(net.find("VV1"), std::string::npos) << net;
    EXPECT_NE(net.find(".PORT in 0 1 RIn NSRC=2"), std::string::npos) << net;
    // One undo step takes the source, the references and the template back.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Stored(L"source3"), AString(L"<absent>"));
    EXPECT_EQ(Stored(L"NSRC"), AString(L"2"));
    EXPECT_TRUE(Stored(L"TarvicNetlist").Contains(L"V@source1 "));
    EXPECT_TRUE(design->GetSourceMgr()->IsNameFree(L"Sinusoidal1"));
    ASSERT_TRUE(design->Redo());

    // Opening again shows the disabled row as disabled and each source's type.
    Inspect([](CIPortDlg& dlg) {
        CBrevixGrid& grid = dlg.GetSourcesGrid();
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_FALSE(grid.GetCellCheck(0, 0));
        EXPECT_TRUE(grid.GetCellCheck(1, 0));
        EXPECT_TRUE(grid.GetCellCheck(2, 0));
        EXPECT_EQ(grid.GetCellText(0, 1), AString(L"V1"));
        EXPECT_EQ(grid.GetCellText(0, 2), AString(L"Sinusoidal Voltage Source"));
        EXPECT_EQ(grid.GetCellText(1, 2), AString(L"DC Voltage Source"));
        EXPECT_GT(grid.GetColumnWidth(2), grid.GetColumnWidth(0));
    });

    // Delete the second row and edit the first: two references stay, numbered 1 and 2.
    ASSERT_EQ(Edit({L"select 1129=1; click 1127; select 1129=double 0; click 1", L"dialog 221: text 1119=Main; click 1"}),
              IDOK);
    EXPECT_EQ(Pending(L"source1"), AString(L"Main"));
    EXPECT_EQ(Pending(L"source2"), AString(L"Sinusoidal1"));
    EXPECT_EQ(Pending(L"source3"), AString(L"<absent>"));
    ASSERT_TRUE(Commit());
    EXPECT_NE(design->GetSourceMgr()->FindSource(L"Main"), design->GetSourceMgr()->GetSources().end());
    EXPECT_EQ(design->GetSourceMgr()->FindSource(L"V2"), design->GetSourceMgr()->GetSources().end());
}

TEST_F(PortDlgTest, TheSourceDialogsCancelAndThePolarityRules)
{
    Source(L"isdc", L"I1");
    // A cancelled source dialog leaves nothing: no row, no queued source, nothing pending.
    ASSERT_EQ(Edit({L"click 1125; click 1", L"dialog 221: click 2"}), IDOK);
    EXPECT_TRUE(copy->GetPendingSourceChanges().empty());
    EXPECT_TRUE(design->GetSourceMgr()->IsNameFree(L"Sinusoidal1"));
    EXPECT_EQ(Pending(L"source2"), AString(L"<absent>"));
    // A current port: the source type says so; other types are refused with their message.
    ASSERT_EQ(Edit(L"select 1108=Voltage; click 2"), IDCANCEL);
    EXPECT_EQ(driver->Records().back().texts.at(CIPortDlg::IDC_SOURCE_TYPE), AString(L"Current"));
    ASSERT_EQ(driver->boxes.size(), 1u);
    EXPECT_EQ(driver->boxes[0], AString(L"Power/Voltage ports can only have Power/Voltage sources.\nPlease remove the "
                                        L"Current sources first"));
    // A current source added, then the first deleted: "Current" is refused while one is left.
    ASSERT_EQ(Edit({L"click 1125; select 1129=0; click 1127; select 1108=Power; select 1108=Current; click 1",
                    L"dialog 221: click 1"}),
              IDOK);
    ASSERT_EQ(driver->boxes.size(), 1u);
    EXPECT_EQ(Pending(L"source1"), AString(L"Sinusoidal1"));
    EXPECT_TRUE(copy->GetPendingTemplateText().Contains(L"I@source1 %0 0 @sourcevalue1 \n"));
    // A port with a power source refuses "Current".
    ASSERT_TRUE(Commit());
    ASSERT_EQ(Edit({L"select 1129=0; click 1127; select 1108=Power; click 1125; select 1108=Current; click 2",
                    L"dialog 221: click 1"}),
              IDCANCEL);
    ASSERT_EQ(driver->boxes.size(), 1u);
    EXPECT_EQ(driver->boxes[0], AString(L"Current ports can only have Current sources.\nPlease remove the "
                                        L"Power/Voltage sources first"));
}

TEST_F(PortDlgTest, CheckBoxesFollowTheSelectionAndTheKeys)
{
    for (const wchar_t* name : {L"S1", L"S2", L"S3", L"S4"}) Source(L"vssin", name);
    struct Case {
        const char* what;
        const wchar_t* script;
        const char* enabled;  // the source lines the template gets
    };
    const Case cases[] = {
        {"one row", L"select 1129=check 1,0; click 1", "134"},
        {"selected rows follow", L"select 1129=0,2; select 1129=check 2,0; click 1", "24"},
        {"an unselected row alone", L"select 1129=0,2; select 1129=check 3,0; click 1", "123"},
        {"Ctrl adds the remembered rows", L"select 1129=0; select 1129=ctrl check 3,0; click 1", "23"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Edit(c.script), IDOK) << c.what;
        std::string lines;
        for (char n : std::string("1234"))
            if (copy->GetPendingTemplateText().Contains(AString(std::string("@source") + n + " ").c_str())) lines += n;
        EXPECT_EQ(lines, c.enabled) << c.what;
    }
}

TEST_F(PortDlgTest, ElevenSourcesReadTheirOwnKeys)
{
    for (int i = 1; i <= 11; ++i) Source(L"vssin", AString::Format(L"S%d", i).c_str());
    // Written before by the port itself: all enabled, and read so (the name typed as it is
    // makes OK write the port again).
    ASSERT_EQ(Edit(L"text 1128=In; click 1"), IDOK);
    EXPECT_EQ(copy->GetPendingTemplateText(), Stored(L"TarvicNetlist"));
    // Row 1 off, row 10 on: row 1 stays off the next time.
    ASSERT_EQ(Edit(L"select 1129=check 0,0; click 1"), IDOK);
    ASSERT_TRUE(Commit());
    ASSERT_EQ(Edit(L"text 1128=In; click 1"), IDOK);
    EXPECT_FALSE(copy->GetPendingTemplateText().Contains(L"@source1 "));
    EXPECT_TRUE(copy->GetPendingTemplateText().Contains(L"V@source10 %_8 %_9 @sourcevalue10 \n"));
    EXPECT_EQ(Pending(L"NSRC"), AString(L"10"));
}

TEST_F(PortDlgTest, OnePortDataMadeAndEditedInItsOwnDialog)
{
    // Two ports first: the user is asked; No drops the new data.
    answers = {IDNO};
    ASSERT_EQ(Edit({L"click 1113; click 1143; click 1", L"dialog 34301: text 1003=2; click 1"}), IDOK);
    ASSERT_EQ(driver->boxes.size(), 1u);
    EXPECT_EQ(driver->boxes[0], AString(L"The number of ports MUST be 1. Would you like to go back and edit your "
                                        L"data?\nAnswering 'no' will erase all your data and remove the object."));
    EXPECT_TRUE(copy->GetPendingBlockChanges().empty());
    // Yes runs the data's dialog again; one port makes it a choice that OK takes as "term".
    answers = {IDYES};
    ASSERT_EQ(Edit({L"click 1113; click 1143; click 1", L"dialog 34301: text 1003=2; click 1",
                    L"dialog 34301: text 1001=Match; text 1003=1; click 1"}),
              IDOK);
    EXPECT_EQ(Pending(L"term"), AString(L"Match"));
    ASSERT_EQ(copy->GetPendingBlockChanges().size(), 1u);
    ASSERT_TRUE(Commit());
    ASSERT_NE(design->GetDataBlockMgr()->FindBlock(L"Match"), nullptr);
    EXPECT_EQ(Stored(L"term"), AString(L"Match"));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(design->GetDataBlockMgr()->FindBlock(L"Match"), nullptr);
    ASSERT_TRUE(design->Redo());

    // Edit...: the port terminates on the data's block, which keeps its name (the port names
    // it by it): a new name is refused in a box, and the data and the termination stay.
    ASSERT_EQ(Edit({L"click 1142; click 1", L"dialog 34301: text 1001=Match2; click 1"}), IDOK);
    EXPECT_EQ(driver->boxes.back(), AString(L"The N-port data 'Match' keeps its name: port '") + port->GetName() +
                                        L"' terminates on it");
    EXPECT_EQ(Pending(L"term"), AString(L"Match"));
    // Two ports and No removes the entry but keeps the data.
    answers = {IDNO};
    ASSERT_EQ(Edit({L"click 1142; click 2", L"dialog 34301: text 1003=3; click 1"}), IDCANCEL);
    EXPECT_EQ(driver->boxes.back(), AString(L"The number of ports MUST be 1. Would you like to go back and edit your "
                                            L"data?\nAnswering 'no' will remove the object from the list, but not "
                                            L"erase your data."));
    // The data stays in the design (the entry only left the list).
    int kept = 0;
    for (CDataBlock* block : design->GetDataBlockMgr()->GetDataBlocks())
        if (auto* nport = dynamic_cast<CNportDataBlock*>(block); nport && nport->GetDataObject() &&
                                                                  nport->GetDataObject()->GetName() == AString(L"Match"))
            ++kept;
    EXPECT_EQ(kept, 1);
}

TEST_F(PortDlgTest, NoiseSymbolAndReferenceNode)
{
    ASSERT_EQ(Edit({L"check 1229=1; text 1233=20; select 1234=cel; click 1228; click 1117; select 1521=mid; click 1",
                    L"dialog 517: click 1221; text 1222=0,0=1GHz; text 1222=0,1=-150; click 1"}),
              IDOK);
    EXPECT_EQ(Pending(L"noise"), AString(L"1"));
    EXPECT_EQ(Pending(L"noisetemporig"), AString(L"20cel"));
    EXPECT_EQ(Pending(L"noisedata"), AString(L"1000000000,-150"));
    EXPECT_EQ(Pending(L"PortSymbol"), AString(L"1"));
    EXPECT_EQ(Pending(L"RefNode"), AString(L"mid"));
    EXPECT_TRUE(copy->GetPendingTemplateText().Contains(L"(IZ=0)) noise=@noise noisetemp=@noisetemp noisedata\n"));
    ASSERT_TRUE(Commit());
    // Shown again: the data and its button, the node; Ground deletes the node.
    ASSERT_EQ(Edit(L"select 1521=Ground; check 1229=0; click 1"), IDOK);
    const UiDialogRecord& shown = Shown();
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_NOISE_DATA), AString(L"1000000000,-150"));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_NOISE_DATA_BUTTON), AString(L"Edit"));
    EXPECT_EQ(shown.texts.at(CIPortDlg::IDC_TEMPERATURE), AString(L"20"));
    EXPECT_EQ(shown.checks.at(CIPortDlg::IDC_MICROWAVE_PORT), 1);
    EXPECT_EQ(Pending(L"RefNode"), AString(L"<absent>"));
    EXPECT_EQ(Pending(L"noise"), AString(L"0"));
    EXPECT_FALSE(copy->GetPendingTemplateText().Contains(L"noise=@noise"));

    // A port of another class is not edited.
    CCSPort plain(component, design);
    EXPECT_EQ(design->GetPortMgr()->EditPort(&plain), 0);
}
