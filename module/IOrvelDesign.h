// The product interface of a circuit design, as far as the module's factory and design
// commands use it; the circuit design implements it.
#pragma once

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
};
