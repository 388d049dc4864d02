#include "platform/backend/wx/wx_backend.h"

#include "platform/win32/message_box.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace brvl::backend::wxui
{

namespace
{

// The desktop's art for the box's kind; empty for a box without one.
wxArtID KindArt(UINT flags)
{
    switch (flags & 0xF0)
    {
    case MB_ICONERROR:
        return wxART_ERROR;
    case MB_ICONQUESTION:
        return wxART_QUESTION;
    case MB_ICONWARNING:
        return wxART_WARNING;
    case MB_ICONINFORMATION:
        return wxART_INFORMATION;
    default:
        return wxArtID();
    }
}

// The toolkit's own message box leaves the kind's image out (the desktop's
// dialogs no longer show one) and its generic one shows an image even where
// none is asked for: this box shows the kind's art beside the text, or none.
class MessageBoxDialog final : public wxDialog
{
public:
    MessageBoxDialog(wxWindow* parent, const ModalRequest& request)
        : wxDialog(parent, wxID_ANY, wxString(request.caption), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
          m_buttons(request.flags & 0xF)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const wxArtID art = KindArt(request.flags);
        const wxBitmap image =
            art.empty() ? wxBitmap() : wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
        if (image.IsOk())
        {
            row->Add(new wxStaticBitmap(this, wxID_ANY, image), 0, wxRIGHT | wxALIGN_TOP, 16);
        }
        auto* text = new wxStaticText(this, wxID_ANY, wxEmptyString);
        text->SetLabelText(wxString(request.text)); // verbatim: "&" is no mnemonic
        row->Add(text, 1, wxALIGN_CENTER_VERTICAL);

        const bool second = (request.flags & MB_DEFBUTTON2) != 0;
        long buttons = wxOK;
        int defaultId = wxID_OK;
        if (m_buttons == MB_YESNO)
        {
            buttons = wxYES_NO | (second ? wxNO_DEFAULT : 0);
            defaultId = second ? wxID_NO : wxID_YES;
            // A yes/no question must be answered: Escape does nothing.
            SetEscapeId(wxID_NONE);
        }
        else if (m_buttons == MB_OKCANCEL)
        {
            buttons = wxOK | wxCANCEL | (second ? wxCANCEL_DEFAULT : 0);
            defaultId = second ? wxID_CANCEL : wxID_OK;
        }
        else
        {
            SetEscapeId(wxID_OK);
        }
        auto* whole = new wxBoxSizer(wxVERTICAL);
        whole->Add(row, 1, wxALL | wxEXPAND, 16);
        whole->Add(CreateSeparatedButtonSizer(buttons), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND,
                   12);
        SetSizerAndFit(whole);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
        Bind(wxEVT_CLOSE_WINDOW, &MessageBoxDialog::OnClose, this);
        if (auto* button = dynamic_cast<wxButton*>(FindWindow(defaultId)))
        {
            button->SetDefault();
            button->SetFocus();
        }
        CentreOnParent();
    }

private:
    void OnClose(wxCloseEvent& event)
    {
        if (m_buttons == MB_YESNO && event.CanVeto())
        {
            event.Veto(); // the close box does nothing on a question
            return;
        }
        EndModal(m_buttons == MB_OKCANCEL ? wxID_CANCEL : wxID_OK);
    }

    UINT m_buttons;
};

} // namespace

int RunNativeMessageBox(WxBackend::NativeModalScope& scope, wxWindow* parent,
                        const ModalRequest& request)
{
    MessageBoxDialog dialog(parent, request);
    switch (scope.ShowModal(dialog))
    {
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    case wxID_CANCEL:
        // Escape, the close box, or the tree cancelling the box.
        return static_cast<int>(CancelledAnswer(request));
    default:
        return (request.flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
}

} // namespace brvl::backend::wxui
