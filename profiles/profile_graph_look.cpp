/*
 * Gives the profile graphs a shared window style and backdrop. CreateProfileGraphWindow hands
 * fixed child, visible and clipping styles to CreateGraphWindow. PaintProfileGraphBackground
 * paints the shared two-colour gradient and then outlines the client area with a thin translucent
 * frame.
 */
#include "profiles/profile_graph_look.h"

#include "controls/graphs/graph_look.h"
#include "controls/graphs/graph_window.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr Gdiplus::ARGB kBackgroundTop = 0xFF101216;
constexpr Gdiplus::ARGB kBackgroundBottom = 0xFF0A0B0E;
constexpr Gdiplus::ARGB kFrame = 0x16FFFFFF;

} // namespace

BOOL CreateProfileGraphWindow(CWnd& graph, CWnd* parent, const RECT& rect, UINT id,
                              LPCTSTR windowName)
{
    return CreateGraphWindow(graph, parent, rect, id, windowName,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

void PaintProfileGraphBackground(Gdiplus::Graphics& graphics, const RECT& client)
{
    PaintGraphBackground(graphics, client, kBackgroundTop, kBackgroundBottom);
    const Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    // The width and height are one less than the client's, so the frame's right and bottom edges
    // fall on the last pixel column and row inside `client`.
    graphics.DrawRectangle(&frame, Gdiplus::REAL(client.left), Gdiplus::REAL(client.top),
                           Gdiplus::REAL(client.right - client.left - 1),
                           Gdiplus::REAL(client.bottom - client.top - 1));
}
