// One simulation run of one analysis setup on one design variation: the host's run base
// drives it (bind the setup, create the engine, create the callbacks, launch, poll, stop,
// release). It writes the netlist file the engine reads, starts the engine's job, and when
// the engine reports the job's end puts the result file in place and lets every solution
// variation of the run publish its new data to the reports. It can also run as the slave
// of a co-simulation master of another product.
#pragma once

#include "engine/CircuitEngineManager.h"
#include "platform/host/solution/EngineRun.h"
#include "platform/win/Atl.h"
#include "setups/AnalysisKind.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct IOrvelEngine;
class BrevixMessage;
class LongFileName;
class MessageWindow;
class COrvelProgressInterface;
class COrvelSolutionInterface;
class OrvelBaseSimulationSetup;
class OrvelBaseSolution;
class OrvelSimulationSetup;
class OrvelSolutionVariation;

class COrvelEngineRun : public EngineRun, public SlaveEngineRun {
public:
    explicit COrvelEngineRun(EngineManager* manager);
    // Tells a master that the run goes, releases the callbacks and the engine, and makes
    // the default solution forget the active variation of an experiment.
    ~COrvelEngineRun() override;

    // Stops the job once: the engine is asked to stop, the status becomes stopped, then the
    // master (when there is one) or the manager is told.
    void Stop() override;
    // Without an engine: true. Else the engine's job-done query; an engine that no longer
    // answers ends the run as failed (message 24536 with the error's text).
    bool IsJobDone() override;
    // Empties the text, refreshes the instance's open noise-contributor viewers, then the host's.
    RunStatusType SimulationIsDone() override;
    // Keeps the key's setup when it is this product's; always true.
    bool BindSimulationSetup(const SolutionVariationKey& key) override;
    const GUID* GetEngineInterfaceId() const override;
    // The engine, made through its registration; see the source for the offer to locate it.
    IUnknown* CreateEngine(IUnknown* server, bool& flag) override;
    HRESULT CreateCallbacks() override;
    HRESULT ReleaseCallbacks() override;
    // Writes the netlist file and starts the engine's job on it.
    HRESULT Launch(const AString& netlistText) override;

    // SlaveEngineRun
    CosimMasterRun* GetMasterRun() override { return m_master; }
    void SetMasterRun(CosimMasterRun* master) override;
    long ForwardToEngine(const long& value) override;
    void StopAsSlave() override;

    // What a result file must hold to replace the results of a run's variations.
    struct ResultDemands {
        // The bound setup's analysis kind; kAnalysisUnknown (no setup): only that it loads.
        int kind = kAnalysisUnknown;
        // The solutions of the run: each reads its own analysis (FindOwnAnalysis).
        std::vector<const OrvelBaseSolution*> solutions;
        // A network analysis's ports: the design's, in the order of their numbers.
        std::optional<std::vector<AString>> ports;
        // The highest harmonic of every tone of a tone-carrying setup (harmonic balance,
        // envelope, oscillator, time-varying noise, transfer function; none: not looked at)
        // and the tones' frequencies in hertz (NaN for a tone whose frequency the engine finds
        // or the variation does not fix; none: not compared).
        std::vector<int> harmonics;
        std::vector<double> tones;
        // Every sweep of the setup, under the name and in the units the result data use,
        // with the values it asks for: the result must hold each of them.
        struct Sweep {
            AString name;
            std::vector<double> values;
        };
        std::vector<Sweep> sweeps;
        // The domains the setup's standard reports show (not known without its extractor):
        // its quantities are read in each the way those reports read them, and a setup whose
        // reports show none (a linear network setup without its sweep) takes no result.
        std::optional<std::vector<int>> domains;
        // The design's integration method, with which a transient trace computes its spectrum.
        int integrationMethod = 0;
        // The times a time-domain setup (transient, envelope) asks for, in seconds: the
        // result's times must run from start to stop with no step coarser than the setup's
        // (a step of 0: not looked at). None for the other kinds, or times that do not read.
        struct Times {
            double start = 0;
            double stop = 0;
            double step = 0;
        };
        std::optional<Times> times;
        // A quantity as a report shows it and as the result names it, in the domain it is
        // read in; `report` the title of the report that reads it (empty: offered by the
        // setup's output catalogue).
        struct Quantity {
            AString name;
            AString result;
            int domain = 0;
            AString report;
        };
        // What the setup's reports of the run's design instance read: each must be held with
        // values (quantities outside the output catalogue, such as network parameters, are
        // the network checks' to answer).
        std::vector<Quantity> reported;
        // The voltages and currents the setup's output catalogue offers by default in the
        // domains its reports show: the result must hold one of them at least.
        std::vector<Quantity> offered;
    };

