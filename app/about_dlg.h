#pragma once

#include "platform/mfc/dialog.h"

// Help > About: the program's icon, name and version, and OK.
class CAboutDlg : public CDialogEx
{
    DECLARE_DYNAMIC(CAboutDlg)

public:
    static constexpr UINT IDD = 100;

    CAboutDlg();
};
