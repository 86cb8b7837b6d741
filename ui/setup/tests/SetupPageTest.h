// The fixture of the tests that run the setup wizard and its pages: a circuit design of a
// project with one design instance, on a factory initialised with the test's desktop, and
// the module's resources current.
#pragma once

#include <memory>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"

class SetupPageTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", true);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        design.reset();
        SetupsDesktopTest::TearDown();
    }
    COrvelSimSetupMgr& Setups() { return *design->GetSetupMgr(); }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};
