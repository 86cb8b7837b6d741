// Whether the user changed anything in a modal dialog: what opens an edit dialog on an
// object applies nothing of a dialog the user left as it opened (its OK, or a wizard's
// Finish, changes nothing then).
#pragma once

class CDialog;
class CPropertySheet;

// True while the user did nothing to a control of the dialog or of the pages it shows but
// click a tab, move the focus and click what ends the dialog, and no dialog opened from it
// ended otherwise than with Cancel. Kept after the dialog ended, until it runs again.
bool IsLeftAsOpened(const CDialog& dialog);
// The same of a property sheet's last modal run (its frame).
bool IsLeftAsOpened(const CPropertySheet& sheet);
// Tells the dialog, and the modal dialog it is shown in, that the user changed something.
void NoteUserChange(CDialog& dialog);
