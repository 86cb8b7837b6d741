/*
 * Writes the pieces of a circuit netlist as text: the header, port statements, property values and
 * the template lines that instantiate subcircuits. A property value goes through
 * GetPropertyValueText, which hands a parsed value to GetValueText and, for an expression, on to
 * GetExpressionText. GetSubcircuitInstanceLine joins a prefix, a pin list, an optional design name
 * and the parameters into one line that still holds placeholders such as `@ID` and `%0`. Text
 * meant to be literal in such a line is escaped with the characters from GetQuoteChars. Where a
 * text cannot be written as it stands, an `ok` or `unchanged` flag tells the caller, mostly beside
 * a repaired text.
 */
#include "netlist/OrvelSimIPNetlist.h"

#include "module/DataBlock.h"
#include "setups/OrvelSimSetup.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/CSCircuit.h"
#include "netlist/CSPortMgr.h"
#include "netlist/ExpandNetlistProp.h"

#include <cmath>
#include <cwchar>

#include "setups/CosimulationOptions.h"
#include "module/OrvelSimFactory.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/FileTypes.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Expression.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

namespace {

// A value that does not read in the netlist's scope (a name no scope knows, an expression
// over one) is written as an expression, as one that reads is: quoted, so the engine reads it
// whole and the template takes none of it for its own operators. A text quoted already is
// written as it is; a quote inside would end the expression: such a text is not writable.
// Whether the text is one number as NumberText writes it.
bool IsNumberText(const AString& text)
{
    // wcstod converts nothing from an empty text and leaves `end` at its start, which the
    // comparison below would take for a complete number.
    if (text.IsEmpty()) return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    std::wcstod(begin, &end);
    // The conversion has to reach the last character: `1.5` passes, `1.5+x` stops after three
    // characters and fails. wcstod also reads `nan`, `inf` and `-inf`, the special forms
    // NumberText writes.
    return end == begin + text.size();
}

// Only clears `ok`, so a refusal noted earlier by the caller stands. `x+1` becomes `'x+1'`, while
// `a'b` becomes `'a_b'` with `ok` false.
AString QuoteUnreadValue(const AString& text, bool& ok)
{
    if (text.IsEmpty()) return text;
    const int last = static_cast<int>(text.size()) - 1;
    // The second quote must be the last character. `'a'+'b'` begins and ends with quotes but has
    // its second one at index 2 of 6, so it is not one quoted expression. `last > 0` keeps a lone
    // quote from passing.
    if (last > 0 && text[0] == L'\'' && text.Find(L'\'', 1) == last) return text;
    AString inner = text;
    if (inner.Find(L'\'') >= 0) {
        ok = false;
        inner = ReplaceChars(inner, L"'", L'_', false);
    }
    return L"'" + inner + L"'";
}

AString NumberText(double x)
{
    // The C runtime's own spelling of these values varies between platforms, so they are written
    // out here.
    if (std::isnan(x)) return L"nan";
    if (std::isinf(x)) return x < 0 ? L"-inf" : L"inf";
    // Fifteen significant digits drop the rounding noise of a double: 0.1 + 0.2 is written as
    // `0.3`.
    return AString::Format(L"%.15g", x);
}

// A name written inside double-quote characters: no quote and no control character may end it early.
AString QuotableName(const AString& name)
{
    AString out = ReplaceControlChars(name);
    out.Replace(L'"', L'_');
    return out;
}

// A design's name as literal text of an instance-line template, in double-quote characters
// when it holds a blank (or always).
AString DesignNameInTemplate(const AString& name, bool quoted, wchar_t open, wchar_t close)
{
    AString text = QuotableName(name);
    quoted = quoted || text.Find(L' ') >= 0;
    // Escaping comes before the double quotes are added, so it sees the name alone. The test for a
    // blank is made before it, on the plain name.
    text = EscapeTemplateText(text, open, close);
    return quoted ? L"\"" + text + L"\"" : text;
}

}  // namespace

