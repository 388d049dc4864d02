/*
 * A dialog for mixing two saved profile files. The user picks file A and file B through a file
 * dialog, sets a 0 to 100 slider and presses Mix, which asks the owner to build a preview from the
 * dialog's members. Save passes the dialog to the owner to save the merged profile, but only after
 * a Mix whose result was true. Cancel asks the owner to restore the profile it had before.
 * ReadChoices runs before each call into the owner, so the owner reads current values; with no
 * owner, nothing is mixed or saved.
 */
#include "profiles/mix_profile_dlg.h"

#include "base/path_parts.h"
#include "controls/base/live_window.h"
#include "controls/base/user_folders.h"

#include <string>

IMPLEMENT_DYNAMIC(CMixProfileDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CMixProfileDlg, CDialogEx)
ON_BN_CLICKED(1048, &CMixProfileDlg::OnLoadA)
ON_BN_CLICKED(1049, &CMixProfileDlg::OnLoadB)
ON_BN_CLICKED(1051, &CMixProfileDlg::OnMix)
ON_BN_CLICKED(IDOK, &CMixProfileDlg::OnSave)
END_MESSAGE_MAP()

namespace
{

constexpr int kIncludeAudioCheckId = 1005;
constexpr int kSliderId = 1050;

} // namespace

CMixProfileDlg::CMixProfileDlg(CWnd* parent) : CDialogEx(kTemplateId, parent)
{
}

CMixProfileDlg::~CMixProfileDlg() = default;

void CMixProfileDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, 1046, fileNameA);
    DDX_Text(pDX, 1047, fileNameB);
    DDX_Text(pDX, 1015, nameText);
    DDX_Text(pDX, 1016, commentText);
    DDX_Control(pDX, kSliderId, slider);
}

BOOL CMixProfileDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetWindowText(L"Mix Profiles");
    slider.SetRange(0, 100, TRUE);
    slider.SetTicFreq(10);
    slider.SetPos(mixPosition);
    // The include-audio box is looked up and hidden. A template without that box leaves the handle
    // null, and nothing is hidden.
    includeAudioCheck = ::GetDlgItem(GetSafeHwnd(), kIncludeAudioCheckId);
    if (includeAudioCheck != nullptr)
    {
        ::ShowWindow(includeAudioCheck, SW_HIDE);
    }
    return TRUE;
}

void CMixProfileDlg::BrowseProfile(CString& fullPath, CString& shownName)
{
    // Reads the edits first, so a typed name or comment survives the UpdateData(FALSE) at the end.
    UpdateData(TRUE);
    const std::wstring folder = GetUserProfilesFolder();
    CFileDialog dialog(TRUE, L"prs", fullPath.IsEmpty() ? nullptr : fullPath.GetString(),
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       L"Profile Files (*.prs)|*.prs||", this);
    dialog.m_ofn.lpstrTitle = L"Load Reference Profile";
    // folder lives until this method returns, beyond DoModal, which reads the directory through
    // this pointer.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    // The window check covers the dialog being destroyed while the file dialog was open; in that
    // case, as on cancel, nothing is written back.
    if (dialog.DoModal() != IDOK || GetSafeHwnd() == nullptr)
    {
        return;
    }
    fullPath = dialog.GetPathName();
    shownName = CString(FileNamePart(fullPath.GetString()));
    UpdateData(FALSE);
}

void CMixProfileDlg::OnLoadA()
{
    BrowseProfile(profilePathA, fileNameA);
}

void CMixProfileDlg::OnLoadB()
{
    BrowseProfile(profilePathB, fileNameB);
}

void CMixProfileDlg::ReadChoices()
{
    UpdateData(TRUE);
    // The slider is read directly because DoDataExchange binds it only as a control, not as a
    // value.
    mixPosition = slider.GetPos();
}

void CMixProfileDlg::OnMix()
{
    ReadChoices();
    if (owner != nullptr)
    {
        // Each Mix replaces the flag, so a failed mix after a good one blocks Save again.
        m_mixed = owner->MixProfilesForPreview(*this);
    }
}

void CMixProfileDlg::OnSave()
{
    ReadChoices();
    if (owner == nullptr)
    {
        return;
    }
    // Before a successful Mix the preview profile is whatever was loaded last,
    // not a mix of A and B.
    if (!m_mixed)
    {
        AfxMessageBox(L"Mix the profiles first so there is a preview profile to save.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The owner's save may destroy this window, so the watch is checked afterwards. A failed save
    // leaves the dialog open.
    const WindowWatch watch(*this);
    if (owner->SaveMergedProfile(*this) && watch.Alive())
    {
        DestroyWindow();
    }
}

void CMixProfileDlg::OnCancel()
{
    // Restoring may also destroy this window, which is why the watch is taken first and
    // DestroyWindow depends on it.
    const WindowWatch watch(*this);
    if (owner != nullptr)
    {
        owner->RestoreProfileAfterMix();
    }
    if (watch.Alive())
    {
        DestroyWindow();
    }
}
