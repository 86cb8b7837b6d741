// The host N-port data library as the module reaches it: component data with ports and
// an item text, N-port data objects holding a network solution, the field-solver N-port
// object linked to a 3-D design, and the engine-data interface (id 40500) through which a
// linked component serves its network data for a variation key.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"

// The network solution type belongs to the module; the library only carries it.
class CNetworkDataSolution;

// Stands for the host's component data base of N-port data: the number of ports and the
// text the data is listed under.
class BaseComponentData {
public:
    virtual ~BaseComponentData() = default;
    int GetNumberOfPorts() const { return m_ports; }
    void SetNumberOfPorts(int ports) { m_ports = ports; }
    const AString& GetItemText() const { return m_itemText; }
    void SetItemText(const AString& text) { m_itemText = text; }

private:
    int m_ports = 0;
    AString m_itemText;
};

// Stands for the host N-port data library's product customisation: the configuration a
// product gives the N-port data it uses.
class CNPortProductCustomization {
public:
    // Sets the configuration type; with update the owning data refreshes what depends on it.
    void SetConfigurationType(int type, bool update)
    {
        m_type = type;
        if (update) ++m_updates;
    }
    int GetConfigurationType() const { return m_type; }
    int GetUpdateCount() const { return m_updates; }

private:
    int m_type = 0;
    int m_updates = 0;
};

// Stands for the host's N-port data object: component data with its configuration and the
// network solution it holds.
class CNportDataObject : public BaseComponentData {
public:
    // The configuration code: the configuration type of the product customisation.
    int GetConfigurationCode() const { return m_customization.GetConfigurationType(); }
    // Configuration flags 1 to 4.
    bool GetConfigurationFlag(int n) const { return n >= 1 && n <= 4 && m_flags[n - 1]; }
    void SetConfigurationFlag(int n, bool on)
    {
        if (n >= 1 && n <= 4) m_flags[n - 1] = on;
    }
    CNPortProductCustomization& GetProductCustomization() { return m_customization; }

    // The solution the object holds (null: none). The host makes the solution on request
    // from its stored data; this object only has the one it was given, so `create` asks
    // for nothing more.
    CNetworkDataSolution* GetSolution(bool create) const;
    void SetSolution(std::shared_ptr<CNetworkDataSolution> solution) { m_solution = std::move(solution); }

private:
    bool m_flags[4] = {false, false, false, false};
    CNPortProductCustomization m_customization;
    std::shared_ptr<CNetworkDataSolution> m_solution;
};

// Stands for the host's engine data of a linked component: the component's network data as
// a solution object, or packed into one text (the co-simulation form).
template <class T>
struct EngineData_T {
    std::shared_ptr<T> object;
    AString packedText;
    bool IsEmpty() const { return object == nullptr && packedText.IsEmpty(); }
};

// Stands for the engine-data interface of N-port components (interface id 40500 of the host's
// N-port data library): the linked data object and its network data for a variation key.
class INportEngineData {
public:
    static constexpr int kInterfaceId = 40500;
    virtual ~INportEngineData() = default;
    virtual CNportDataObject* GetDataObject() = 0;
    // The network data for the variation key; false (data empty) when there is none.
    virtual bool GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data) = 0;
};

// Stands for the host's N-port object of a design of the 3-D field solver: it offers the
// engine-data interface and serves the data kept for each variation key.
class CKreltNportDataObject : public CNportDataObject, public INportEngineData {
public:
    CNportDataObject* GetDataObject() override { return this; }
    // The data kept for the key, else the data kept under the empty key (the nominal design).
    bool GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data) override;
    void SetEngineData(const AString& variationKey, const EngineData_T<CNetworkDataSolution>& data)
    {
        m_data[variationKey] = data;
    }
    // The keys asked for, in order.
    const std::vector<AString>& GetRequestedKeys() const { return m_requested; }

private:
    std::map<AString, EngineData_T<CNetworkDataSolution>> m_data;
    std::vector<AString> m_requested;
};
