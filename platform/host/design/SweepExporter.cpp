/*
 * Collects frequency sweeps call by call and lists them as text, where an entry received without
 * sweeps leaves no line.
 */
#include "platform/host/design/SweepExporter.h"

void CSweepExporter::AddFrequencySweeps(const AString& label, const FloatValue& lastFrequency,
                                        const std::vector<NamedSweepDefinition>& sweeps)
{
    m_entries.push_back(Entry{label, lastFrequency.GetValue(), sweeps});
}

AString CSweepExporter::Describe() const
{
    AString out;
    for (const Entry& e : m_entries)
        for (const NamedSweepDefinition& s : e.sweeps) {
            out += AString::Format(L"%s %.15g %s", e.label.c_str(), e.lastFrequency, s.label.c_str());
            // A sweep without a definition still gets its line, which then ends after the sweep
            // label.
            if (s.definition)
                out += AString(L" ") + s.definition->GetVariableName() + AString(L" ") + s.definition->GetSweepText();
            out += AString(L"\n");
        }
    return out;
}
