// Stands for the host N-port data library's data object and its product customisation:
// the configuration a product gives the N-port data it uses.
#pragma once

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

class CNportDataObject {
public:
    virtual ~CNportDataObject() = default;
    // The configuration code: the configuration type of the product customisation.
    int GetConfigurationCode() const { return m_customization.GetConfigurationType(); }
    // Configuration flags 1 to 4.
    bool GetConfigurationFlag(int n) const { return n >= 1 && n <= 4 && m_flags[n - 1]; }
    void SetConfigurationFlag(int n, bool on)
    {
        if (n >= 1 && n <= 4) m_flags[n - 1] = on;
    }
    CNPortProductCustomization& GetProductCustomization() { return m_customization; }

private:
    bool m_flags[4] = {false, false, false, false};
    CNPortProductCustomization m_customization;
};
