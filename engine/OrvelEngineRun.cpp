#include "engine/OrvelEngineRun.h"

#include "engine/OrvelEngineInterfaces.h"
#include "engine/OrvelEngineMgr.h"
#include "engine/OrvelProgressInterface.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionInterface.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelHarmonicTrace.h"
#include "extract/OrvelQuantityNames.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/TransientTimeSpan.h"
#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/ReportCategories.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/report/Trace.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/solution/DesignDerivedDataManager.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/ProgressMonitor.h"
#include "platform/host/values/Expression.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"
#include "platform/win/ComBridge.h"
#include "platform/win/ComError.h"
#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "setups/AnalysisKind.h"
#include "setups/EnvelopeSetup.h"
#include "setups/OrvelSimSetup.h"
#include "setups/TransientSetup.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionHBData.h"
#include "soldata/OrvelSolutionSmallSignalData.h"
#include "soldata/OrvelSolutionTVNoiseData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>

namespace {

constexpr const char* kSource = "OrvelEngineRun";
// The report categories of the voltages and of the currents a setup's outputs offer.
constexpr int kVoltageCategory = 12;
constexpr int kCurrentCategory = 13;

// Message 24536 of the module: the engine could not be made or started.
constexpr int kEngineErrorEntry = 24536;
constexpr int kEngineErrorNumber = 7;
constexpr int kElementType = 6;
// Message 24002 of the module: a result file that cannot be read (its path and why).
constexpr int kMessageLibrary = 24000;
constexpr int kLoadFailedIndex = 3;
constexpr int kLoadFailedId = 24002;
// The module's message of a run's file that could not be written or put in place (the text
// its argument).
constexpr int kFileFailedId = 24536;
// Strings: the offer to locate the engine, and the failure to load it.
constexpr unsigned kLocateEngineText = 34402;
constexpr unsigned kCannotLoadEngineText = 34403;
// The engine's done status of a failed job, the experiment kind that accumulates reports
// around the update, and the design message handler's flush code.
constexpr int kAccumulatingExperiment = 4;
constexpr int kFlushCode = 48;

// The offer to locate the engine is made once per process.
bool g_locationOffered = false;
std::chrono::milliseconds g_registrationLimit{std::chrono::seconds(30)};
constexpr DWORD kRegistrationPoll = 100;

HRESULT CreateEngineObject(void** engine)
{
    *engine = nullptr;
    return CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr, kOrvelEngineClassContext,
                                           IOrvelEngine::kIid, engine);
}

std::wstring NativeWide(const LongFileName& name) { return win::Utf8ToWide(name.NativePath()); }

BSTR WideBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<unsigned>(text.size())); }

}  // namespace

COrvelEngineRun::COrvelEngineRun(EngineManager* manager) : EngineRun(manager, SolutionVariationKey()) {}

COrvelEngineRun::~COrvelEngineRun()
{
    if (m_master) m_master->OnSlaveReleased(GetRunID());
    ReleaseCallbacks();
    ReleaseEngine();
    if (IsExperiment())
        if (OrvelSimulationSetup* setup = GetSimulationSetup(); setup && setup->GetSolution())
            setup->GetSolution()->ClearActiveVariation();
    // A slave run the manager tracks goes out of its table with it.
    if (EngineManager* manager = GetEngineManager()) manager->SetupTracking(false, this);
}

OrvelSimulationSetup* COrvelEngineRun::GetSimulationSetup() const
{
    return m_setup && *m_setup ? dynamic_cast<OrvelSimulationSetup*>(*m_setup) : nullptr;
}

IOrvelEngine* COrvelEngineRun::GetOrvelEngine() const { return static_cast<IOrvelEngine*>(GetEngine()); }

const GUID* COrvelEngineRun::GetEngineInterfaceId() const { return &IOrvelEngine::kIid; }

void COrvelEngineRun::ResetLocationOffer() { g_locationOffered = false; }

void COrvelEngineRun::SetRegistrationLimit(std::chrono::milliseconds limit) { g_registrationLimit = limit; }

void COrvelEngineRun::PostEngineError(const AString& argument)
{
    BrevixMessage message(BrevixMessage::kError, 0, kEngineErrorEntry, kEngineErrorNumber, kElementType, AString(),
                          AString());
    message.AddArgument(argument);
    PostToDesktop(message);
}

void COrvelEngineRun::PostToDesktop(const BrevixMessage& message)
{
    auto* instance = dynamic_cast<DesignInstanceBase*>(GetDesignInstance());
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window && instance && instance->GetInstanceDesktop()) window = instance->GetInstanceDesktop()->GetMessageHandler();
    if (window) window->Post(DesktopMessage(message, instance ? instance->GetIProject() : nullptr, instance));
}

// Stop -------------------------------------------------------------------------------------

void COrvelEngineRun::Stop()
{
    if (m_stopped) return;
    m_stopped = true;
    // A job that has ended keeps its end; there is nothing left to stop.
    if (m_jobEnded) return;
    if (IOrvelEngine* engine = GetOrvelEngine()) engine->StopJob(GetJobNumber(), 0);
    SetStatus(kRunStatusStopped);
    if (m_master) {
        m_master->OnSlaveFinished();
        return;
    }
    if (EngineManager* manager = GetEngineManager()) manager->AnalysisIsDone(this);
}

void COrvelEngineRun::StopAsSlave()
{
    // Stopped like any stop, so that a later stop or done call does not act again.
    if (m_stopped || m_jobEnded) return;
    m_stopped = true;
    if (IOrvelEngine* engine = GetOrvelEngine()) engine->StopJob(GetJobNumber(), 0);
    SetStatus(kRunStatusStopped);
    if (EngineManager* manager = GetEngineManager()) manager->AnalysisIsDone(this);
}

void COrvelEngineRun::SetMasterRun(CosimMasterRun* master)
{
    if (m_master) {
        BRV_ASSERT_TEXT(kSource, false, "m_MasterRun == 0");
        // The master replaced learns that this run is no longer its slave.
        if (master != m_master) m_master->OnSlaveReleased(GetRunID());
    }
    m_master = master;
}

long COrvelEngineRun::ForwardToEngine(const long& value)
{
    IOrvelEngine* engine = GetOrvelEngine();
    return engine ? engine->CosimForward(value) : 0;
}

// Polling and the end ------------------------------------------------------------------------