OrvelSimIPNetlist::OrvelSimIPNetlist(COrvelSimFactory* factory, VariableServer* variables, BaseSimulationSetup* setup)
    : BasicProductNetlist(factory ? static_cast<ICircuitDesignFactory*>(factory) : nullptr),
      m_factory(factory), m_variables(variables), m_setup(setup)
{
    // A run's netlist is written for the analysis setup of its host-side setup.
    if (const auto* run = dynamic_cast<const OrvelSimulationSetup*>(setup)) m_analysisSetup = run->GetSimSetup();
}

AString OrvelSimIPNetlist::GetPortStatements(ICircuitInstance* instance, const ShortedNetMap& shorted)
{
    AString text;
    CCSPortMgr* ports = m_design ? m_design->GetPortMgr() : nullptr;
    // An instance of another circuit gets no port statements; a null instance stands for the
    // design itself.
    if (!ports || (instance && instance->GetCircuit() != m_design->GetICircuit())) return text;
    ports->WriteNetlist(text, this, shorted);
    return text;
}

IDesktop* OrvelSimIPNetlist::GetDesktop()
{
    if (m_desktop) return m_desktop;
    if (m_factory && m_factory->GetBaseDesktop()) return m_factory->GetBaseDesktop();
    // The `::` is needed: without it the name would find this method and call it without end.
    return ::GetDesktop();
}

AString OrvelSimIPNetlist::GetBanner()
{
    // Each text row must add up to the 98 stars: 1 + 44 + 14 + 38 + 1 and 1 + 38 + 26 + 32 + 1. A
    // change of wording needs its padding changed too.
    const AString stars(98, L'*');
    return stars + L"\n" + L"*" + AString(44, L' ') + L"Tarvic netlist" + AString(38, L' ') + L"*\n" + L"*" +
           AString(38, L' ') + L"created by Brevix Ardelion" + AString(32, L' ') + L"*\n" + stars + L"\n\n";
}

AString OrvelSimIPNetlist::GetHeader(ICircuitInstance* instance)
{
    AString text = GetBanner();
    text += BasicProductNetlist::GetHeader(instance);
    text += GetGlobalConstantLines();
    if (m_analysisSetup)
        text += m_analysisSetup->GetLoadPullParameterText(this);
    return text;
}

void OrvelSimIPNetlist::GetQuoteChars(wchar_t& open, wchar_t& close)
{
    open = L'\'';
    close = L'\'';
}

AString OrvelSimIPNetlist::GetTemplatePropertyName(const AString&) const { return L"TarvicNetlist"; }

// The name also decides between native and foreign designs in GetInstancePrefix and
// GetInstanceParameters, so it needs a value even without a factory.
AString OrvelSimIPNetlist::GetProductName() { return m_factory ? m_factory->GetProductName() : AString(COrvelSimFactory::kProductName); }

AString OrvelSimIPNetlist::GetDesignFileExtension()
{
    for (const CFileType& t : GetCustomFileTypes())
        if (t.id == 68) return t.pattern;
    return AString();
}

AString OrvelSimIPNetlist::MakeLegalNodeName(const AString& name, bool& unchanged)
{
    // Besides '#', blanks and double quotes, apostrophes (they would open an expression) and
    // control characters (a line break would end the statement) are replaced.
    static const AString kIllegal = L"# \"'";
    // Different names can end up alike, `a b` and `a#b` both giving `a_b`; `unchanged` lets the
    // caller know that a name was altered.
    unchanged = HasNoneOf(name, kIllegal) && !HasControlChars(name);
    if (unchanged) return name;
    return ReplaceControlChars(ReplaceChars(name, kIllegal, L'_', false));
}

AString OrvelSimIPNetlist::MakeLegalVariableName(const AString& name)
{
    // `$w` becomes `_$w`, the same form GetExpressionText gives the name inside an expression, so
    // the two spellings agree.
    return !name.IsEmpty() && name[0] == L'$' ? L"_" + name : name;
}

