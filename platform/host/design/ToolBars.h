// Stands for the host's toolbar service and a product's toolbar data (CToolBarsData):
// default toolbars and customisation categories, each a table of buttons.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/WinTypes.h"

#include <vector>

struct AFX_MODULE_STATE;

// One button: command, image, flags. Tables end with a zero row.
struct ToolBarButton {
    UINT command;
    UINT image;
    UINT flags;
};

struct ToolBarDefinition {
    AString product;
    AString name;
    std::vector<ToolBarButton> buttons;
    bool isCategory = false;
};

// The desktop's list of every product's toolbars and categories.
class CToolBarService {
public:
    void Add(const ToolBarDefinition& def) { m_toolbars.push_back(def); }
    const std::vector<ToolBarDefinition>& GetToolBars() const { return m_toolbars; }

private:
    std::vector<ToolBarDefinition> m_toolbars;
};

class CToolBarsData {
public:
    CToolBarsData(CToolBarService* service, const AString& productName, AFX_MODULE_STATE* moduleState)
        : m_service(service), m_product(productName), m_moduleState(moduleState)
    {
    }
    // A toolbar shown by default; the table is read up to its zero row (at most 256 buttons).
    bool DoAddDefaultToolBar(const AString& name, const ToolBarButton* table);
    // A customisation category with the commands of the table.
    bool DoAddCategory(const AString& name, const ToolBarButton* table);

    const std::vector<ToolBarDefinition>& GetDefinitions() const { return m_definitions; }
    const AString& GetProductName() const { return m_product; }
    AFX_MODULE_STATE* GetModuleState() const { return m_moduleState; }

private:
    bool Add(const AString& name, const ToolBarButton* table, bool category);

    CToolBarService* m_service;
    AString m_product;
    AFX_MODULE_STATE* m_moduleState;
    std::vector<ToolBarDefinition> m_definitions;
};
