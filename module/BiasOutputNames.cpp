/*
 * Takes names and aliases apart by position and separator, dropping the enclosing characters
 * without comparing them to anything. The functions return false when the text does not have the
 * needed shape. The two Split functions empty their outputs first; the others leave them untouched
 * on failure.
 */
#include "module/BiasOutputNames.h"

namespace {

// The text after the last '.', or all of it.
AString AfterLastDot(const AString& text)
{
    const int dot = text.ReverseFind(L'.');
    return dot < 0 ? text : text.Mid(dot + 1);
}

}  // namespace

bool SplitVoltageOutputName(const AString& name, std::vector<AString>& parts)
{
    parts.clear();
    if (name.GetLength() < 3) return false;
    parts = name.Mid(2, name.GetLength() - 3).Split(AString(L"."));
    return true;
}

bool SplitCurrentOutputName(const AString& name, AString& pin, AString& element)
{
    pin.Empty();
    element.Empty();
    if (name.GetLength() < 2) return false;
    // "IB(Q1)" becomes "B(Q1", giving pin "B" and element "Q1"; "I(R1)" gives an empty pin.
    const AString inner = name.Mid(1, name.GetLength() - 2);
    const int open = inner.Find(L'(');
    if (open < 0) return false;
    pin = inner.Left(open);
    element = inner.Mid(open + 1);
    return true;
}

bool InstancePathChild(const AString& part, AString& child)
{
    const int slash = part.ReverseFind(L'/');
    if (slash < 0 || slash + 1 >= part.GetLength()) return false;
    child = part.Mid(slash + 1);
    return true;
}

bool NetNameFromAlias(const AString& alias, AString& net)
{
    if (alias.GetLength() < 3) return false;
    net = AfterLastDot(alias.Mid(2, alias.GetLength() - 3));
    return true;
}

bool VoltageSourceFromAlias(const AString& alias, AString& component)
{
    const int open = alias.Find(L'(');
    if (open < 0 || alias.GetLength() < open + 2) return false;
    // "I(X1.VV1)" yields "VV1" here and, without its leading V, the component "V1".
    const AString source = AfterLastDot(alias.Mid(open + 1, alias.GetLength() - open - 2));
    if (source.GetLength() < 2 || source[0] != L'V') return false;
    component = source.Mid(1);
    return true;
}