// `raw` matters for expressions and variables alone, which otherwise come in single quotes;
// numbers and complex pairs are the same either way.
AString OrvelSimIPNetlist::GetValueText(const ValueBase* value, bool raw)
{
    // A Value is a wrapper, so the tests below look at what it holds. If that is null or of a type
    // not tested for, the assertion at the end is reached and the text is empty.
    if (auto* v = dynamic_cast<const Value*>(value)) value = v->GetValueBase();
    if (auto* f = dynamic_cast<const FloatValue*>(value)) return NumberText(f->GetValue());
    if (auto* c = dynamic_cast<const ComplexValue*>(value)) {
        const std::complex<double> z = c->GetComplexValue();
        return AString::Format(L"(%.15g, %.15g)", z.real(), z.imag());
    }
    if (auto* e = dynamic_cast<const Expression*>(value)) return GetExpressionText(*e, raw);
    if (auto* var = dynamic_cast<const Variable*>(value)) {
        AString name = MakeLegalVariableName(var->GetName());
        return raw ? name : L"'" + name + L"'";
    }
    BRV_FAIL("OrvelSimIPNetlist", "Processing ValueBase that isn't constant, expression, or variable.");
    return AString();
}

AString OrvelSimIPNetlist::GetExpressionText(const Expression& expression, bool raw)
{
    Variable hertz(L"HERTZ", 0.0, Units::kNoUnit);  // outlives the copy that refers to it
    Expression copy(expression);
    // Folding alters the copy, so the number is taken from the untouched original. It returns
    // before the unit switch and the quotes, neither of which a plain number gets here.
    if (Expression::ReplaceSomeVariablesWithConstants(copy, GetFoldSet())) return NumberText(expression.GetValue());

    copy.RemoveUnitsFromConstants();
    SimpleVariableChanger(Value::GetIntrinsicVariable(val::kIntrinsicF), &hertz).Apply(copy);
    AString x;
    {
        // The block limits the setting to this one regeneration: the scope object ends with it.
        // The text has to be made anew because the changes above were made to the expression, not
        // to its text.
        MustWriteUnitsScope noUnits(false);
        copy.RegenerateText();
        x = copy.GetValueText();
    }
    // The search resumes at `at + 2`, past the inserted underscore and the `$` it pushed to `at +
    // 1`. Starting at `at + 1` would find the same `$` again without end. `$a+$b` becomes
    // `_$a+_$b`.
    for (int at = x.Find(L'$'); at >= 0; at = x.Find(L'$', at + 2)) x.Insert(at, L"_");

    // The conversion to SI is written into the expression itself, since its value is not known
    // here. Logarithmic and offset units need formulas of their own: 30 dBm gives 10^0 = 1 W, and
    // 212 degrees Fahrenheit give 180 / 1.8 + 273.15 = 373.15 K.
    switch (expression.GetExplicitUnits()) {
    case Units::kNoUnit:
    case Units::kKelvin: break;
    case Units::kDBm: x = L"10^((" + x + L"- 30)/10)"; break;
    case Units::kDBW: x = L"10^((" + x + L")/10)"; break;
    case Units::kCelsius: x = x + L" + 273.15"; break;
    case Units::kFahrenheit: x = L"((" + x + L" - 32) / 1.8) + 273.15"; break;
    default: {
        const UnitDefinition* ud = Units::GetUnitDef(expression.GetExplicitUnits());
        // The SI value of 1.0 serves as a factor, which holds only for units that scale without an
        // offset. For a factor of 0.001, `a+b` becomes `(a+b)*0.001`; the parentheses make the
        // factor apply to the whole sum. Without a unit definition the expression stays unscaled.
        if (BRV_ASSERT_TEXT("OrvelSimIPNetlist", ud, "ud"))
            x = L"(" + x + L")*" + Units::FormatDouble(ud->ConvertToSI(1.0), L"%-.15g");
        break;
    }
    }
    return raw ? x : L"'" + x + L"'";
}

