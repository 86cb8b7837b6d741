// Stands for the host's property-client factory (PropClientFactory): makes the clients of the
// button properties a stored property list names, for the design manager it reads for.
#pragma once

#include <memory>

#include "platform/host/core/AString.h"

class DesignMgr;
class IButtonPropClient;

class PropClientFactory {
public:
    explicit PropClientFactory(DesignMgr* manager = nullptr) : manager_(manager) {}
    virtual ~PropClientFactory() = default;

    DesignMgr* GetDesignManager() const { return manager_; }
    // The client of a stored kind: "FileName" (any case) a file-name client on the text;
    // any other kind a client that keeps its kind and text.
    virtual std::unique_ptr<IButtonPropClient> CreateClient(const AString& kind, const AString& text) const;

private:
    DesignMgr* manager_;
};
