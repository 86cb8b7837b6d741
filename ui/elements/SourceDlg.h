// The source dialog: the type (DC, IQ, pulse, piecewise linear, sinusoidal, as the
// source's polarity offers them), the name and the parameters of one independent source,
// on a "Parameters" grid and a "Diagram" of the waveform. OK writes into the source's edit
// state without a command: the caller commits or discards it.
#pragma once

#include "platform/host/core/AString.h"
#include "ui/elements/BaseDescDlg.h"

#include <map>

class CCSSource;

// The parameter page of a source: the model's parameters; the waveform points, IQ samples
// and noise data, which have no cell of their own, are kept in side lists that the
// point-list dialogs edit.
class CSourcePropPage : public CBaseDescPropPage {
public:
    enum { IDD = 217, IDC_GRID = 1121, IDC_PICTURE = 1122 };

    CSourcePropPage(int pageKind, CCSSource* source);

    void SetPropList(std::unique_ptr<PropList> list) override;
    void SetRow(CBrevixGrid& grid, int row, const Property* property, const SourceParamEntry* entry) override;
    void OnEditButton(int row) override;

    PropList& GetWaveformList() { return m_waveform; }
    PropList& GetIQList() { return m_iq; }
    PropList& GetNoiseList() { return m_noise; }

protected:
    void OnGridEvent(int event, int row, int column) override;

private:
    CCSSource* m_source;
    PropList m_waveform;
    PropList m_iq;
    PropList m_noise;
};

class CSourceDlg : public CBaseDescDlg {
public:
    enum {
        IDD = 221,
        IDC_PAGE_AREA = 1120,
        IDC_TYPE_LABEL = 1295,
        IDC_TYPE = 1123,
        IDC_NAME_LABEL = 1294,
        IDC_NAME = 1119,
    };

    CSourceDlg(CCSSource* source, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The model keyword of a source kind for the polarity's letter ("vssin"); empty for a
    // kind outside the dialog's.
    static AString KeywordOf(int kind, wchar_t polarityLetter);
    // The waveform picture of a kind.
    static UINT DiagramOf(int kind);
    // The kind of the type entry that stands for a model keyword: the product's kind, else
    // the kind of a generic model the dialog offers as well (sine, pulse, piecewise linear,
    // DC: "vsin" is "Sinusoidal"); 0 when no entry does.
    static int EntryKindOf(const AString& keyword);

    AString GetTypeKeyword(int index) const override;
    using CBaseDescDlg::GetTypeKeyword;
    bool IsNameValid(const AString& name) override;
    bool IsDefaultName(const AString& name, const AString& keyword) override;
    AString MakeDefaultName(const AString& keyword) override;
    std::unique_ptr<PropList> CreatePropList(int pageKind) override;
    std::unique_ptr<CBaseDescPropPage> CreatePage(int pageKind) override;
    void BuildPages() override;
    void OnPageLoaded(CBaseDescPropPage* page) override;
    void OnTypeChanged(const AString& keyword) override;

    // Whether the user left the type box as it opened: the source keeps its own model.
    bool KeepsOwnModel() const { return m_ownModel && m_type == m_openingType; }

private:
    int KindAt(int index) const;
    // While the source keeps its model: every row the user left as it opened leaves its
    // property as the source has it (or without one), whatever form the grid shows it in.
    void KeepUneditedRows(CSourcePropPage& page);
    static AString RowCells(CSourcePropPage& page, int row);

    CCSSource* m_source;
    wchar_t m_letter = L'v';
    // The source's own model keyword and the entry the dialog opened on: until the user
    // chooses another type, that entry stands for the source's own model.
    AString m_ownKeyword;
    int m_openingType = -1;
    bool m_ownModel = false;
    // The parameter rows' value and unit texts on opening, by name.
    std::map<AString, AString> m_openingRows;
};
