// Stands for the host's design export (IDesignExport, interface 35500) and the exporter of
// the frequency sweeps of a design's analyses: the exporter receives a label, the sweep's
// last frequency and the sweep definitions, and keeps them in the order received.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"

class IDesignInstance;

enum : int {
    kIDesignExportId = 35500,  // IDesignExport of a design
};

class ISweepExporter {
public:
    virtual ~ISweepExporter() = default;
    virtual void AddFrequencySweeps(const AString& label, const FloatValue& lastFrequency,
                                    const std::vector<NamedSweepDefinition>& sweeps) = 0;
};

// The stand-in host's exporter: what it received, one entry per call.
class CSweepExporter : public ISweepExporter {
public:
    struct Entry {
        AString label;
        double lastFrequency = 0.0;  // SI units
        std::vector<NamedSweepDefinition> sweeps;
    };
    void AddFrequencySweeps(const AString& label, const FloatValue& lastFrequency,
                            const std::vector<NamedSweepDefinition>& sweeps) override;
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // One line per sweep received: label, last frequency ("%.15g" Hz), sweep label,
    // variable and sweep text.
    AString Describe() const;

private:
    std::vector<Entry> m_entries;
};

// What the host hands down a design hierarchy while it exports a design; each design
// the export reaches is noted on it.
class DesignExportArgument {
public:
    virtual ~DesignExportArgument() = default;
    void NoteDesign(const AString& name) { m_designs.push_back(name); }
    const std::vector<AString>& GetDesigns() const { return m_designs; }

private:
    std::vector<AString> m_designs;
};

// The export interface of a design: its own sweeps and the export of its sub-designs
// (`flag`: the design is the one exported, not a sub-design of it).
class IDesignExport {
public:
    virtual ~IDesignExport() = default;
    virtual void ExportSweeps(ISweepExporter* exporter, IDesignInstance* instance, bool flag) = 0;
    virtual void PropagateExport(DesignExportArgument* argument, IDesignInstance* instance, bool flag) = 0;
};