bool COrvelEngineRun::IsJobDone()
{
    IOrvelEngine* engine = GetOrvelEngine();
    if (!engine) return true;
    LONG done = 0;
    const HRESULT hr = engine->GetJobDone(GetJobNumber(), &done);
    if (SUCCEEDED(hr)) return done != 0;
    // The engine no longer answers (it died): what it said before it went is shown, then the
    // run ends as failed instead of waiting for an answer that never comes.
    win::com::PumpMessages(0);
    if (!m_jobEnded && !m_stopped) {
        m_jobEnded = true;
        SetStatus(kRunStatusFailed);
        PostEngineError(AString(_com_error(hr).ErrorMessage()));
        if (EngineManager* manager = GetEngineManager()) manager->AnalysisIsDone(this);
    }
    return true;
}

RunStatusType COrvelEngineRun::SimulationIsDone()
{
    SetText(AString());
    if (auto* instance = dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance()))
        instance->RefreshNoiseContributorDlgs();
    return EngineRun::SimulationIsDone();
}

bool COrvelEngineRun::BindSimulationSetup(const SolutionVariationKey& key)
{
    m_setup.reset();
    if (key.GetSimSetupKey() == id::invalidID) return true;
    auto* instance = dynamic_cast<DesignInstanceBase*>(GetDesignInstance());
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    auto* solutions = design ? dynamic_cast<OrvelSolutionMgr*>(design->GetISolutionMgr()) : nullptr;
    if (OrvelSimulationSetup* setup = solutions ? solutions->FindSimulationSetup(key.GetSimSetupKey()) : nullptr)
        m_setup = setup->GetSelfHandle();
    return true;
}

// The engine and the callbacks ----------------------------------------------------------------

IUnknown* COrvelEngineRun::CreateEngine(IUnknown*, bool& flag)
{
    flag = true;
    void* engine = nullptr;
    HRESULT hr = CreateEngineObject(&engine);
    IDesktop* desktop = GetDesktop();
    auto* instance = dynamic_cast<DesignInstanceBase*>(GetDesignInstance());
    if (!desktop && instance) desktop = instance->GetInstanceDesktop();
    if (!desktop || desktop->IsNonInteractive()) {
        // No one can be asked; the failure is still reported, or a batch run ends unexplained.
        if (FAILED(hr)) PostEngineError(LoadStringById(kCannotLoadEngineText));
        return FAILED(hr) ? nullptr : static_cast<IOrvelEngine*>(engine);
    }
    if (!g_locationOffered) {
        if (SUCCEEDED(hr)) return static_cast<IOrvelEngine*>(engine);
        g_locationOffered = true;
        hr = OfferEngineLocation(&engine);
    }
    if (FAILED(hr)) {
        PostEngineError(LoadStringById(kCannotLoadEngineText));
        return nullptr;
    }
    return static_cast<IOrvelEngine*>(engine);
}

HRESULT COrvelEngineRun::OfferEngineLocation(void** engine)
{
    const HRESULT failed = REGDB_E_CLASSNOTREG;
    IDesktop* desktop = GetDesktop();
    if (auto* instance = dynamic_cast<DesignInstanceBase*>(GetDesignInstance()); !desktop && instance)
        desktop = instance->GetInstanceDesktop();
    if (!desktop || desktop->MessageBox(LoadStringById(kLocateEngineText), AString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return failed;
    CFileDialog dialog(TRUE, AString(L"exe"), AString(), OFN_FILEMUSTEXIST,
                       AString(L"Executable Files (*.exe)|*.exe|All Files (*.*)|*.*|"));
    if (dialog.DoModal() != IDOK) return failed;
    const LongFileName chosen(dialog.GetPathName());
    if (!chosen.Exists()) return failed;
    // The chosen file runs without a shell: its path is the program, never parsed as a command.
    const std::wstring program = NativeWide(chosen);
    const std::wstring folder = NativeWide(LongFileName(chosen.GetDirectory()));
    HANDLE process = nullptr;
    if (!LaunchProcess(program, folder, L"\"" + program + L"\" -regserver", process)) return failed;
    // A chosen file that is not the engine may never end: it gets a bounded time, then it is ended.
    const auto until = std::chrono::steady_clock::now() + g_registrationLimit;
    DWORD exitCode = 0;
    bool ended = true;
    while (!IsProcessDone(process, &exitCode)) {
        if (std::chrono::steady_clock::now() >= until) {
            win::TerminateProcess(process, 1);
            ended = false;
            break;
        }
        Sleep(kRegistrationPoll);
    }
    CloseHandle(process);
    if (!ended) return failed;
    return CreateEngineObject(engine);
}

HRESULT COrvelEngineRun::CreateCallbacks()
{
    if (!m_solution) {
        CComObject<COrvelSolutionInterface>* solution = nullptr;
        const HRESULT hr = CComObject<COrvelSolutionInterface>::CreateInstance(&solution);
        if (FAILED(hr)) return hr;
        solution->AddRef();
        m_solution = solution;
        auto* instance = dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance());
        BRV_ASSERT_TEXT(kSource, instance, "dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance())");
        m_solution->SetDesignInstance(instance);
    }
    HRESULT hr = S_OK;
    if (!m_progress) {
        CComObject<COrvelProgressInterface>* progress = nullptr;
        hr = CComObject<COrvelProgressInterface>::CreateInstance(&progress);
        if (SUCCEEDED(hr)) {
            progress->AddRef();
            progress->SetRun(this);
            m_progress = progress;
        }
    }
    return hr;
}

HRESULT COrvelEngineRun::ReleaseCallbacks()
{
    // The engine may keep its references longer than the run lives: the objects forget the run.
    if (COrvelProgressInterface* progress = m_progress) {
        m_progress = nullptr;
        progress->SetRun(nullptr);
        progress->Release();
    }
    if (COrvelSolutionInterface* solution = m_solution) {
        m_solution = nullptr;
        solution->SetDesignInstance(nullptr);
        solution->Release();
    }
    return S_OK;
}

// Launch --------------------------------------------------------------------------------------

HRESULT COrvelEngineRun::Launch(const AString& netlistText)
{
    OrvelSimulationSetup* setup = GetSimulationSetup();
    IDesignInstance* instance = GetDesignInstance();
    if (!setup && !instance) return S_OK;
    m_variations.clear();
    LongFileName file;
    if (setup) {
        OrvelBaseSolution* main = setup->GetSolution();
        const long mainVersion = main ? main->GetVersionID() : 0;
        const AString key = GetKey().GetDesignVariationKey();
        for (const auto& entry : setup->GetSolutions()) {
            auto* solution = dynamic_cast<OrvelBaseSolution*>(entry.second);
            if (!BRV_ASSERT_TEXT(kSource, solution, "dynamic_cast<OrvelBaseSolution*>(solution)")) continue;
            OrvelSolutionVariation* variation = solution->GetVariation(key, solution->GetVersionID());
            if (!BRV_ASSERT_TEXT(kSource, variation, "variation")) {
                variation = dynamic_cast<OrvelSolutionVariation*>(
                    solution->CreateSolutionVariation(key, solution->GetVersionID()));
            }
            if (variation) m_variations.push_back(variation);
        }
        if (IsExperiment() && main) {
            BaseSolutionVariation* found = main->GetBaseSolutionVariation(key, mainVersion);
            if (!found) found = main->CreateSolutionVariation(key, mainVersion);
            auto* variation = dynamic_cast<OrvelSolutionVariation*>(found);
            if (BRV_ASSERT_TEXT(kSource, variation, "dynamic_cast<OrvelSolutionVariation*>(variation)"))
                variation->SetInstanceVariationKey(instance);
            main->SetActiveVariation(variation);
        }
        file = setup->GetNetlistFileName(key, mainVersion);
    } else if (m_master && instance) {
        AString item;
        if (auto* base = dynamic_cast<DesignInstanceBase*>(instance)) item = base->GetItemText();
        if (const size_t colon = item.find(L':'); colon != AString::npos) item[colon] = L'_';
        file = LongFileName(m_master->GetCosimFolder() + item + L"_cosim.sph");
    }
    if (file.IsEmpty()) return E_FAIL;

    // The netlist file, replaced; a write that fails stops the launch and is reported.
    const LongFileName folder(file.DirPath());
    if (!folder.IsEmpty() && !LFN_Exists(folder)) LFN_CreateDirectory(folder);
    {
        errno = 0;
        std::ofstream out(file.NativePath(), std::ios::binary | std::ios::trunc);
        const std::string text = netlistText.UTF8();
        if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            const int cause = errno;
            PostFileError(AString(L"The netlist file '") + file.FilePath() + L"' could not be written", cause);
            return E_FAIL;
        }
    }

    // A result file an earlier run left must not pass for this job's.
    const LongFileName stale(file.FilePath() + L"_temp.sdf");
    if (LFN_Exists(stale)) LFN_Delete(stale);

    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    IProject* project = base ? base->GetIProject() : nullptr;
    m_netlistPath = file.FilePath();
    const std::wstring netlistPath = NativeWide(file);
    BSTR netlist = WideBstr(netlistPath);
    BSTR projectText = WideBstr(project ? project->GetProjectName() : std::wstring());
    BSTR results = WideBstr(netlistPath + L"_temp.sdf");
    SetJobNumber(0);
    LONG job = 0;
    IOrvelEngine* engine = GetOrvelEngine();
    const HRESULT hr = engine ? engine->StartJob(m_progress, m_solution, netlist, projectText, results, &job) : E_POINTER;
    SetJobNumber(job);
    SysFreeString(netlist);
    SysFreeString(projectText);
    SysFreeString(results);
    if (FAILED(hr)) PostEngineError(AString(_com_error(hr).ErrorMessage()));
    return hr;
}

