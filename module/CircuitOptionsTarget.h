// What the circuit options command needs of the product's design instance: the design's
// name and four circuit settings, the undoable commands that change three of them, and
// command execution on the design. The product's design instance implements it; the
// factory recognises a product design instance by it.
#pragma once

#include "platform/host/core/AString.h"

class BrevixCommand;

class ICircuitOptionsTarget {
public:
    virtual ~ICircuitOptionsTarget() = default;
    virtual AString GetDesignName() const = 0;
    virtual bool GetSparamDefinition() const = 0;
    virtual int GetIntegrationMethod() const = 0;
    virtual bool GetRunERC() const = 0;
    virtual bool GetDynLinkOutputVars() const = 0;
    // The design's undoable setting commands (null when one cannot be made); the caller
    // hands them to ExecCommand.
    virtual BrevixCommand* MakeChangeSparamDefinitionCmd(bool value) = 0;
    virtual BrevixCommand* MakeChangeIntegrationTypeCmd(int value, int oldValue) = 0;
    virtual BrevixCommand* MakeChangeRunERCCmd(bool value) = 0;
    // Runs the command on the design's command processor, which takes it over.
    virtual bool ExecCommand(BrevixCommand* command) = 0;
};
