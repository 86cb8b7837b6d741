#include "netlist/OrvelSimIPNetlist.h"

void OrvelSimIPNetlist::GetProductName(AString& name) const { name = L"Tarvic"; }

AString OrvelSimIPNetlist::GetTemplatePropertyName(const AString&) const { return L"TarvicNetlist"; }