// Completion ----------------------------------------------------------------------------------

void COrvelEngineRun::OnJobDone(bool succeeded)
{
    m_jobEnded = true;
    if (!succeeded) {
        SetStatus(kRunStatusFailed);
        return;
    }
    // A job that left no result file did not succeed, whatever its done call said.
    const LongFileName written(m_netlistPath + L"_temp.sdf");
    if (m_netlistPath.IsEmpty() || !written.Exists()) {
        SetStatus(kRunStatusFailed);
        PostFileError(AString(L"The simulator engine's result file '") + written.FilePath() +
                          L"' could not be put in place: the simulator engine did not write it",
                      0);
        return;
    }
    // Nor did a run that showed an error: its netlist or the engine said that something went
    // wrong, and its result is not taken for a good one.
    if (ShowedErrors()) {
        SetStatus(kRunStatusFailed);
        PostFileError(AString(L"The simulator engine's result file '") + written.FilePath() +
                          L"' was not put in place: the run reported errors",
                      0);
        return;
    }
    // Nor did one whose result file does not read, or does not answer the setup and the
    // design: it must not replace the variation's earlier results, which stay as they were.
    AString problem;
    if (!CheckResultFile(written, GetResultDemands(), problem)) {
        SetStatus(kRunStatusFailed);
        PostResultFileError(written, problem);
        return;
    }
    // The copy goes through a temporary file renamed into place: a copy that fails leaves
    // the earlier file whole.
    errno = 0;
    if (!LFN_Copy(written, LongFileName(m_netlistPath + L".sdf"), kLFNCopyReplace)) {
        const int cause = errno;
        SetStatus(kRunStatusFailed);
        PostFileError(AString(L"The simulator engine's result file '") + written.FilePath() +
                          L"' could not be put in place",
                      cause);
        return;
    }
    SetStatus(kRunStatusSucceeded);
    PublishResults();
}

namespace {

// How a result file's analysis type reads in a message.
AString TypeText(const std::string& type)
{
    std::string shown;
    for (unsigned char c : type)
        if (c >= 0x20 && c < 0x7f)
            shown += static_cast<char>(c);
        else
            shown += "?";
    return AString::FromUTF8(shown);
}

}  // namespace

