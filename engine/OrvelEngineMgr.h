// The product's engine manager: made by the product factory and owned by the host
// factory base from then on.
#pragma once

#include "platform/host/design/Factory.h"

class COrvelEngineMgr : public EngineManager {
public:
    explicit COrvelEngineMgr(FactoryBase* factory) : EngineManager(factory) {}
    ~COrvelEngineMgr() override = default;
};