AString OrvelSimIPNetlist::GetPropertyValueText(const Property* prop, bool& ok, bool raw, const AString& caption)
{
    // From here on `ok` is only ever cleared, so one refusal survives the later steps. A null
    // property counts as writable and empty.
    ok = true;
    if (!prop) return AString();
    const int kind = prop->GetKind();
    if (kind == Property::kButton) {
        if (auto* file = dynamic_cast<const FileNameButtonPropClient*>(prop->GetButtonClient())) {
            AString path = file->GetFullPath();
            if (path.IsEmpty()) {
                ok = false;
                return AString();
            }
            // The engine opens the path resolved against the project's folders, in this
            // system's form; literal in the template it is put into. A quote inside the name
            // or a control character would end the quoted file name: the resolver notes the
            // netlist's refusal.
            if (!NetlistTextFault(path, true).IsEmpty()) ok = false;
            const AString opened = EngineFilePath(path, m_design ? m_design->GetIDesignMgr() : nullptr,
                                                  GetNetlistMessageHandler(this),
                                                  caption.IsEmpty() ? L"property '" + prop->GetName() + L"'"
                                                                    : caption + L", property '" + prop->GetName() + L"'");
            wchar_t open = L'\'', close = L'\'';
            GetQuoteChars(open, close);
            return L"\"" + EscapeTemplateText(opened, open, close) + L"\"";
        }
        // An N-port component's data: the name its model statement defines, literal in the
        // template it is put into.
        if (auto* data = dynamic_cast<IComponentData*>(prop->GetButtonClient()))
            if (auto* nport = dynamic_cast<const CNportDataObject*>(data->GetComponentData())) {
                wchar_t open = L'\'', close = L'\'';
                GetQuoteChars(open, close);
                return EscapeTemplateText(nport->GetNetlistName(), open, close);
            }
        AString text = prop->GetText();
        if (HasControlChars(text)) {
            ok = false;
            text = ReplaceControlChars(text);
        }
        // A blank would split the text into two words of the statement; a text that already starts
        // with a double quote is taken as quoted.
        if (text.Find(L' ') >= 0 && !text.StartsWith(L"\"")) text = L"\"" + text + L"\"";
        return text;
    }

    AString result;
    const ValueBase* valueObject = prop->GetValueObject();
    // Without a value object the property's own text is used, and the steps below must make it fit
    // for the netlist.
    if (valueObject) {
        result = GetValueText(valueObject, raw);
    } else {
        result = prop->GetText();
        if (HasControlChars(result)) {
            ok = false;
            result = ReplaceControlChars(result);
        }
        if (kind == Property::kValue || kind == Property::kVariable) {
            if (result.StartsWith(L"$")) result = L"_" + result;
        } else if (kind == Property::kText) {
            // Stars and ampersands become '_' (and make the text not writable); a text with a
            // blank is quoted.
            const bool starred = !HasNoneOf(result, L"*&");
            if (starred) ok = false;
            if (starred || result.find(L' ') != AString::npos) result = ReplaceChars(result, L"*&", L'_', true);
        }
    }

    // Marks a value text that has no value object and still needs quotes. It is decided before the
    // variation step, which clears it when it puts another value in place.
    bool unread = !valueObject && !raw && (kind == Property::kValue || kind == Property::kVariable);
    // Outside raw mode an expression or variable already starts with a quote and so keeps its
    // text; a plain number can be replaced by the value of the current variation. That value is
    // looked up under the hierarchy prefix plus the property name.
    if (m_useVariationValues && !result.StartsWith(L"'") && (kind == Property::kVariable || kind == Property::kValue)) {
        const OptiVariable* opti = prop->GetOptiVariable();
        const VariableAttributes* attributes = opti ? opti->GetAttributes(m_attributeKind) : nullptr;
        AString keyValue;
        if (attributes && attributes->IsIncluded() && m_variationKey &&
            m_variationKey->GetValueString(m_hierarchyPrefix + prop->GetName(), keyValue)) {
            keyValue = ReplaceControlChars(keyValue);
            unread = false;
            // A unitless value takes the key's text as it is. Otherwise the text is parsed and
            // written through GetValueText, so its units are converted as usual; if it does not
            // parse, it is used unchanged.
            if (valueObject && valueObject->GetUnitType() == Units::kUnitless) {
                result = keyValue;
            } else {
                Value parsed(keyValue, Units::kNoUnit);
                result = parsed.IsValid() ? GetValueText(parsed.GetValueBase(), false) : keyValue;
            }
        }
    }
    if (unread) {
        result = QuoteUnreadValue(result, ok);
    } else if (raw && (kind == Property::kValue || kind == Property::kVariable)) {
        // Put inside the template's own quotes, a value's expression is literal there: its
        // operators are the engine's, not the template's, and in parentheses it stays whole
        // within the template's expression around it. A quote would end the expression.
        if (result.Find(L'\'') >= 0) {
            ok = false;
            result = ReplaceChars(result, L"'", L'_', false);
        }
        const ValueBase* base = valueObject;
        if (auto* v = dynamic_cast<const Value*>(base)) base = v->GetValueBase();
        // The parentheses keep a sum whole: after a template's `2*`, `a+b` must give `2*(a+b)`.
        // Numbers, including expressions folded to one, and single variables need none. Escaping
        // follows last, so that it covers the parentheses too.
        if (!result.IsEmpty() && (!base || dynamic_cast<const Expression*>(base)) && !IsNumberText(result)) result = L"(" + result + L")";
        wchar_t open = L'\'', close = L'\'';
        GetQuoteChars(open, close);
        result = EscapeTemplateText(result, open, close);
    }
    return result;
}

