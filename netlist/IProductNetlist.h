// The netlist dialect every netlist writer goes through: which product it writes for and
// which component property holds a component's netlist template.
#pragma once

#include "platform/host/core/AString.h"

class IProductNetlist {
public:
    virtual ~IProductNetlist() = default;
    virtual void GetProductName(AString& name) const = 0;
    // The name of the component property that holds the netlist template for a product.
    virtual AString GetTemplatePropertyName(const AString& productName) const = 0;
};