namespace {

// A list of names as a message shows it: "A, B".
AString JoinNames(const std::vector<AString>& names)
{
    AString text;
    for (const AString& name : names) text += (text.IsEmpty() ? AString() : AString(L", ")) + name;
    return text;
}

// A count and its noun: "1 port", "3 ports".
AString Counted(size_t count, const wchar_t* noun)
{
    return AString::Format(L"%u %s%s", static_cast<unsigned>(count), noun, count == 1 ? L"" : L"s");
}

// A frequency as a message shows it: "2.4 GHz".
AString FrequencyText(double hertz)
{
    const double size = std::fabs(hertz);
    const auto [scale, unit] = size >= 1e9 ? std::pair{1e9, L"GHz"}
                               : size >= 1e6 ? std::pair{1e6, L"MHz"}
                               : size >= 1e3 ? std::pair{1e3, L"kHz"}
                                             : std::pair{1.0, L"Hz"};
    return AString::Format(L"%g %s", hertz / scale, unit);
}

// A time as a message shows it: "5 ns".
AString TimeText(double seconds)
{
    const double size = std::fabs(seconds);
    const auto [scale, unit] = size == 0 || size >= 1 ? std::pair{1.0, L"s"}
                               : size >= 1e-3         ? std::pair{1e-3, L"ms"}
                               : size >= 1e-6         ? std::pair{1e-6, L"us"}
                               : size >= 1e-9         ? std::pair{1e-9, L"ns"}
                               : size >= 1e-12        ? std::pair{1e-12, L"ps"}
                                                      : std::pair{1e-15, L"fs"};
    return AString::Format(L"%g %s", seconds / scale, unit);
}

// Whether two frequencies are the same within the result data's tolerance.
bool SameFrequency(double a, double b) { return std::fabs(a - b) < (std::fabs(a) + std::fabs(b)) * 5e-10 + 1e-20; }

// A value of a setup in units of `unitType` (a tone's frequency, a time): a number with an
// optional unit, or an expression over the design's variables at the variation's values; NaN
// when it is neither (a value over a variable the variation does not fix).
double SetupValue(const AString& text, const AString& variationKey, int unitType)
{
    const int units = Units::GetDefaultUnits(unitType);
    double value = 0;
    if (Units::TextToFloat(text, value, units)) return value;
    VariationKeyVariableServer server(variationKey);
    VariableNameSpace scope(&server, 0, 1);
    AString error;
    std::unique_ptr<Expression> expression = Expression::Parse(text, nullptr, error);
    if (!expression) return std::numeric_limits<double>::quiet_NaN();
    expression->SetDefaultUnits(units);
    value = expression->GetValue();
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

// The frequency of a tone of a setup.
double ToneFrequency(const AString& text, const AString& variationKey)
{
    return SetupValue(text, variationKey, Units::kFrequency);
}

// Whether a network analysis holds exactly the design's ports, numbered as the design
// numbers them; else what it holds instead. Port names compare without regard to case, as
// the netlist's names do.
bool PortsFit(const std::vector<AString>& held, const std::vector<AString>& design, AString& problem)
{
    if (held.size() != design.size()) {
        problem = AString::Format(L"it holds %s, the design has %u", Counted(held.size(), L"port"),
                                  static_cast<unsigned>(design.size()));
        return false;
    }
    bool same = true, sameSet = true;
    for (size_t i = 0; i < held.size(); ++i) {
        same = same && held[i].CompareNoCase(design[i]) == 0;
        sameSet = sameSet && std::any_of(design.begin(), design.end(),
                                         [&](const AString& name) { return name.CompareNoCase(held[i]) == 0; });
    }
    if (same) return true;
    problem = sameSet ? AString::Format(L"it numbers its ports %s, the design %s", JoinNames(held), JoinNames(design))
                      : AString::Format(L"it holds ports %s, the design has %s", JoinNames(held), JoinNames(design));
    return false;
}

// Whether the tones of an analysis (or of one of its operating points) are the setup's
// tones with at least their harmonics.
bool TonesFit(const std::vector<int>& orders, const std::vector<double>& frequencies,
              const COrvelEngineRun::ResultDemands& demands, AString& problem)
{
    if (demands.harmonics.empty()) return true;
    if (orders.size() != demands.harmonics.size()) {
        problem = AString::Format(L"it holds %s, the setup has %u", Counted(orders.size(), L"tone"),
                                  static_cast<unsigned>(demands.harmonics.size()));
        return false;
    }
    for (size_t i = 0; i < orders.size(); ++i) {
        const unsigned tone = static_cast<unsigned>(i + 1);
        if (i < demands.tones.size() && !std::isnan(demands.tones[i])) {
            if (i >= frequencies.size()) {
                problem = AString::Format(L"it gives no frequency of tone %u, the setup's is %s", tone,
                                          FrequencyText(demands.tones[i]));
                return false;
            }
            if (!SameFrequency(frequencies[i], demands.tones[i])) {
                problem = AString::Format(L"its tone %u is %s, the setup's is %s", tone, FrequencyText(frequencies[i]),
                                          FrequencyText(demands.tones[i]));
                return false;
            }
        }
        if (orders[i] < demands.harmonics[i]) {
            problem = AString::Format(L"it holds the harmonics of tone %u up to %d, the setup asks for %d", tone,
                                      orders[i], demands.harmonics[i]);
            return false;
        }
    }
    return true;
}

// Whether an analysis holds the setup's tones: its own (harmonic balance, envelope,
// oscillator), or those of every operating point it holds (time-varying noise, transfer
// function), and at least one operating point.
bool AnalysisTonesFit(const OrvelSolutionBaseData& analysis, const COrvelEngineRun::ResultDemands& demands,
                      AString& problem)
{
    if (demands.harmonics.empty()) return true;
    if (const auto* tones = dynamic_cast<const OrvelSolutionHBData*>(&analysis))
        return TonesFit(tones->GetMaxOrders(), tones->GetToneFrequencies(), demands, problem);
    bool any = false;
    if (const auto* noise = dynamic_cast<const OrvelSolutionTVNoiseData*>(&analysis))
        for (size_t i = 0; i < noise->GetOperatingPointCount(); ++i)
            if (const OrvelSolutionHBData* point = noise->GetOperatingPoint(i)) {
                any = true;
                if (!TonesFit(point->GetMaxOrders(), point->GetToneFrequencies(), demands, problem)) return false;
            }
    if (any) return true;
    problem = AString::Format(L"it holds no tones, the setup has %u", static_cast<unsigned>(demands.harmonics.size()));
    return false;
}

// Whether an analysis holds every point of every sweep of the setup, each within the result
// data's tolerance.
bool SweepsFit(const OrvelSolutionBaseData& analysis, const COrvelEngineRun::ResultDemands& demands,
               AString& problem)
{
    for (const COrvelEngineRun::ResultDemands::Sweep& sweep : demands.sweeps) {
        if (sweep.values.empty()) continue;
        const std::vector<double>* held = analysis.FindSweepValues(sweep.name);
        if (!held) {
            problem = AString::Format(L"it holds no sweep of %s, the setup sweeps it over %s", sweep.name,
                                      Counted(sweep.values.size(), L"point"));
            return false;
        }
        std::vector<double> sorted(*held);
        std::sort(sorted.begin(), sorted.end());
        size_t missing = 0;
        double first = 0;
        for (const double value : sweep.values) {
            double lower = 0, upper = 0;
            OrvelSolutionBaseData::ToleranceBounds(value, lower, upper);
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), lower);
            if (at != sorted.end() && *at <= upper) continue;
            if (missing++ == 0) first = value;
        }
        if (missing == 0) continue;
        const bool frequency = sweep.name.EqualsNoCase(AString(val::kIntrinsicF));
        problem = AString::Format(L"its sweep of %s lacks %u of the setup's %s, the first at %s", sweep.name,
                                  static_cast<unsigned>(missing), Counted(sweep.values.size(), L"point"),
                                  frequency ? FrequencyText(first) : AString::Format(L"%g", first));
        return false;
    }
    return true;
}