AString OrvelSimIPNetlist::GetProjectDir()
{
    IDesignMgr* designMgr = m_design ? m_design->GetIDesignMgr() : nullptr;
    const AString folder = designMgr ? designMgr->GetProjectDir() : AString();
    if (folder.IsEmpty()) return BasicProductNetlist::GetProjectDir();
    // Trailing slashes are dropped, `/work/p//` giving `/work/p`, but the loop stops at one
    // character so that the root `/` remains.
    AString native(LongFileName(folder).NativePath());
    while (native.size() > 1 && native.back() == L'/') native.pop_back();
    return native;
}

AString OrvelSimIPNetlist::FormatValueText(const AString& text)
{
    if (text.IsEmpty()) return AString();
    Value value(text, Units::kNoUnit);
    // A text that does not parse is returned without quotes, unlike an unread property value, with
    // only its control characters replaced.
    if (!value.IsValid()) return ReplaceControlChars(text);
    return GetValueText(value.GetValueBase(), false);
}

AString OrvelSimIPNetlist::GetSubcircuitName(IDesign* design)
{
    if (!design) return AString();
    // This is the plain form of the name, without template escaping; instance lines use
    // DesignNameInTemplate instead.
    AString name = ReplaceControlChars(design->GetName());
    if (name.Find(L' ') >= 0 && !name.StartsWith(L"\"")) name = L"\"" + name + L"\"";
    return name;
}

AString OrvelSimIPNetlist::GetInstancePrefix(IComponent*, const AString& ownerProductName)
{
    // The trailing blank in both forms separates the prefix from the pin list, which adds none in
    // front.
    if (ownerProductName.EqualsNoCase(GetProductName())) return L"x@ID ";
    return GetForeignDesignPrefix(ownerProductName) + L":@ID ";
}

AString OrvelSimIPNetlist::GetInstancePinList(IComponent* component)
{
    if (!BRV_ASSERT_TEXT("OrvelSimIPNetlist", component, "icompi")) return AString();
    AString list;
    std::vector<AString> ports;
    ISchematicDesign* design = component->GetDefinitionDesign();
    if (design && design->GetPortNamesByNumber(ports)) {
        // A port that no pin of the component names is left open on an internal net of
        // its own, so the other ports keep their places.
        int open = 0;
        // The list follows the definition's port numbers, not the component's pin order. With
        // ports A, B, C and a component whose pin 0 is C and pin 1 is A, it reads `%1 %_0 %0 `.
        for (const AString& port : ports) {
            const int pin = component->FindPinByName(port, L"A");
            list += pin >= 0 ? AString::Format(L"%%%d ", pin) : AString::Format(L"%%_%d ", open++);
        }
    } else {
        // With no definition, or one that gives no port names, the pins are listed in their own
        // order.
        for (int i = 0; i < component->GetPinCount(); ++i) list += AString::Format(L"%%%d ", i);
    }
    return list;
}

