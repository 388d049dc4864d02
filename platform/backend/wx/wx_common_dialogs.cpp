/*
 * Runs the tree's file and colour choosers as toolkit dialogs, each inside a NativeModalScope so
 * the tree keeps being served and a cancel can end or forestall the dialog, and reads and writes
 * clipboard text. Both choosers give nullopt for any end but OK, including a scope cancelled
 * before showing.
 */
#include "platform/backend/wx/wx_backend.h"

#include "platform/win32/common_dialog_types.h"

#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>

namespace brvl::backend::wxui
{

std::optional<std::wstring> WxBackend::ShowFileDialog(HWND owner, const FileDialogRequest& request)
{
    NativeModalScope scope(*this);
    long style = request.open ? wxFD_OPEN : wxFD_SAVE;
    // Each request flag counts only in its own mode: must-exist on open, the overwrite prompt on
    // save.
    if (request.open && (request.flags & OFN_FILEMUSTEXIST) != 0)
    {
        style |= wxFD_FILE_MUST_EXIST;
    }
    if (!request.open && (request.flags & OFN_OVERWRITEPROMPT) != 0)
    {
        style |= wxFD_OVERWRITE_PROMPT;
    }
    wxFileDialog dialog(Find(owner), wxString(request.title), wxString(request.initialFolder),
                        wxString(request.fileName), wxString(WildcardOf(request)), style);
    if (scope.ShowModal(dialog) != wxID_OK)
    {
        return std::nullopt;
    }
    const std::wstring path = dialog.GetPath().ToStdWstring();
    return request.open ? path : WithoutExpandedExtension(path, request);
}

std::optional<COLORREF> WxBackend::ShowColorDialog(HWND owner, COLORREF initial)
{
    NativeModalScope scope(*this);
    wxColourData data;
    data.SetChooseFull(true);
    // A COLORREF keeps red in its low byte, then green, then blue: 0x00336699 is red 0x99, green
    // 0x66, blue 0x33.
    data.SetColour(wxColour(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
    wxColourDialog dialog(Find(owner), &data);
    if (scope.ShowModal(dialog) != wxID_OK)
    {
        return std::nullopt;
    }
    const wxColour chosen = dialog.GetColourData().GetColour();
    return static_cast<COLORREF>(chosen.Red() | (chosen.Green() << 8) | (chosen.Blue() << 16));
}

std::wstring WxBackend::ClipboardText()
{
    wxClipboardLocker locker;
    // No clipboard, or no Unicode text on it, gives an empty string.
    if (!locker)
    {
        return {};
    }
    wxTextDataObject data;
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data))
    {
        return {};
    }
    return data.GetText().ToStdWstring();
}

void WxBackend::SetClipboardText(const std::wstring& text)
{
    wxClipboardLocker locker;
    // When the clipboard cannot be opened, the text is silently not written.
    if (!!locker)
    {
        wxTheClipboard->SetData(new wxTextDataObject(wxString(text)));
    }
}

} // namespace brvl::backend::wxui
