// The command the netlist tests run their changes under: it runs a function.
#pragma once

#include "platform/host/core/Command.h"

#include <functional>

class FnCommand : public BrevixCommand {
public:
    FnCommand(IProject* project, std::function<bool(BrevixCommand*)> fn) : BrevixCommand(project), m_fn(std::move(fn)) {}
    bool DoIt() override { return m_fn(this); }

private:
    std::function<bool(BrevixCommand*)> m_fn;
};
