// The netlist dialect every netlist writer goes through: keywords, comment prefix, quote
// characters, legal names, value texts, sub-circuit lines, the template property and the
// library folders of the simulator a netlist is written for.
#pragma once

#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/host/core/AString.h"

class IDesignMgr;
class IDesktop;
class IDesign;
class MessageWindow;
class ICircuitInstance;
class IComponent;
class PropList;
class Property;
class SolutionVariationKey;

// Nets joined by net-joining components: each key net is written as its value net. Only
// looked up, never walked in order.
using ShortedNetMap = std::unordered_map<AString, AString>;

// One port of a sub-circuit and the net it is on, as the netlister lists them.
struct PortNetEntry {
    const IComponent* port = nullptr;
    AString net;
};

class IProductNetlist {
public:
    virtual ~IProductNetlist() = default;
    virtual IDesktop* GetDesktop() = 0;
    // Text written after the first comment line.
    virtual AString GetHeader(ICircuitInstance* instance) = 0;
    virtual AString GetParameterLines(PropList& props, const AString& caption) = 0;
    virtual AString GetQuantityLines(int /*pinCount*/, const AString& /*caption*/) { return AString(); }
    virtual AString GetVariableLines(PropList& props, const AString& caption) = 0;
    virtual AString GetPortStatements(ICircuitInstance* instance, const ShortedNetMap& shorted) = 0;
    virtual AString GetEndStatement() = 0;
    virtual AString GetParameterKeyword() = 0;
    // Callers preset '{' and '}'.
    virtual void GetQuoteChars(wchar_t& open, wchar_t& close) = 0;
    virtual AString GetTemplatePropertyName(const AString& productName) const = 0;
    virtual AString GetProductName() = 0;
    virtual AString GetGlobalRefPropertyName(const AString& productName) = 0;
    virtual AString GetForeignDesignPrefix(const AString& productName) = 0;
    virtual AString GetDesignFileExtension() = 0;
    virtual AString MakeLegalNodeName(const AString& name, bool& unchanged) = 0;
    virtual AString GetPropertyValueText(const Property* prop, bool& ok, bool raw, const AString& caption) = 0;
    virtual AString MakeLegalVariableName(const AString& name) { return name; }
    virtual AString FormatValueText(const AString& text) = 0;
    virtual AString GetSubcircuitInstanceLine(IComponent* component, const AString& ownerProductName,
                                              bool withParameters, const AString& parameterPattern,
                                              bool withDesignName) = 0;
    virtual AString GetSubcircuitKeyword() = 0;
    virtual AString GetSubcircuitName(IDesign* design) = 0;
    virtual AString GetSubcircuitPortList(const AString& portList, const std::vector<PortNetEntry>& ports) = 0;
    virtual AString GetParameterAssignments(PropList& props, const AString& caption) = 0;
    virtual AString GetQuantityDeclarations(int /*count*/, const AString& /*caption*/) { return AString(); }
    virtual AString GetLocalVariableLines(PropList& props, const AString& caption) = 0;
    virtual AString GetSubcircuitEnd() = 0;
    virtual bool IsSubcircuitNeeded(ICircuitInstance* /*instance*/) { return true; }
    virtual bool GetUseVariationValues() = 0;
    virtual AString GetHierarchyPrefix() = 0;
    virtual void SetReservedOptionA(int /*unused*/) {}
    virtual void SetUseVariationValues(bool use) = 0;
    virtual void SetHierarchyPrefix(const AString& prefix) = 0;
    virtual void SetReservedOptionB(int /*unused*/) {}
    virtual void SetPropertyMask(unsigned short mask) = 0;
    virtual void SetOptiAttributeKind(int /*kind*/) {}
    virtual void SetVariationKey(SolutionVariationKey* /*key*/) {}
    virtual AString GetDesignOptionsText(IDesign* design) = 0;
    virtual AString GetSysLibDir() = 0;
    virtual AString GetUserLibDir() = 0;
    virtual AString GetPersonalLibDir() = 0;
    virtual AString GetProjectDir() = 0;
    virtual AString GetCommentPrefix() = 0;
    virtual bool HasComponentModels() = 0;
    virtual bool GetComponentModelText(IComponent* component, AString& text, AString& key) = 0;
    virtual bool GetModelTextsForIds(int id, const std::set<int>& ids, AString& name, AString& text) = 0;

    // The product name into a text (the same answer as GetProductName()).
    void GetProductName(AString& name) { name = GetProductName(); }
};

// Text utilities of netlist writers.
// The first character of `text` that is in `set`, or null.
const wchar_t* FindFirstOf(const AString& text, const AString& set);
bool HasNoneOf(const AString& text, const AString& set);
// Every character of `set` replaced by `replacement`; with `quoteIfBlank`, a result holding a
// blank is enclosed in '"' unless it holds a '"' anywhere.
AString ReplaceChars(const AString& text, const AString& set, wchar_t replacement, bool quoteIfBlank);
// The path with back-slash separators, each doubled (for file names inside netlists).
AString DoubleBackslashes(const AString& path);
// Line breaks and other control characters (not the tab): they would end a statement when
// written bare into a netlist.
bool HasControlChars(const AString& text);
// Each of them replaced by '_'.
AString ReplaceControlChars(const AString& text);
// A file the engine opens, as every statement writes it: the stored name without one pair of
// double quotes around it, resolved (a location prefix such as "$projectdir" or a name
// relative to the project folder becomes the full path; a prefix whose folder is not known
// is told to `messages` and the name stays as it is), in this system's form. A name that
// cannot be written (NetlistTextFault: a control character, or a double quote inside, which
// would end the name or the statement early) is noted as the netlist's refusal
// (NoteNetlistRefusal, naming `item`, the element that gives the name), and in the text
// returned those characters are '_'. QuotedFileName gives it between double quotes.
AString EngineFilePath(const AString& given, IDesignMgr* designMgr, MessageWindow* messages,
                       const AString& item = AString());
// The same for a name stored with its location (CFileSelect's location kinds): a name at a
// location whose folder is not known is told to `messages` and stays as it is.
AString EngineFilePath(const AString& given, int location, IDesignMgr* designMgr, MessageWindow* messages,
                       const AString& item = AString());
AString QuotedFileName(const AString& given, IDesignMgr* designMgr, MessageWindow* messages,
                       const AString& item = AString());
// While a netlist is written, the first text met that cannot be written into it is noted
// here with why; the netlister takes the note when it is done (and clears it before it
// starts) and then refuses the whole netlist.
void NoteNetlistRefusal(const AString& why);
AString TakeNetlistRefusal();
// The one rule for a name written into a netlist statement (a variable, parameter or
// instance name, a net, a sweep variable or an output): a line break or another control
// character (C0 or C1, the line and paragraph separators) would end the statement and start
// one of its own. Such a name is never written, neither as it stands nor changed: what would
// write it is not built, and the error says why (NetlistNameFaultText).
bool IsWritableNetlistName(const AString& name);
// Why such a name is not written, as the error says it.
const wchar_t* NetlistNameFaultText();