// The setup's sweeps a report of its kind takes in a domain, at the values the setup asks
// for, each as the result data names it; the frequency first, as the reports' x.
std::vector<const COrvelEngineRun::ResultDemands::Sweep*> ReportSweeps(const COrvelEngineRun::ResultDemands& demands,
                                                                       int domain)
{
    std::vector<const COrvelEngineRun::ResultDemands::Sweep*> sweeps;
    for (const COrvelEngineRun::ResultDemands::Sweep& sweep : demands.sweeps)
        if (!sweep.values.empty() && OrvelSimDataExtractor::IsSweepAllowedInDomain(demands.kind, sweep.name, domain))
            sweeps.push_back(&sweep);
    std::stable_partition(sweeps.begin(), sweeps.end(),
                          [](const auto* sweep) { return sweep->name.EqualsNoCase(AString(val::kIntrinsicF)); });
    return sweeps;
}

// The categories of the quantities named after the voltages and currents a result file
// names. The other lists name every quantity of the analysis's kind, whether the file holds it
// or not (a network's Z or ABCD parameters): one of those without values is no damage.
bool IsElementCategory(const AString& category)
{
    for (const wchar_t* element : {L"Voltage", L"Current", L"IQ Voltage", L"IQ Current", L"Conste IQ Voltage",
                                   L"Conste IQ Current"})
        if (category.EqualsNoCase(AString(element))) return true;
    return false;
}

// The quantities the reader lists for an analysis in a domain, by category: its own and, for
// an analysis with operating points (time-varying noise, transfer function), those of its
// first operating point, whose voltages and currents its reports show.
std::map<AString, std::vector<AString>, AStringLessNoCase> ListedQuantities(OrvelSolutionData& data,
                                                                           const AString& name,
                                                                           OrvelSolutionBaseData& analysis,
                                                                           const AString& domain)
{
    std::vector<OrvelSolutionBaseData*> lists{&analysis};
    if (auto* noise = dynamic_cast<OrvelSolutionTVNoiseData*>(&analysis); noise && noise->GetOperatingPointCount() > 0)
        if (OrvelSolutionHBData* point = noise->GetOperatingPoint(0)) lists.push_back(point);
    std::map<AString, std::vector<AString>, AStringLessNoCase> listed;
    std::vector<AString> names;
    for (OrvelSolutionBaseData* list : lists)
        for (const auto& [bucket, categories] : list->GetCatalogue())
            for (const auto& [category, unused] : categories) {
                if (list == &analysis)
                    data.GetQuantityNames(name, domain, category, names);
                else
                    list->GetQuantityNames(domain, category, names);
                std::vector<AString>& all = listed[category];
                for (const AString& quantity : names)
                    if (std::find(all.begin(), all.end(), quantity) == all.end()) all.push_back(quantity);
            }
    return listed;
}

// Whether the times of a time-domain curve run over the setup's span with no step coarser
// than the setup's (a finer one, or one the engine varied below it, fits); else why not.
bool TimesFit(std::vector<double> x, const COrvelEngineRun::ResultDemands::Times& times, AString& problem)
{
    std::sort(x.begin(), x.end());
    x.erase(std::unique(x.begin(), x.end()), x.end());
    if (x.empty()) return true;
    const double tolerance = std::max({std::fabs(times.step), std::fabs(times.stop), std::fabs(times.start)}) * 1e-9;
    if (x.front() > times.start + tolerance || x.back() < times.stop - tolerance) {
        problem = AString::Format(L"its times run from %s to %s, the setup's from %s to %s", TimeText(x.front()),
                                  TimeText(x.back()), TimeText(times.start), TimeText(times.stop));
        return false;
    }
    if (times.step <= 0) return true;
    double widest = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < times.stop + tolerance && x[i] > times.start - tolerance) widest = std::max(widest, x[i] - x[i - 1]);
    if (widest > times.step * (1 + 1e-6) + tolerance) {
        problem = AString::Format(L"its time step reaches %s, the setup's is %s", TimeText(widest), TimeText(times.step));
        return false;
    }
    return true;
}

// The names of quantities as a message lists them: at most a few, then how many more.
AString QuantityList(const std::vector<COrvelEngineRun::ResultDemands::Quantity>& quantities)
{
    std::vector<AString> names;
    for (const auto& quantity : quantities)
        if (std::none_of(names.begin(), names.end(), [&](const AString& name) { return name == quantity.name; }))
            names.push_back(quantity.name);
    constexpr size_t kShown = 4;
    if (names.size() <= kShown) return JoinNames(names);
    const size_t more = names.size() - kShown;
    names.resize(kShown);
    return JoinNames(names) + AString::Format(L" and %u more", static_cast<unsigned>(more));
}

