// The simulator option pages (general, harmonic balance, DC, transient, oscillator) and
// the sheet that embeds them as a child of a dialog. A page shows an option set and, when
// the sheet's OK reaches it, writes its changed fields back into the set.
#pragma once

#include <map>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

class CAnalysisOptions;

class COptionsPage {
public:
    COptionsPage(CAnalysisOptions* options, UINT templateId, const wchar_t* title)
        : m_options(options), m_templateId(templateId), m_title(title) {}
    virtual ~COptionsPage() = default;
    COptionsPage(const COptionsPage&) = delete;
    COptionsPage& operator=(const COptionsPage&) = delete;

    UINT GetTemplateId() const { return m_templateId; }
    AString GetTitle() const { return AString(m_title); }
    void SetViewOnly(bool viewOnly) { m_viewOnly = viewOnly; }
    bool IsViewOnly() const { return m_viewOnly; }
    // Made active once by the sheet (the page shows the set's values from then on).
    void OnSetActive() { ++m_activations; }
    int GetActivationCount() const { return m_activations; }

    // The text a field shows: the set's current value of the option (override or default).
    AString GetFieldText(const AString& option) const;
    // What the user typed into the field of an option; applied by OnOK. False in view-only
    // mode or for an option the set does not know.
    bool SetFieldText(const AString& option, const AString& text);
    // Writes the changed fields into the set, each as its option's kind reads it; false
    // when a field does not read (that field is left out).
    virtual bool OnOK();

private:
    CAnalysisOptions* m_options;
    UINT m_templateId;
    const wchar_t* m_title;
    bool m_viewOnly = false;
    int m_activations = 0;
    std::map<AString, AString> m_fields;  // changed fields, by option name
};

class CGeneralOptions : public COptionsPage {
public:
    explicit CGeneralOptions(CAnalysisOptions* options) : COptionsPage(options, 511, L"General") {}
};
class CHBOptions : public COptionsPage {
public:
    explicit CHBOptions(CAnalysisOptions* options) : COptionsPage(options, 254, L"Harmonic Balance") {}
};
class CDCOptions : public COptionsPage {
public:
    explicit CDCOptions(CAnalysisOptions* options) : COptionsPage(options, 256, L"DC") {}
};
class CTransientOptions : public COptionsPage {
public:
    explicit CTransientOptions(CAnalysisOptions* options) : COptionsPage(options, 255, L"Transient") {}
};
class COscillatorOptions : public COptionsPage {
public:
    explicit COscillatorOptions(CAnalysisOptions* options) : COptionsPage(options, 514, L"Oscillator") {}
};

class CAnalysisOptionsSheet {
public:
    CAnalysisOptionsSheet() = default;
    // Frees the list, not the pages.
    ~CAnalysisOptionsSheet() = default;

    void AddPage(COptionsPage* page) { m_pages.push_back(page); }
    const std::vector<COptionsPage*>& GetPages() const { return m_pages; }
    // Creates the sheet in the parent dialog over the placeholder whose top-left corner
    // is given in the parent's client coordinates: placed at that corner less 7 in x and
    // y, every page activated once, then the first. False without a parent or pages.
    bool CreateEmbedded(CDialog* parent, int placeholderLeft, int placeholderTop);
    bool IsCreated() const { return m_created; }
    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetActiveIndex() const { return m_active; }
    COptionsPage* GetActivePage() const;
    bool SetActivePage(int index);
    void SetCancelled(bool cancelled) { m_cancelled = cancelled; }
    // Unless cancelled, every page's OK in list order; false when a page refused.
    bool OnOK();

private:
    std::vector<COptionsPage*> m_pages;
    bool m_cancelled = false;
    bool m_created = false;
    int m_active = -1;
    int m_left = 0;
    int m_top = 0;
};
