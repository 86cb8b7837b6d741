// A fixed design whose solutions the quantity lists are fuzzed and timed on: N ports on the nets
// n1 .. nN, a linear network setup with noise and group delay swept in frequency, and a one-tone
// harmonic-balance setup. Made without a test framework (fuzz harnesses and benchmarks use it).
#pragma once

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"

namespace quantity_fixture {

// Builds everything in the constructor and then only hands out the two extractors. A failed step
// leaves the affected pointers null instead of throwing, so callers check Lna() and HB() before
// use. Both extractors belong to solutions inside this object and must not be used after it is
// gone.
class QuantitySolutions {
public:
    explicit QuantitySolutions(int ports)
    {
        orvel_testing::ResetFactoryModuleState();
        m_factory = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
        // Returning early leaves both extractors null; the destructor copes with a factory that
        // was never obtained.
        if (!m_factory || !GetProductFactory()->InitializeFactory(&m_desktop)) return;
        m_design = new COrvelSimDesign(GetProductFactory(), &m_project, L"Amp", false);
        m_project.AddDesign(m_design);
        m_instance = dynamic_cast<COrvelSimDesignInstance*>(m_design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        if (!m_instance) return;
        for (int i = 1; i <= ports; ++i) PlacePort(i);
        auto* lna = new CLNASetup(m_design, true);
        lna->SetNoise(true);
        lna->SetGroupDelay(true);
        // Start, stop and step: the sweep has the points 1, 1.5 and 2 GHz.
        lna->AddSweepDefinition(new SweepDefinition(AString(L"F"), AString(L"LIN 1GHz 2GHz 0.5GHz")));
        m_lna = Add(lna, L"LNA1");
        // Does not depend on the LNA setup having been added, so one extractor can be null while
        // the other is not.
        m_hb = Add(new CHB1ToneSetup(m_design, true), L"HB1");
    }
    ~QuantitySolutions()
    {
        // Gives back the interface obtained in the constructor, before the module state is reset
        // for the next user.
        if (m_factory) m_factory->Release();
        orvel_testing::ResetFactoryModuleState();
    }
    // A copy would release the same factory twice and point into the other object's project.
    QuantitySolutions(const QuantitySolutions&) = delete;
    QuantitySolutions& operator=(const QuantitySolutions&) = delete;

    // Null when the design could not be made.
    OrvelSimDataExtractor* Lna() const { return m_lna; }
    OrvelSimDataExtractor* HB() const { return m_hb; }

private:
    void PlacePort(int number)
    {
        const AString name = AString::Format(L"Port%d", number);
        AString out, err;
        IScriptModule* ports = m_design->GetScriptModule(L"Port");
        // The arguments are unnamed, so their order counts: port name, then net. Number 3 gives
        // Port3 on net n3, with pnum 3 set below. If the command fails, the port is skipped and
        // construction goes on.
        if (!ports || !ports->RunScriptCommand(L"PlacePort",
                                               {ScriptArgInfo(AString(), name),
                                                ScriptArgInfo(AString(), AString::Format(L"n%d", number))},
                                               out, err))
            return;
        if (IComponent* c = m_design->GetSchematic().FindComponent(name))
            c->GetProps().ChangeProp(AString(L"pnum"), AString::Format(L"%d", number));
    }
    OrvelSimDataExtractor* Add(COrvelSimSetup* setup, const wchar_t* name)
    {
        setup->SetName(name);
        setup->SetOwnerDesign(m_design);
        // The name and owner design are set before the block is added; the host-side setup is then
        // looked up by the block's id.
        if (!m_design->GetSetupMgr()->AddDataBlock(m_instance, setup)) return nullptr;
        auto* host = dynamic_cast<OrvelSimulationSetup*>(
            m_design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        OrvelBaseSolution* solution = host ? host->GetSolution() : nullptr;
        return solution ? solution->GetDataExtractor() : nullptr;
    }

    // Declared before the project so that it outlives it; the factory was also initialized with
    // its address.
    CDesktop m_desktop;
    IOrvelSimFactory* m_factory = nullptr;
    CProject m_project{L"P"};
    COrvelSimDesign* m_design = nullptr;  // owned by the project
    COrvelSimDesignInstance* m_instance = nullptr;
    OrvelSimDataExtractor* m_lna = nullptr;
    OrvelSimDataExtractor* m_hb = nullptr;
};

}  // namespace quantity_fixture
