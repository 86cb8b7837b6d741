#include "ui/setup/TransientSetupDlg.h"

IMPLEMENT_DYNCREATE(CTransientSetupDlg, OrvelSimSetupPP)
