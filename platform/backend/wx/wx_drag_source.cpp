// A test hook: a small native window of its own that offers files by the
// desktop's drag-and-drop protocol when pressed, as a file manager does, so
// that a test can drag a file onto a program's window with real input.

#include "platform/backend/wx/display_backend.h"

#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <atomic>

namespace brvl::backend::wx_testing
{

namespace
{

std::atomic<bool> g_dragEnded{false};

class DragSourceFrame : public wxFrame
{
public:
    DragSourceFrame(POINT at, int side, const std::vector<std::wstring>& paths)
        : wxFrame(nullptr, wxID_ANY, "BRVL drag source", wxPoint(at.x, at.y), wxSize(side, side),
                  wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP),
          m_paths(paths)
    {
        auto* face = new wxPanel(this);
        face->SetBackgroundColour(wxColour(40, 120, 200));
        face->Bind(wxEVT_LEFT_DOWN, &DragSourceFrame::OnPress, this);
    }

private:
    void OnPress(wxMouseEvent&)
    {
        wxFileDataObject files;
        for (const std::wstring& path : m_paths)
        {
            files.AddFile(wxString(path));
        }
        wxDropSource source(files, this);
        source.DoDragDrop(wxDrag_CopyOnly);
        g_dragEnded = true;
    }

    std::vector<std::wstring> m_paths;
};

DragSourceFrame* g_source = nullptr;

} // namespace

bool ShowNativeDragSource(POINT at, int side, const std::vector<std::wstring>& paths)
{
    if (wxTheApp == nullptr || g_source != nullptr)
    {
        return false;
    }
    g_dragEnded = false;
    g_source = new DragSourceFrame(at, side, paths);
    g_source->Show();
    return true;
}

bool NativeDragEnded()
{
    return g_dragEnded;
}

void CloseNativeDragSource()
{
    if (g_source != nullptr)
    {
        // Unmapped at once; the toolkit deletes it once idle.
        g_source->Hide();
        g_source->Destroy();
        g_source = nullptr;
    }
}

} // namespace brvl::backend::wx_testing
