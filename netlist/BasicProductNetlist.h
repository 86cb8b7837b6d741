// The neutral netlist dialect: empty keywords, braces as quote characters, names unchanged,
// and the work every dialect shares (property lines, assignments, library folders, the set
// of variables whose values are folded into expressions).
#pragma once

#include <set>

#include "netlist/IProductNetlist.h"

class ICircuitDesignFactory;
class Variable;

class BasicProductNetlist : public IProductNetlist {
public:
    // Desktop option section and keys that hold the library folders.
    static constexpr const wchar_t* kLibrarySection = L"Library Folders";
    static constexpr const wchar_t* kSysLibKey = L"SysLib";
    static constexpr const wchar_t* kUserLibKey = L"UserLib";
    static constexpr const wchar_t* kPersonalLibKey = L"PersonalLib";

    explicit BasicProductNetlist(ICircuitDesignFactory* factory);
    ~BasicProductNetlist() override;

    IDesktop* GetDesktop() override;
    AString GetHeader(ICircuitInstance* instance) override;
    AString GetParameterLines(PropList& props, const AString& caption) override;
    AString GetVariableLines(PropList& props, const AString& caption) override;
    AString GetPortStatements(ICircuitInstance*, const ShortedNetMap&) override { return AString(); }
    AString GetEndStatement() override { return AString(); }
    AString GetParameterKeyword() override { return AString(); }
    void GetQuoteChars(wchar_t& open, wchar_t& close) override;
    AString GetTemplatePropertyName(const AString&) const override { return L"Netlist"; }
    AString GetProductName() override;
    AString GetGlobalRefPropertyName(const AString&) override { return L"GlobalRef"; }
    AString GetForeignDesignPrefix(const AString&) override { return AString(); }
    AString GetDesignFileExtension() override { return AString(); }
    AString MakeLegalNodeName(const AString& name, bool& unchanged) override;
    AString GetPropertyValueText(const Property* prop, bool& ok, bool raw, const AString& caption) override;
    AString FormatValueText(const AString& text) override { return text; }
    AString GetSubcircuitInstanceLine(IComponent*, const AString&, bool, const AString&, bool) override { return AString(); }
    AString GetSubcircuitKeyword() override { return AString(); }
    AString GetSubcircuitName(IDesign* design) override;
    AString GetSubcircuitPortList(const AString& portList, const std::vector<PortNetEntry>&) override { return portList; }
    AString GetParameterAssignments(PropList& props, const AString& caption) override;
    AString GetLocalVariableLines(PropList& props, const AString& caption) override;
    AString GetSubcircuitEnd() override { return AString(); }
    bool GetUseVariationValues() override { return false; }
    AString GetHierarchyPrefix() override { return AString(); }
    void SetUseVariationValues(bool) override {}
    void SetHierarchyPrefix(const AString&) override {}
    void SetPropertyMask(unsigned short) override {}
    AString GetDesignOptionsText(IDesign*) override { return AString(); }
    AString GetSysLibDir() override { return LibraryFolder(kSysLibKey); }
    AString GetUserLibDir() override { return LibraryFolder(kUserLibKey); }
    AString GetPersonalLibDir() override { return LibraryFolder(kPersonalLibKey); }
    AString GetProjectDir() override;
    AString GetCommentPrefix() override { return L"* "; }
    bool HasComponentModels() override { return false; }
    bool GetComponentModelText(IComponent* component, AString& text, AString& key) override;
    bool GetModelTextsForIds(int id, const std::set<int>& ids, AString& name, AString& text) override;

    ICircuitDesignFactory* GetFactoryInterface() const { return m_factoryInterface; }
    // The folder of the design's project (the stand-in host keeps no design manager here).
    void SetProjectFolder(const AString& folder) { m_projectFolder = folder; }
    // The variables whose values are folded into expressions (refilled by GetHeader).
    const std::set<Variable*>& GetFoldSet() const { return m_foldSet; }

protected:
    // Posts a message to the desktop's message window (when there is one).
    void PostMessage(const class BrevixMessage& message);

private:
    AString LibraryFolder(const wchar_t* key);
    // One "keyword name=value\n" line per selected property.
    enum class LineKind { kParameters, kVariables, kLocalVariables };
    AString PropertyLines(PropList& props, const AString& caption, LineKind kind);

    ICircuitDesignFactory* m_factoryInterface;
    AString m_projectFolder;
    std::set<Variable*> m_foldSet;
};

// The dialect's desktop message window, falling back to the module's.
class MessageWindow;
MessageWindow* GetNetlistMessageHandler(IProductNetlist* dialect);
