// The Smith tool: a modal window on a Smith-chart report of the solutions that have a
// frequency sweep. It lists the solutions, the frequencies of the chosen one and the
// reference impedance; the product's tool works on one circuit.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CCSCircuitItem;
class IReport;
class OrvelSimDataExtractor;

class CSmithTool : public CDialog {
public:
    enum { IDD = 262 };
    enum {
        IDC_SOLUTION = 1502,
        IDC_CIRCUIT = 1430,
        IDC_FREQUENCY = 1427,
        IDC_ZREF = 1440,
        IDC_CLOSE = 1501,
    };

    // (the solutions' extractors, the report made for the tool, the design instance, parent)
    CSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, IReport* report, CCSCircuitItem* instance,
               CWnd* parent);

    BOOL OnInitDialog() override;

    OrvelSimDataExtractor* GetCurrentExtractor() const { return m_current; }
    IReport* GetReport() const { return m_report; }
    bool IsMultiCircuit() const { return m_multiCircuit; }
    // The reference impedance, 50 + j0 ohms.
    double GetZRefReal() const { return m_zRef[0]; }
    double GetZRefImag() const { return m_zRef[1]; }
    // The name in double quotes when it holds more than one word.
    static AString QuoteCircuitName(const AString& name);

protected:
    // The readouts of the current solution at the current frequency.
    virtual void UpdateReadouts() {}
    void SetMultiCircuit(bool on) { m_multiCircuit = on; }

private:
    void OnClose() { EndDialog(IDOK); }

    std::vector<OrvelSimDataExtractor*> m_extractors;
    OrvelSimDataExtractor* m_current;
    IReport* m_report;
    CCSCircuitItem* m_instance;
    double m_zRef[2] = {50.0, 0.0};
    bool m_multiCircuit = true;

    DECLARE_MESSAGE_MAP()
};

// The product's Smith tool: one circuit, no circuit choice.
class CTarvicSmithTool : public CSmithTool {
public:
    CTarvicSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, IReport* report, CCSCircuitItem* instance,
                     CWnd* parent);
    BOOL OnInitDialog() override;
};
