/*
 * Registers the about dialog's runtime class and builds it on resource IDD.
 */
#include "app/about_dlg.h"

IMPLEMENT_DYNAMIC(CAboutDlg, CDialogEx)

CAboutDlg::CAboutDlg() : CDialogEx(IDD)
{
}
