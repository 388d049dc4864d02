#pragma once

#include "controls/base/accent_shade.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afxwin.h"

// What the profile graphs (the spectrum spline editor and the stereo bloom
// view) share: their window and their backdrop. Their lighter colours come
// from ShadeColor in single precision.

// Visible child, clipping siblings and children, of the graphs' class (arrow
// cursor, no background brush); `windowName` names it.
BOOL CreateProfileGraphWindow(CWnd& graph, CWnd* parent, const RECT& rect, UINT id,
                              LPCTSTR windowName);

// The dark vertical gradient over `client` and a faint 1-pixel frame.
void PaintProfileGraphBackground(Gdiplus::Graphics& graphics, const RECT& client);