    // The engine's done call: the job ended, and succeeded unless the engine said it failed.
    // A run that showed an error (its netlist, the engine's messages), or whose result file
    // is missing, does not load (its headers, its chunk table and each of its analyses) or
    // does not answer the bound setup and the design (CheckResultFile) fails with a message
    // naming the file; the variation's earlier result file stays as it was. Only a file that
    // passes is copied into place; a copy that fails says why.
    void OnJobDone(bool succeeded);
    // What the run's result must hold: the setup's kind, the run's solutions, for a linear
    // network setup the design's ports, for a setup with tones its tones and harmonics, and
    // the points of every sweep of the setup.
    ResultDemands GetResultDemands() const;
    // Whether a result file can replace a variation's results; else why not. It must load,
    // every analysis in it must be of a type the engine writes, and, with a setup, every
    // solution's own analysis must be there (by its name, nothing else stands in for it), be
    // of the setup's kind and hold what that kind's reports read (a linear network analysis
    // its frequencies, ports and network matrix, ...): every point of every sweep of the
    // setup (within the result data's tolerance), a network analysis exactly the design's
    // ports, named and numbered as the design numbers them (the reports take a port's values
    // by its number), an analysis of a setup with tones the setup's tones with at least their
    // harmonics (each operating point of a noise or transfer-function analysis), every value
    // the reports read a finite number, every quantity the setup's reports read and one of
    // those its output catalogue offers at least, a time-domain analysis's times over the
    // setup's span with no coarser step, and the whole read by the reports' own reader (its
    // load and its checks of the values) without a program check.
    static bool CheckResultFile(const LongFileName& file, const ResultDemands& demands, AString& problem);
    // Notes the messages shown so far: an error shown after this fails the run. Called when
    // the run's netlist is made, before anything of the run is shown.
    void MarkMessages();

    bool IsStopped() const { return m_stopped; }
    // The bound setup; null when none was bound or it is gone.
    OrvelSimulationSetup* GetSimulationSetup() const;
    const std::vector<OrvelSolutionVariation*>& GetVariations() const { return m_variations; }
    const AString& GetNetlistPath() const { return m_netlistPath; }
    COrvelProgressInterface* GetProgressObject() const { return m_progress; }
    COrvelSolutionInterface* GetSolutionObject() const { return m_solution; }
    IOrvelEngine* GetOrvelEngine() const;
    // Whether the job's end was handled (a done call, a stop, or an engine that was lost).
    bool IsJobEnded() const { return m_jobEnded; }

    // The offer to locate the engine is made once per process; tests start over.
    static void ResetLocationOffer();
    // How long the registration of a chosen engine may take before its process is ended.
    static void SetRegistrationLimit(std::chrono::milliseconds limit);

private:
    // Message 24536 (engine creation or start failed) with its argument, posted with the
    // run's project and design instance.
    void PostEngineError(const AString& argument);
    // Message 24002 (a result file cannot be read) with the file's path and the problem.
    void PostResultFileError(const LongFileName& file, const AString& problem);
    // A file of the run (the netlist, the result file put in place) could not be written:
    // the sentence saying so and, when `cause` (an errno value) is not 0, why. A message of
    // the module's library, so that it reads with the module's name like the run's other
    // messages.
    void PostFileError(const AString& sentence, int cause);
    // A message to the desktop with the run's project and design instance.
    void PostToDesktop(const BrevixMessage& message);
    // Offers the user to locate the engine; answers the result of creating it again.
    HRESULT OfferEngineLocation(void** engine);
    // Puts the result file in place and publishes the variations' new data.
    void PublishResults();
    // Whether an error was shown since MarkMessages.
    bool ShowedErrors() const;

    COrvelProgressInterface* m_progress = nullptr;
    COrvelSolutionInterface* m_solution = nullptr;
    // What the bound setup's solutions hold of it too: cleared when the setup goes.
    std::shared_ptr<OrvelBaseSimulationSetup*> m_setup;
    CosimMasterRun* m_master = nullptr;
    std::vector<OrvelSolutionVariation*> m_variations;
    bool m_stopped = false;
    bool m_jobEnded = false;
    AString m_netlistPath;
    // The windows the run's messages reach, each with its message count at MarkMessages.
    std::vector<std::pair<MessageWindow*, size_t>> m_messageMarks;
};
