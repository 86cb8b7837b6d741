// The co-simulation faces of the engine manager and its runs: a master run of another
// product obtains a slave run from the manager's CircuitEngineManager face and drives it
// through SlaveEngineRun; the slave reaches its master through CosimMasterRun.
#pragma once

#include "platform/host/core/AString.h"

// A co-simulation master run of another module, as its slave run sees it.
class CosimMasterRun {
public:
    // A notification of the slave's engine, passed on unchanged.
    virtual void OnCosimNotification(const long& value) = 0;
    // The slave's job ended (failed or stopped).
    virtual void OnSlaveFinished() = 0;
    // The folder text the slave's netlist name is appended to.
    virtual AString GetCosimFolder() = 0;
    // The slave run of that id is being destroyed.
    virtual void OnSlaveReleased(long runId) = 0;

protected:
    ~CosimMasterRun() = default;
};

// A run of this product driven by a co-simulation master.
class SlaveEngineRun {
public:
    virtual CosimMasterRun* GetMasterRun() = 0;
    virtual void SetMasterRun(CosimMasterRun* master) = 0;
    // Passes a co-simulation value to the engine and answers its reply (0 without an engine).
    virtual long ForwardToEngine(const long& value) = 0;
    // Stops the job on the master's behalf; the master is not notified.
    virtual void StopAsSlave() = 0;

protected:
    ~SlaveEngineRun() = default;
};

// The face of the product's engine manager that co-simulation masters reach.
class CircuitEngineManager {
public:
    // A new slave run of a co-simulation type ("Tran"), tracked by the manager.
    virtual SlaveEngineRun* CreateSlaveEngineRun(const AString& cosimType) = 0;

protected:
    ~CircuitEngineManager() = default;
};