// Reads the quantities an analysis lists the way the setup's reports read them, through the
// reports' own reader and with the settings a new trace has: in every domain the reports
// show, along the domain's x (its time or spectrum, else the setup's first sweep shown there),
// one curve per value of the setup's other sweeps. Every quantity is read at the first values
// of those sweeps, and the first quantity of each category at all of them, so that every point
// and every quantity is read once at least. A voltage or current the file names must give
// values; false with the first that gives none. Then every quantity the setup's reports read,
// and one of those its output catalogue offers at least, must give values at the first values
// of the sweeps; and the curves along the time of a time-domain setup must cover its span.
// (A program check of the reader is for the caller's assertion capture to tell.)
bool ReadsAsReports(OrvelSolutionData& data, const AString& name, OrvelSolutionBaseData& analysis,
                    const COrvelEngineRun::ResultDemands& demands, AString& problem)
{
    if (!demands.domains) return true;
    data.SetHarmonicCycles(name, COrvelHarmonicTrace().m_CycleCount);
    const TransientTimeSpan span = TransientTimeSpan::TraceDefault();
    data.SetTransientSpectrumSettings(name, span.Start.GetValue(), span.End.GetValue(), span.MaxHarmonic,
                                      span.Samples, demands.integrationMethod);
    const auto* smallSignal = dynamic_cast<const OrvelSolutionSmallSignalData*>(&analysis);
    const AString frequency(val::kIntrinsicF);
    const AString kindName = GetAnalysisKindName(demands.kind);
    std::vector<double> x, y, im;
    // The domains the reports show, then those only a report of the setup reads.
    std::vector<int> domains = *demands.domains;
    const size_t shown = domains.size();
    for (const auto& quantity : demands.reported)
        if (std::find(domains.begin(), domains.end(), quantity.domain) == domains.end())
            domains.push_back(quantity.domain);
    bool offeredHeld = false;
    for (size_t d = 0; d < domains.size(); ++d) {
        const int domain = domains[d];
        const AString domainName = rep::GetDomainName(domain);
        std::vector<const COrvelEngineRun::ResultDemands::Sweep*> sweeps = ReportSweeps(demands, domain);
        AString along;
        std::vector<double> alongValues;
        const wchar_t* special = OrvelSimDataExtractor::GetSpecialSweepName(domain);
        if (special) {
            along = AString(special);
        } else if (smallSignal && OrvelSimDataExtractor::IsSweepAllowedInDomain(demands.kind, frequency, domain)) {
            // Small-signal data along their frequencies, as a frequency sweep's report reads
            // them (at the frequencies the setup asks for, else at every one they hold).
            along = frequency;
            alongValues = smallSignal->GetFrequencies();
            if (!sweeps.empty() && sweeps.front()->name.EqualsNoCase(frequency)) {
                alongValues = sweeps.front()->values;
                sweeps.erase(sweeps.begin());
            }
        } else if (!sweeps.empty()) {
            along = sweeps.front()->name;
            alongValues = sweeps.front()->values;
            sweeps.erase(sweeps.begin());
        }
        // Curves along the time: those of a time-domain setup cover its span (not the
        // waveform the reports sample over the carrier from an envelope).
        const bool timed = demands.times && special && AString(special) == AString(val::kIntrinsicTime) &&
                           domain != quantity_names::kTransientTimeDomain;
        auto at = [&](size_t curve, AString* text) {
            Variation point;
            for (size_t i = 0, rest = curve; i < sweeps.size(); ++i) {
                const double value = sweeps[i]->values[rest % sweeps[i]->values.size()];
                rest /= sweeps[i]->values.size();
                point[sweeps[i]->name] = value;
                if (text)
                    *text += AString::Format(L"%s%s=%g", text->IsEmpty() ? L" at " : L", ", sweeps[i]->name, value);
            }
            return point;
        };
        // The number of values of a quantity's curve; -1 when the result does not hold it.
        auto read = [&](const AString& quantity, const Variation& point) {
            bool complex = false;
            AString found;
            if (!data.GetQuantityInfo(name, domainName, quantity, complex, found)) return -1;
            return complex ? data.GetComplexCurve(name, domainName, quantity, point, along, alongValues, x, y, im)
                           : data.GetRealCurve(name, domainName, quantity, point, along, alongValues, x, y);
        };
        size_t curves = 1;
        for (const auto* sweep : sweeps) curves *= sweep->values.size();
        if (d < shown)
            for (const auto& [category, names] : ListedQuantities(data, name, analysis, domainName))
                for (size_t n = 0; n < names.size(); ++n)
                    for (size_t curve = 0; curve < (n == 0 ? curves : 1); ++curve) {
                        AString atText;
                        const Variation point = at(curve, &atText);
                        const int count = read(names[n], point);
                        if (count < 0 || !IsElementCategory(category)) continue;
                        if (count > 0) {
                            if (timed && !TimesFit(x, *demands.times, problem)) {
                                problem = AString::Format(L"%s (%s in the domain %s%s)", problem, names[n], domainName,
                                                          atText);
                                return false;
                            }
                            continue;
                        }
                        problem = AString::Format(L"its %s analysis %s gives no values of %s in the domain %s%s",
                                                  kindName, name, names[n], domainName, atText);
                        return false;
                    }
        // What the setup's reports read, and what its output catalogue offers.
        AString atText;
        const Variation first = at(0, &atText);
        for (const auto& quantity : demands.reported) {
            if (quantity.domain != domain || read(quantity.result, first) > 0) continue;
            problem = AString::Format(L"its %s analysis %s holds no values of %s in the domain %s%s, which report "
                                      L"'%s' reads",
                                      kindName, name, quantity.name, domainName, atText, quantity.report);
            return false;
        }
        if (d < shown)
            for (const auto& quantity : demands.offered)
                offeredHeld = offeredHeld || (quantity.domain == domain && read(quantity.result, first) > 0);
    }
    if (!demands.offered.empty() && !offeredHeld) {
        problem = AString::Format(L"its %s analysis %s holds none of the quantities the setup's outputs offer (%s)",
                                  kindName, name, QuantityList(demands.offered));
        return false;
    }
    return true;
}

}  // namespace

