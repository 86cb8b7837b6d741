// The product interface of a circuit design, as far as the module's factory and design
// commands use it; the circuit design implements it.
#pragma once

#include <vector>

#include "network/AComplex.h"
#include "platform/host/core/AString.h"

class IComponent;

class IOrvelDesign {
public:
    virtual ~IOrvelDesign() = default;
    // 0 "Fourier Integration", 1 "FFT".
    virtual int GetIntegrationMethod() const = 0;
    virtual void SetIntegrationMethod(int method) = 0;
    virtual bool GetDynLinkOutputVars() const = 0;
    virtual void SetDynLinkOutputVars(bool on) = 0;
    // Brings the host-side simulation setups in line with the design's setups.
    virtual void UpdateSimulationSetups() = 0;
    // Gives every setup that lacks one its host-side simulation setup (after loading).
    virtual void EnsureSimulationSetups() = 0;
    // The reference impedance of a linked N-port's pin per frequency (keyCompare is not
    // used); false, with values empty, when the data cannot be had (a design that links no
    // N-ports has none).
    virtual bool GetPortReferenceData(const AString& /*keyCompare*/, const AString& /*pinName*/,
                                      const std::vector<double>& /*frequencies*/, IComponent* /*component*/,
                                      std::vector<AComplex>& values)
    {
        values.clear();
        return false;
    }
};