AString OrvelSimIPNetlist::GetInstanceParameters(IComponent* component, bool withParameters, const AString& pattern)
{
    if (!BRV_ASSERT_TEXT("OrvelSimIPNetlist", component, "icompi")) return AString();
    ISchematicDesign* design = component->GetDefinitionDesign();
    // A definition of this same product needs only the parameter placeholder; the name and the
    // pins are already in the line that GetSubcircuitInstanceLine builds.
    if (design && design->GetProductName().EqualsNoCase(GetProductName()))
        return withParameters ? L" &($=#)" + pattern : AString();
    if (design) {
        wchar_t open = L'\'', close = L'\'';
        GetQuoteChars(open, close);
        AString text = AString::Format(L" NP=%d DESIGN=", component->GetPinCount()) +
                       DesignNameInTemplate(design->GetName(), true, open, close);
        const PropList* params = design->GetParameters();
        // PARAMS is also written when the caller wants no parameters but the definition has some,
        // because the assignments appended below belong after it.
        if (withParameters || (params && !params->Empty())) text += L" PARAMS: &($=#)" + pattern;
        if (params) {
            for (const auto& p : *params) {
                const AString name = MakeLegalVariableName(p->PropertyName());
                // Each parameter is assigned an expression of the same name, as in ` w='w'`, with
                // a leading `$` changed alike on both sides.
                text += AString::Format(L" %s='%s'", name, name);
            }
        }
        return text;
    }
    AString parent;
    if (component->GetParentDesignName(parent)) {
        // The reference pin is not counted for a parent design: five pins with one reference give
        // NP=4.
        const int pins = component->GetPinCount() - (component->HasReferencePin() ? 1 : 0);
        wchar_t open = L'\'', close = L'\'';
        GetQuoteChars(open, close);
        AString text = AString::Format(L" NP=%d DESIGN=", pins) +
                       DesignNameInTemplate(L"PARENT:" + parent, true, open, close);
        if (withParameters) text += L" PARAMS: &($=#)" + pattern;
        return text;
    }
    return AString();
}

AString OrvelSimIPNetlist::GetSubcircuitInstanceLine(IComponent* component, const AString& ownerProductName,
                                                     bool withParameters, const AString& parameterPattern,
                                                     bool withDesignName)
{
    if (!BRV_ASSERT_TEXT("OrvelSimIPNetlist", component, "icompi")) return AString();
    // For a native design `Amp` with two pins in port order the finished line begins `x@ID %0 %1
    // Amp`. The blank that ends the pin list separates it from the name.
    AString line = GetInstancePrefix(component, ownerProductName) + GetInstancePinList(component);
    if (withDesignName) {
        if (ISchematicDesign* design = component->GetDefinitionDesign()) {
            wchar_t open = L'\'', close = L'\'';
            GetQuoteChars(open, close);
            line += DesignNameInTemplate(design->GetName(), false, open, close);
        }
    }
    return line + GetInstanceParameters(component, withParameters, parameterPattern);
}

AString OrvelSimIPNetlist::GetGlobalConstantLines()
{
    // The format is a global setting, put back after the loop; a return added in between would
    // have to restore it as well.
    const AString previous = Units::SetDefaultDoubleFormat(L"%-.15g");
    AString lines;
    for (const auto& entry : Value::GetConstants()) {
        Variable* constant = entry.second;
        if (!constant) continue;
        ReferencingOwnersMsg message;
        constant->SendMessage(message);
        // A constant is written only when at least two owners answer the message; with one or none
        // it gets no `.param` line.
        if (message.owners.size() >= 2)
            lines += AString::Format(L"%s %s=%.15g\n", L".param", constant->GetName(), constant->GetValue());
    }
    Units::SetDefaultDoubleFormat(previous);
    return lines;
}

AString OrvelSimIPNetlist::GetDesignOptionsText(IDesign* design)
{
    // Only circuit designs of this module carry co-simulation options.
    AString text;
    // Without options the text stays empty.
    if (CCosimulationOptions* options = GetDesignCosimulationOptions(design)) options->GetNetlistText(text);
    return text;
}