COrvelEngineRun::ResultDemands COrvelEngineRun::GetResultDemands() const
{
    ResultDemands demands;
    OrvelSimulationSetup* setup = GetSimulationSetup();
    if (!setup) return demands;
    demands.kind = setup->GetAnalysisKind();
    std::vector<OrvelBaseSolution*> solutions;
    for (OrvelSolutionVariation* variation : m_variations)
        if (OrvelBaseSolution* solution = variation ? variation->GetOrvelSolution() : nullptr)
            if (std::find(solutions.begin(), solutions.end(), solution) == solutions.end()) solutions.push_back(solution);
    if (solutions.empty())
        if (OrvelBaseSolution* solution = setup->GetSolution()) solutions.push_back(solution);
    demands.solutions.assign(solutions.begin(), solutions.end());
    if (OrvelSimDataExtractor* extractor = setup->GetSolution() ? setup->GetSolution()->GetDataExtractor() : nullptr) {
        std::vector<AString> domains;
        extractor->GetDomainNames(domains, quantity_names::kStandardReport);
        demands.domains.emplace();
        for (const AString& domain : domains)
            if (const int id = OrvelSimDataExtractor::GetDomainIdOfName(domain)) demands.domains->push_back(id);
        // The voltages and currents the output catalogue offers in those domains (a linear
        // network analysis answers with its network data, which the network checks ask for).
        std::vector<AString> names;
        if (demands.kind != kAnalysisLNA)
            for (const int domain : *demands.domains)
                for (const int category : {kVoltageCategory, kCurrentCategory}) {
                    names.clear();
                    extractor->GetCategoryQuantityNames(names, rep::GetCategoryName(category), domain,
                                                        quantity_names::kStandardReport);
                    for (const AString& quantity : names) {
                        AString result = quantity;
                        extractor->GetResultQuantityName(result, domain);
                        demands.offered.push_back({quantity, result, domain, AString()});
                    }
                }
    }
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance());
    COrvelSimDesign* design = instance ? instance->GetOrvelSimDesign() : nullptr;
    // What the instance's reports of the run's solutions read, of the quantities the output
    // catalogue names.
    auto* designBase = dynamic_cast<DesignBase*>(design);
    if (DesignReports* reports = designBase ? DesignReports::Of(designBase, false) : nullptr)
        for (const Report2D* report : reports->GetReports(GetDesignInstance()))
            for (const auto& trace : report->GetTraces()) {
                const SolutionPointSet* set = trace ? trace->GetSolutionPointSet() : nullptr;
                const TraceComponent* y = trace ? trace->GetYComponent() : nullptr;
                if (!set || !y) continue;
                const auto solution = std::find_if(solutions.begin(), solutions.end(), [&](const OrvelBaseSolution* s) {
                    return s->GetID() == set->GetSolutionID();
                });
                OrvelSimDataExtractor* extractor = solution != solutions.end() ? (*solution)->GetDataExtractor() : nullptr;
                if (!extractor) continue;
                ResultDemands::Quantity quantity{y->GetQuantityName(), y->GetQuantityName(),
                                                 y->GetSimValueContext().GetDomainID(), report->GetTitle()};
                bool catalogued = false;
                for (const int kind : {0, 1, 4, 6, 8, 10, 11, 12}) {
                    const auto& names = extractor->GetQuantitySetForContext(kind, quantity.domain);
                    if (const auto at = names.find(quantity.name); at != names.end()) {
                        quantity.result = at->second;
                        catalogued = true;
                        break;
                    }
                }
                if (catalogued && std::none_of(demands.reported.begin(), demands.reported.end(), [&](const auto& q) {
                        return q.name == quantity.name && q.domain == quantity.domain;
                    }))
                    demands.reported.push_back(std::move(quantity));
            }
    if (design) demands.integrationMethod = design->GetIntegrationMethod();
    if (design && demands.kind == kAnalysisLNA) {
        std::vector<AString> names;
        std::vector<AComplex> impedances;
        design->GetPortNamesAndImpedances(names, impedances);
        demands.ports = std::move(names);
    }
    // The setup's tones and harmonics. (An oscillator's own tone is only the guess the engine
    // starts from, and its reports read the oscillation found.)
    COrvelSimSetup* block = setup->GetSimSetup();
    const AString key = GetKey().GetDesignVariationKey();
    if (block) {
        block->GetMaxHarmonics(demands.harmonics);
        std::vector<AString> tones;
        block->GetToneTexts(tones);
        for (const AString& tone : tones)
            demands.tones.push_back(tone.IsEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                                   : ToneFrequency(tone, key));
        // A setup that names no tones asks nothing of the result's.
        if (tones.empty()) demands.harmonics.clear();
        // The span of a time-domain setup: a transient setup's statement pair from 0, an
        // envelope setup's start (0 when empty), stop and step.
        ResultDemands::Times times;
        bool timed = false;
        auto time = [&](const AString& text) { return SetupValue(text, key, Units::kTime); };
        if (const auto* transient = dynamic_cast<const CTransientSetup*>(block)) {
            if (const auto* pair = transient->GetStatementPair()) {
                times.step = time(pair->first);
                times.stop = time(pair->second);
                timed = true;
            }
        } else if (const auto* envelope = dynamic_cast<const CEnvelopeSetup*>(block)) {
            times.start = envelope->GetTimeStart().IsEmpty() ? 0 : time(envelope->GetTimeStart());
            times.stop = time(envelope->GetTimeStop());
            times.step = envelope->GetTimeStep().IsEmpty() ? 0 : time(envelope->GetTimeStep());
            timed = true;
        }
        if (timed && std::isfinite(times.start) && std::isfinite(times.stop) && times.start <= times.stop) {
            if (!std::isfinite(times.step) || times.step < 0) times.step = 0;
            demands.times = times;
        }
    }
    // Every sweep of the setup at the values the reports ask the result for: a temperature in
    // the result data's unit, a project variable under the result data's name of it.
    auto* base = instance ? dynamic_cast<DesignBase*>(instance->GetOrvelSimDesign()) : nullptr;
    ICircuit* circuit = base ? base->GetICircuit() : nullptr;
    const IVariableServer* variables = circuit ? circuit->GetVariableScope() : nullptr;
    for (const SweepDefinition* definition : setup->GetSweepDefinitions()) {
        if (!definition) continue;
        std::unique_ptr<Sweep> sweep(definition->CreateSweep(variables, true));
        if (!sweep) continue;
        ResultDemands::Sweep demand;
        demand.name = definition->GetVariableName();
        const bool temperature = demand.name.EqualsNoCase(AString(val::kIntrinsicTemp));
        if (demand.name.EqualsNoCase(AString(val::kIntrinsicFrequency))) demand.name = AString(val::kIntrinsicF);
        if (!demand.name.empty() && demand.name.front() == L'$') demand.name = AString(L"_") + demand.name;
        std::vector<AString> texts;
        sweep->GetValuesText(texts);
        for (const AString& text : texts) {
            const double value = FloatValue(text, Units::kNoUnit).GetValue();
            if (!std::isfinite(value)) continue;
            demand.values.push_back(temperature ? Units::ConvertFromSI(value, Units::kCelsius) : value);
        }
        demands.sweeps.push_back(std::move(demand));
    }
    return demands;
}

bool COrvelEngineRun::CheckResultFile(const LongFileName& file, const ResultDemands& demands, AString& problem)
{
    // Analyses of a type the engine does not write (a damaged file) are refused before any
    // data object is made of the file.
    std::vector<std::string> types;
    std::string unused;
    if (OrvelSolutionData::ReadAnalysisTypes(file.FilePath(), types, unused))
        for (size_t i = 0; i < types.size(); ++i)
            if (!IsKnownAnalysisType(types[i])) {
                problem = AString::Format(L"its analysis %u is of type '%s', which the simulator engine does not write",
                                          static_cast<unsigned>(i + 1), TypeText(types[i]));
                return false;
            }
    // A program check of the reader while it reads the file is a result the reports cannot
    // take: the file is refused, and the check is told as the reason, not shown.
    brv::ScopedAssertCapture checks;
    OrvelSolutionData data(file.FilePath());
    if (!data.Load()) {
        problem = AString::FromUTF8(data.GetLoadError());
        if (problem.IsEmpty()) problem = AString(L"it is not a result file");
        return false;
    }
    for (const OrvelSolutionData::AnalysisRecord& record : data.GetAnalysisRecords())
        if (record.status == OrvelSolutionData::AnalysisRecord::kUnreadable) {
            problem = AString::Format(L"its analysis %u (%s) cannot be read", record.index + 1, record.type);
            return false;
        }
    if (demands.kind < 0 || demands.kind >= kAnalysisUnknown) return true;
    const AString wanted = GetAnalysisKindName(demands.kind);
    for (const OrvelBaseSolution* solution : demands.solutions) {
        // The analysis the solution's reports read: the one of its name, nothing else.
        const AString name = solution->GetAnalysisName();
        OrvelSolutionBaseData* analysis = solution->FindOwnAnalysis(data);
        if (!analysis) {
            std::vector<AString> held;
            for (const OrvelSolutionData::AnalysisRecord& record : data.GetAnalysisRecords())
                if (record.status == OrvelSolutionData::AnalysisRecord::kLoaded) held.push_back(record.name);
            const wchar_t* noun = held.size() == 1 ? L"analysis" : L"analyses";
            problem = held.empty() ? AString::Format(L"it holds no analysis, the setup reads %s", name)
                                   : AString::Format(L"it holds %s %s, the setup reads %s", noun, JoinNames(held), name);
            return false;
        }
        AString type;
        for (const OrvelSolutionData::AnalysisRecord& record : data.GetAnalysisRecords())
            if (record.index == static_cast<uint32_t>(analysis->GetAnalysisIndex())) type = record.type;
        if (type != wanted) {
            problem = AString::Format(L"its analysis %s is a %s analysis, not the %s analysis the setup asks for", name,
                                      TypeText(type.UTF8()), wanted);
            return false;
        }
        std::string missing = data.MissingResults(name);
        if (missing.empty()) missing = data.NonFiniteResults(name);
        if (!missing.empty()) {
            problem = AString::Format(L"its %s analysis %s holds %s", wanted, name, AString::FromUTF8(missing));
            return false;
        }
        if (demands.ports) {
            std::vector<AString> ports;
            analysis->GetPortNames(ports);
            if (!PortsFit(ports, *demands.ports, problem)) return false;
        }
        if (!AnalysisTonesFit(*analysis, demands, problem)) return false;
        if (!SweepsFit(*analysis, demands, problem)) return false;
        if (demands.domains && demands.domains->empty()) {
            problem = AString::Format(L"the setup sweeps nothing, and its reports show nothing of its %s analysis %s",
                                      wanted, name);
            return false;
        }
        if (!ReadsAsReports(data, name, *analysis, demands, problem)) return false;
        if (checks.Count() > 0) {
            const brv::AssertReport& first = checks.Reports().front();
            problem = AString::Format(L"its %s analysis %s does not read as the reports read it (%s, line %d: %s)",
                                      wanted, name, AString::FromUTF8(first.source), first.line,
                                      AString::FromUTF8(first.expression));
            return false;
        }
    }
    return true;
}

