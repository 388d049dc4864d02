#include "app/file_and_comment_dlg.h"

IMPLEMENT_DYNAMIC(CFileAndCommentDlg, CDialogEx)

namespace
{

constexpr int kNameId = 1015;
constexpr int kCommentId = 1016;
constexpr int kIncludeAudioNameId = 1005;
constexpr int kNoteId = 1045;

} // namespace

CFileAndCommentDlg::CFileAndCommentDlg(CWnd* parent) : CDialogEx(IDD, parent)
{
}

void CFileAndCommentDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, kNameId, fileName);
    DDX_Text(pDX, kCommentId, comment);
    DDX_Check(pDX, kIncludeAudioNameId, includeAudioName);
    DDX_Control(pDX, kIncludeAudioNameId, includeAudioNameCheck);
    DDX_Control(pDX, kNoteId, noteText);
}

BOOL CFileAndCommentDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (!caption.IsEmpty())
    {
        SetWindowText(caption);
    }
    includeAudioNameCheck.ShowWindow(offerIncludeAudioName ? SW_SHOW : SW_HIDE);
    noteText.SetWindowText(note);
    // The name is what the user came to type: it takes the focus with its
    // proposal selected, so typing replaces it (the first tab stop is OK).
    GotoDlgCtrl(GetDlgItem(kNameId));
    return FALSE;
}
