// A test's product factory initialised with its own desktop, so that what the module
// posts reaches a message window the test reads.
#pragma once

#include <gtest/gtest.h>

#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"

class SetupsDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvel_testing::ResetFactoryModuleState();
        unknown = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
        ASSERT_NE(unknown, nullptr);
        ASSERT_TRUE(GetProductFactory()->InitializeFactory(&desktop));
    }
    void TearDown() override
    {
        if (unknown)
            unknown->Release();
        orvel_testing::ResetFactoryModuleState();
    }
    MessageWindow& Messages() { return *desktop.GetMessageHandler(); }

    IOrvelSimFactory* unknown = nullptr;
    CDesktop desktop;
};
