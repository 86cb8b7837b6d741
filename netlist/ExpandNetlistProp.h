// The netlist-template language: turns the template property of one element into its netlist
// text, with pin and internal nets, property references, conditions, optional groups, repeats
// over properties, library-folder macros and escapes, and posts template problems (library 20000).
#pragma once

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/host/core/AString.h"

class IProductNetlist;
class PropList;
class Property;
class IComponent;

// Longest text one expansion produces; once a text would grow past it, references and repeats
// add nothing more for the rest of the expansion, which reports an error (a property text that doubles itself through references would
// otherwise grow without bound).
inline constexpr size_t kMaxExpandedLength = size_t(1) << 22;

// `text` as literal template text, which the expansion gives back unchanged: every character
// the template language acts on (back-slash, '@', '%', '$', '&', '*', '?', '~', '|', the
// parentheses, the double quote and the dialect's quote characters `open` and `close`) gets
// a back-slash before it. A text from outside (a file path, a device name) put into a
// template this way cannot add references, macros, conditions or quotes to it.
AString EscapeTemplateText(const AString& text, wchar_t open, wchar_t close);

// While one is alive (on this thread), the pins given to an expansion are all the pins of the
// element, a schematic component: a pin reference the element has no pin for, also one of an
// element without pins, cannot be expanded. Such a field never reaches a netlist: the
// expansion notes it as the netlist's refusal (NoteNetlistRefusal), naming the element and
// the field. A pin on no net (an empty net) has no node to write either, and is refused the
// same way, by the name of the component's pin when `component` is given. Without one (port
// and source statements, which give a port on no net a node of its own), a numeric reference
// of an element given no pins stays as it is.
class ComponentPinsScope {
public:
    explicit ComponentPinsScope(const IComponent* component = nullptr);
    ~ComponentPinsScope();
    ComponentPinsScope(const ComponentPinsScope&) = delete;
    ComponentPinsScope& operator=(const ComponentPinsScope&) = delete;

private:
    bool m_was;
    const IComponent* m_wasComponent;
};

// The first character of `text` that the netlist templates read as their own: a reference
// ('@', '%'), a condition or group ('?', '~', '*', '&', the parentheses, ':'), a macro or an
// escape ('$', '|', back-slash) or a quote (apostrophe, double quote); 0 when it holds none.
// A value that a template reads through a property reference as a word of the statement (a
// port's reference node or number, a component's name) holds none: the expansion would read
// it a second time as template text.
wchar_t FindTemplateCharacter(const AString& text);
// Why such a value cannot be stored, as a message says it ("it holds '(', a character the
// netlist templates read as their own"); empty when it holds none.
AString TemplateCharacterFault(const AString& text);

// The property of that name among `props`, else in the first list of `fallbacks` that holds one.
const Property* FindTemplateProperty(const PropList& props, std::span<const PropList* const> fallbacks,
                                     const AString& name);

// The expansion of the template property `templateProp` of an element (found in `props`, then
// in `fallback`, which may be null). `pins` are the nets of pin 0, 1, ...; `internalNets` is the
// caller's internal-net counter, advanced past the internal nets used. Messages name the
// element by `caption` (none are posted when it is empty).
AString ExpandNetlistProp(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                          IProductNetlist& dialect, int& internalNets, const PropList* fallback,
                          const AString& caption);

// The same, with references not found among `props` looked up in each list of `fallbacks`
// in turn (for instance the element definition's defaults, then a list holding the element's
// name as "ID"), so that no merged copy of the lists is needed.
AString ExpandNetlistProp(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                          IProductNetlist& dialect, int& internalNets, std::span<const PropList* const> fallbacks,
                          const AString& caption);

// The same; in quiet mode no message is posted and any problem gives an empty text with
// `error` set (the counter is then left alone). In normal mode `error` tells whether a
// property value could not be written or the template property is missing.
AString ExpandNetlistPropEx(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                            IProductNetlist& dialect, int& internalNets, const PropList* fallback,
                            const AString& caption, bool quiet, bool& error);

// Writes the templates of many elements into one text with the same result as
// ExpandNetlistProp. Each distinct template text is read once: a plain one (literal text,
// pin and internal-net references and property references; no quotes, escapes, macros,
// groups, conditions or repeats) is then written straight into the text, while any other
// template, and an element whose inserted values the later passes would change or whose
// expansion has a problem to report, goes through ExpandNetlistProp.
class NetlistTemplateWriter {
public:
    explicit NetlistTemplateWriter(IProductNetlist& dialect);
    ~NetlistTemplateWriter();
    NetlistTemplateWriter(const NetlistTemplateWriter&) = delete;
    NetlistTemplateWriter& operator=(const NetlistTemplateWriter&) = delete;

    // Appends the expansion of the element's template property `templateProp` (looked up as
    // FindTemplateProperty does) to `out`; false, with nothing written, when there is none.
    bool Append(AString& out, const PropList& props, std::span<const PropList* const> fallbacks,
                const AString& templateProp, const std::vector<AString>& pins, int& internalNets,
                const AString& caption);

private:
    struct Plain;
    // The plain form of a template text, or null when the text is not plain.
    const Plain* PlainForm(const AString& text);
    static std::unique_ptr<Plain> ReadPlain(const AString& text, wchar_t open);
    bool AppendPlain(AString& out, const Plain& plain, const Property& templ, const PropList& props,
                     std::span<const PropList* const> fallbacks, const std::vector<AString>& pins,
                     int& internalNets, const AString& caption);
    // Appends `text` with runs of blanks made one and no blank first (counted from `start`);
    // false when the text holds a character the later passes would act on.
    bool AppendInserted(AString& out, size_t start, std::wstring_view text) const;

    IProductNetlist& m_dialect;
    wchar_t m_open = L'{';
    std::unordered_map<AString, std::unique_ptr<Plain>> m_forms;  // null: not plain
    const AString* m_lastText = nullptr;
    const Plain* m_lastForm = nullptr;
};
