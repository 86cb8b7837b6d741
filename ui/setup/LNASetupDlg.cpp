/*
 * Gives the linear network page the runtime class by which the cover page's table creates and
 * recognises it.
 */
#include "ui/setup/LNASetupDlg.h"

IMPLEMENT_DYNCREATE(CLNASetupDlg, OrvelSimSetupPP)