void COrvelEngineRun::MarkMessages()
{
    m_messageMarks.clear();
    for (MessageWindow* window : {GetMessageSink(), GetDesktopMessageHandler()})
        if (window && std::none_of(m_messageMarks.begin(), m_messageMarks.end(),
                                   [&](const auto& mark) { return mark.first == window; }))
            m_messageMarks.emplace_back(window, window->GetCount());
}

bool COrvelEngineRun::ShowedErrors() const
{
    for (const auto& [window, before] : m_messageMarks) {
        const std::vector<DesktopMessage>& shown = window->GetMessages();
        for (size_t i = std::min(before, shown.size()); i < shown.size(); ++i)
            if (shown[i].GetMessage().GetSeverity() == BrevixMessage::kError) return true;
    }
    return false;
}

void COrvelEngineRun::PostResultFileError(const LongFileName& file, const AString& problem)
{
    BrevixMessage message(BrevixMessage::kError, kMessageLibrary, kLoadFailedIndex, kLoadFailedId, kElementType);
    message.AddArgument(file.FilePath());
    message.AddArgument(problem);
    PostToDesktop(message);
}

void COrvelEngineRun::PostFileError(const AString& sentence, int cause)
{
    BrevixMessage message(BrevixMessage::kError, kMessageLibrary, kEngineErrorEntry, kFileFailedId, kElementType);
    message.AddArgument(sentence + (cause ? AString(L": ") + AString::FromUTF8(std::strerror(cause)) : AString()) +
                        L".");
    PostToDesktop(message);
}

void COrvelEngineRun::PublishResults()
{
    auto* base = dynamic_cast<DesignInstanceBase*>(GetDesignInstance());
    const bool accumulating = IsExperiment() && GetExperimentKind() == kAccumulatingExperiment;
    if (accumulating && base) base->AccumulateAllReports(true, 0x7fff);
    if (auto* instance = dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance())) {
        COrvelSimDesign* design = instance->GetOrvelSimDesign();
        OrvelSimSolutionMgr* solutions = design ? design->GetSolutionMgr() : nullptr;
        OrvelSimulationSetup* setup = GetSimulationSetup();
        COrvelSimSetup* block = setup ? setup->GetSimSetup() : nullptr;
        AString filter;
        std::vector<AString> names;
        auto* manager = dynamic_cast<COrvelEngineMgr*>(GetEngineManager());
        if (IsExperiment() && manager && manager->GetSolverInfo(GetDesignInstance(), names))
            filter = CCSCircuit::FilterParameterAssignments(GetKey().GetDesignVariationKey(), names);
        DesignDerivedDataManager* derived = design ? design->GetDerivedDataManager() : nullptr;
        for (OrvelSolutionVariation* variation : m_variations) {
            OrvelBaseSolution* solution = variation ? variation->GetOrvelSolution() : nullptr;
            if (!BRV_ASSERT_TEXT(kSource, solution, "dynamic_cast<OrvelBaseSolution*>(solution)")) continue;
            solution->ResetOverrideIsValid();
            if (block && design) design->UpdatePortImpedances(variation, block);
            if (solutions) solutions->SaveVariationResults(variation->GetSolutionVariationKey());
            if (derived) derived->RegisterSolution(solution->GetID());
            const NullDefinition definition;
            VariableValues values;
            variation->GetVariableValues(values);
            CQuotaProgressMonitor monitor(instance->GetInstanceDesktop(), AString(L"Updating reports..."));
            // The reports' point sets take the setup's sweeps as this run solved them.
            if (filter.IsEmpty())
                if (OrvelSimDataExtractor* extractor = solution->GetDataExtractor()) extractor->RebuildPointSetSweeps();
            if (derived) {
                if (filter.IsEmpty())
                    derived->OnNewSolution(solution->GetID(), definition, values, solution->GetVersionID(), false,
                                           nullptr, false, &monitor, true);
                else {
                    solution->SetUpdateInProgress(true);
                    variation->SetUpdateInProgress(true);
                    derived->OnNewSolution(solution->GetID(), definition, values, solution->GetVersionID(), true,
                                           &filter, false, &monitor, true);
                    solution->SetUpdateInProgress(false);
                    variation->SetUpdateInProgress(false);
                }
            }
            instance->NotifyChildrenOfNewSolutionData(solution->GetID());
        }
        instance->SynchronizeInstance(nullptr);
    }
    DesignBase* design = base ? base->GetDesignBase() : nullptr;
    DesignMessageHandler* handler = design ? design->GetIMessageHandler() : nullptr;
    if (handler && handler->GetMessageCount() > 0)
        handler->FlushMessages(kFlushCode, true, BrevixCommandContext(base->GetIProject(), nullptr, base, AString()));
    if (accumulating && base) base->AccumulateAllReports(true, -1);
}
