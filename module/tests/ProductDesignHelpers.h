// What tests of a product design share: placing a port on the design's schematic and adding
// an analysis setup through the design's setup manager.
#pragma once

#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/OrvelSimSetupMgr.h"

namespace product_testing {

// A port of that name on net "n1", numbered by its "pnum".
inline void PlacePort(COrvelSimDesign* design, const wchar_t* name, const wchar_t* number)
{
    AString out, err;
    ASSERT_TRUE(design->GetScriptModule(L"Port")->RunScriptCommand(
        L"PlacePort", {ScriptArgInfo(AString(), name), ScriptArgInfo(AString(), L"n1")}, out, err))
        << err.UTF8();
    design->GetSchematic().FindComponent(AString(name))->GetProps().ChangeProp(AString(L"pnum"), AString(number));
}

// A new setup of that kind and name, added to the design (which owns it).
template <class Setup>
Setup* AddSetup(COrvelSimDesign* design, COrvelSimDesignInstance* instance, const wchar_t* name)
{
    auto* setup = new Setup(design, true);
    setup->SetName(name);
    setup->SetOwnerDesign(design);
    EXPECT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, setup));
    return setup;
}

}  // namespace product_testing
