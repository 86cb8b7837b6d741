// The host-side setup of one analysis of a design: registered with the design's solution
// manager under a numeric id that stays with the design's analysis setup across save and
// reopen, and named like that setup.
#pragma once

#include <set>

#include "platform/host/core/AString.h"
#include "platform/host/design/Factory.h"

class BrevixCommand;
class COrvelSimDesignInstance;
class COrvelSimSetup;
class OrvelSolutionMgr;

class OrvelSimulationSetup : public BaseSimulationSetup {
public:
    // (solution manager, the analysis setup's name, flag); registered by the caller
    // through the manager's AddSimulation, which gives it its id.
    OrvelSimulationSetup(OrvelSolutionMgr* manager, const AString& name, bool flag);
    ~OrvelSimulationSetup() override = default;
    OrvelSimulationSetup(const OrvelSimulationSetup&) = delete;
    OrvelSimulationSetup& operator=(const OrvelSimulationSetup&) = delete;

    long GetID() const { return m_id; }
    void SetID(long id) { m_id = id; }
    const AString& GetName() const { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    OrvelSolutionMgr* GetSolutionMgr() const { return m_manager; }

    // The analysis setup it belongs to was renamed: it follows the new name.
    void SolutionWasRenamed(const AString& oldName, const AString& newName);
    // Makes the extra solutions of the analysis' alterations. Designs hold no alter
    // blocks yet, so there are none; counted for the callers' tests.
    void UpdateAlterSolutions(BrevixCommand* command);
    int GetAlterUpdateCount() const { return m_alterUpdates; }

    // The names the run prints, collected into ascending sets. The selections they come
    // from belong to the output catalogue, which this build does not hold yet: every set
    // stays empty and the all-voltages flag clear.
    virtual void CollectVoltagePrintNames(std::set<AString>& names, bool& allVoltages, bool flag);
    virtual void CollectCurrentPrintNames(std::set<AString>& names, bool flag);
    virtual void CollectNamedOutputPrintNames(std::set<AString>& names, bool flag);
    virtual void CollectNoiseOutputNames(std::set<AString>& names, bool flag);

    // The design's analysis setup of this name (null when the design holds none).
    COrvelSimSetup* GetSimSetup() const;
    // The run's netlist: an empty text becomes the instance's netlist written for this
    // setup (its analysis's load-pull reaches the port statements);
    // then the analysis setup puts its piece before the last ".end". Answers the text's
    // length (0 when the instance gave no netlist).
    int BuildSetupNetlistText(COrvelSimDesignInstance* instance, AString& text);

private:
    OrvelSolutionMgr* m_manager;
    AString m_name;
    long m_id;
    int m_alterUpdates = 0;
};
