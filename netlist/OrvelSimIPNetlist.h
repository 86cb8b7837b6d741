// The product's netlist dialect, made by the product factory for one netlist (the creator
// owns it): ".param", ".subckt", ".ends" and ".end", apostrophes as quote characters,
// numbers in SI units, expressions with unit conversions, sub-circuit instance lines and
// the design's global constants.
#pragma once

#include "netlist/BasicProductNetlist.h"

class CCSCircuit;
class COrvelSimFactory;
class COrvelSimSetup;
class VariableServer;
class BaseSimulationSetup;
class ValueBase;
class Expression;

class OrvelSimIPNetlist : public BasicProductNetlist {
public:
    OrvelSimIPNetlist(COrvelSimFactory* factory, VariableServer* variables, BaseSimulationSetup* setup);

    IDesktop* GetDesktop() override;
    AString GetHeader(ICircuitInstance* instance) override;
    AString GetEndStatement() override { return L".end"; }
    AString GetParameterKeyword() override { return L".param"; }
    void GetQuoteChars(wchar_t& open, wchar_t& close) override;
    // "TarvicNetlist" for every product: the template kind this dialect writes.
    AString GetTemplatePropertyName(const AString& productName) const override;
    // The factory's product name.
    AString GetProductName() override;
    AString GetGlobalRefPropertyName(const AString&) override { return L"TarvicGlobalRef"; }
    AString GetForeignDesignPrefix(const AString&) override { return L"FieldSolver"; }
    AString GetDesignFileExtension() override;
    AString MakeLegalNodeName(const AString& name, bool& unchanged) override;
    AString GetPropertyValueText(const Property* prop, bool& ok, bool raw, const AString& caption) override;
    AString MakeLegalVariableName(const AString& name) override;
    AString FormatValueText(const AString& text) override;
    AString GetSubcircuitInstanceLine(IComponent* component, const AString& ownerProductName, bool withParameters,
                                      const AString& parameterPattern, bool withDesignName) override;
    AString GetSubcircuitKeyword() override { return L".subckt"; }
    AString GetSubcircuitName(IDesign* design) override;
    AString GetSubcircuitEnd() override { return L".ends"; }
    bool GetUseVariationValues() override { return m_useVariationValues; }
    void SetUseVariationValues(bool use) override { m_useVariationValues = use; }
    AString GetHierarchyPrefix() override { return m_hierarchyPrefix; }
    void SetHierarchyPrefix(const AString& prefix) override { m_hierarchyPrefix = prefix; }
    void SetPropertyMask(unsigned short mask) override { m_propertyMask = mask; }
    void SetOptiAttributeKind(int kind) override { m_attributeKind = kind; }
    void SetVariationKey(SolutionVariationKey* key) override { m_variationKey = key; }
    AString GetDesignOptionsText(IDesign* design) override;
    // The folder of the design's project as the engine opens files in it (this system's form,
    // no separator at its end), as the file-name properties resolve "$projectdir"; without a
    // design or a saved project, the base writer's answer.
    AString GetProjectDir() override;
    // The statements of the ports of the netlist's design (SetDesign): its port manager
    // writes them; none for the circuit of another design.
    AString GetPortStatements(ICircuitInstance* instance, const ShortedNetMap& shorted) override;

    // The product's own operations.
    virtual AString GetInstancePrefix(IComponent* component, const AString& ownerProductName);
    // Pin references in template syntax ("%0 %1 ").
    virtual AString GetInstancePinList(IComponent* component);
    virtual AString GetInstanceParameters(IComponent* component, bool withParameters, const AString& pattern);
    virtual bool AlwaysTrue() { return true; }
    // ".param name=value" for each global constant that two or more owners use.
    virtual AString GetGlobalConstantLines();

    // The design whose top level the netlist writes.
    CCSCircuit* GetDesign() const { return m_design; }
    void SetDesign(CCSCircuit* design) { m_design = design; }
    COrvelSimSetup* GetAnalysisSetup() const { return m_analysisSetup; }
    // The analysis setup the netlist is written for: its load-pull parameter lines end
    // the header.
    void SetAnalysisSetup(COrvelSimSetup* setup) { m_analysisSetup = setup; }
    COrvelSimFactory* GetFactory() const { return m_factory; }
    VariableServer* GetVariableServer() const { return m_variables; }
    BaseSimulationSetup* GetSimulationSetup() const { return m_setup; }
    unsigned short GetPropertyMask() const { return m_propertyMask; }
    // The desktop used when there is no factory to ask (tools and tests).
    void SetDesktop(IDesktop* desktop) { m_desktop = desktop; }

    // The netlist text of a value object: numbers in SI units, complex numbers, variables
    // and expressions (apostrophes unless raw).
    AString GetValueText(const ValueBase* value, bool raw);
    AString GetExpressionText(const Expression& expression, bool raw);

    // The four-line banner that opens every netlist.
    static AString GetBanner();

private:
    COrvelSimFactory* m_factory;
    VariableServer* m_variables;
    BaseSimulationSetup* m_setup;
    IDesktop* m_desktop = nullptr;
    bool m_useVariationValues = false;
    unsigned short m_propertyMask = 63;
    int m_attributeKind = 1;
    SolutionVariationKey* m_variationKey = nullptr;
    AString m_hierarchyPrefix;
    COrvelSimSetup* m_analysisSetup = nullptr;
    CCSCircuit* m_design = nullptr;
};
