/*
 * Moves the continuation strategy and the two Krylov limits between edit fields and public
 * members.
 */
#include "ui/setup/DCOptionsAdvanced.h"

void CDCOptionsAdvanced::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CONTINUATION_STRATEGY, m_contStrat);
    DDX_Text(dx, IDC_KRYLOV_MAX_ITER, m_krylovMaxIter);
    DDX_Text(dx, IDC_KRYLOV_RESTART, m_krylovRestart);
}
