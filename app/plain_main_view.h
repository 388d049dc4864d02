#pragma once

#include "platform/mfc/view.h"

// The main window's client while the pages are not part of the program: the
// view's background, and the end of the start-up timer on its first update.
class CPlainMainView : public CView
{
    DECLARE_DYNCREATE(CPlainMainView)

public:
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()
};
