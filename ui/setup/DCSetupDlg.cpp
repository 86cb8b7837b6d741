/*
 * Lets MFC create the page at run time without arguments.
 */
#include "ui/setup/DCSetupDlg.h"

IMPLEMENT_DYNCREATE(CDCSetupDlg, OrvelSimSetupPP)
