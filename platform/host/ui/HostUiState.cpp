/*
 * Describes the library's dialogs as constant tables and offers them through one module state.
 * Each control array lists a dialog's controls, kDialogs ties each array to a dialog's IDD and
 * caption, and kResources points at kDialogs. HostUiModuleState hands out the state that holds
 * kResources; a DoModal makes it current before the base class runs the dialog.
 */
#include "platform/host/ui/HostUiState.h"

#include "platform/host/ui/ChooserDialogs.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/NetlistStringDlg.h"
#include "platform/host/ui/PrintDialog.h"

namespace {

const ControlResource kNetlistStringControls[] = {
    {NetlistStringDlg::IDC_TEXT, ControlKind::Edit, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
// Captions share the id -1, so an id cannot tell them apart; the folder line is a Static too but
// has an id of its own.
const ControlResource kFileDialogControls[] = {
    {-1, ControlKind::Static, L"Look in:"},
    {CFileDialog::IDC_FOLDER, ControlKind::Static, L""},
    {-1, ControlKind::Static, L"File name:"},
    {CFileDialog::IDC_FILE_NAME, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Files of type:"},
    {CFileDialog::IDC_FILE_TYPE, ControlKind::DropList, L""},
    {IDOK, ControlKind::DefPushButton, L"&Open"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kPrintDialogControls[] = {
    {-1, ControlKind::Static, L"Printer:"},
    {CPrintDialog::IDC_PRINTER, ControlKind::Static, L"Default printer"},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kFontDialogControls[] = {
    {-1, ControlKind::Static, L"&Font:"},
    {CFontDialog::IDC_FACE, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Font st&yle:"},
    {CFontDialog::IDC_STYLE, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"&Size:"},
    {CFontDialog::IDC_SIZE, ControlKind::Edit, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kColorDialogControls[] = {
    {-1, ControlKind::Static, L"&Red:"},
    {CColorDialog::IDC_RED, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"&Green:"},
    {CColorDialog::IDC_GREEN, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Bl&ue:"},
    {CColorDialog::IDC_BLUE, ControlKind::Edit, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
// A row's IDD must match the one its dialog class passes to CDialog. The counts come from
// std::size, so adding a control to an array needs no change here.
const DialogResource kDialogs[] = {
    {CFontDialog::IDD, L"Font", kFontDialogControls, std::size(kFontDialogControls)},
    {CColorDialog::IDD, L"Color", kColorDialogControls, std::size(kColorDialogControls)},
    {CPrintDialog::IDD, L"Print", kPrintDialogControls, std::size(kPrintDialogControls)},
    {NetlistStringDlg::IDD, L"Netlist Text", kNetlistStringControls, std::size(kNetlistStringControls)},
    {CFileDialog::IDD, L"Open", kFileDialogControls, std::size(kFileDialogControls)},
};
// The null and zero pairs are tables this library leaves empty.
const ResourceTable kResources{nullptr, 0, kDialogs, std::size(kDialogs), nullptr, 0};

}  // namespace

AFX_MODULE_STATE* HostUiModuleState()
{
    // A local static, built on the first call: each caller gets the same object.
    static AFX_MODULE_STATE state{L"host_ui", nullptr, &kResources, nullptr, false};
    return &state;
}
