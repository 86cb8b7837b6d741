// The product's netlist dialect, made by the product factory for one netlist (the
// creator owns it). The statements of the dialect come with the netlist writer.
#pragma once

#include "netlist/IProductNetlist.h"

class COrvelSimFactory;
class VariableServer;
class BaseSimulationSetup;

class OrvelSimIPNetlist : public IProductNetlist {
public:
    OrvelSimIPNetlist(COrvelSimFactory* factory, VariableServer* variables, BaseSimulationSetup* setup)
        : m_factory(factory), m_variables(variables), m_setup(setup)
    {
    }
    // "Tarvic".
    void GetProductName(AString& name) const override;
    // "TarvicNetlist" for every product: the template kind this dialect writes.
    AString GetTemplatePropertyName(const AString& productName) const override;

    COrvelSimFactory* GetFactory() const { return m_factory; }
    VariableServer* GetVariableServer() const { return m_variables; }
    BaseSimulationSetup* GetSimulationSetup() const { return m_setup; }

private:
    COrvelSimFactory* m_factory;
    VariableServer* m_variables;
    BaseSimulationSetup* m_setup;
};
