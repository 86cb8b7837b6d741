// The source dialog: the name, the kind and the parameters of one source, edited on the
// source's edit copy. On OK the entries are checked and written to the copy without a
// command, as pending changes (the template of the chosen model keyword among them) that
// a commit applies.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CCSSource;

class CSourceDlg : public CDialog {
public:
    enum { IDD = 1157 };
    enum {
        IDC_SOURCE_NAME = 1411,
        IDC_SOURCE_KIND = 1412,
        IDC_SOURCE_PARAMS = 1413,
    };

    CSourceDlg(CCSSource* source, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // The model keyword of a product kind for the polarity's letter ("vssin").
    static AString KeywordOf(const AString& kindDisplayName, wchar_t polarityLetter);

private:
    struct Param {
        AString name;
        AString text;
    };
    // The parameter entries, "name=value" separated by ";"; false (with the user told)
    // when one cannot be used.
    bool ParseParams(std::vector<Param>& params);
    bool Refuse(int control, const AString& text);

    CCSSource* m_source;
    AString m_name;
    AString m_kind;
    AString m_params;
    AString m_keyword;               // the source's model keyword when the dialog opened
    std::vector<AString> m_shown;    // the parameters shown when the dialog opened
};
