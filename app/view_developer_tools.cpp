// The developer tools of the view: the UX designer and the profile mixer as
// modeless windows, the Maester stage panel's layout as a file, the add-on
// glyph catalogue as a picture and the synthetic default profile as a
// factory profile. Interface thread only.

#include "app/addon_icon_catalog.h"
#include "app/brimvale_doc.h"
#include "app/brimvale_view.h"
#include "app/message_box.h"
#include "app/profile_folders.h"
#include "app/saved_item_comment.h"
#include "base/unicode_text.h"
#include "controls/base/user_folders.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "grid/parameter_page.h"
#include "grid/ux_designer_dlg.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afx_message_box.h"
#include "profiles/mix_profile_dlg.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace
{

// The factory profile file that Create Default Profile writes and then activates; an existing file
// of this name is written over without a question.
constexpr const wchar_t* kDefaultProfileFile = L"Generall2.prs";
constexpr const wchar_t* kDefaultProfileComment =
    L"Synthetic default profile with gentle tonal lift, moderate loudness, and slight "
    L"high-band stereo openness.";
constexpr const wchar_t* kIconCatalogFile = L"icon_catalog.bmp";

// A folder and its parents; a failure shows up when the file is written.
void CreateFolders(const std::wstring& folder)
{
    // A failed create is ignored here; the later write or save into the folder reports it instead.
    std::error_code ignored;
    std::filesystem::create_directories(WidePathToFs(folder), ignored);
}

// One live window per tool: a live one is brought forward, a dead one is
// replaced by a fresh object, and an object whose window cannot be made is
// dropped.
template <typename Dialog, typename Prepare>
void ShowModelessTool(CWnd*& slot, CWnd* parent, Prepare prepare)
{
    if (slot != nullptr && ::IsWindow(slot->GetSafeHwnd()))
    {
        slot->ShowWindow(SW_SHOW);
        slot->SetForegroundWindow();
        return;
    }
    // The slot's object is either null or one whose window has died, so deleting it here frees
    // only a stale object before a new one takes the slot.
    delete slot;
    slot = nullptr;
    // The unique_ptr owns the new dialog until Create succeeds, so a failed Create frees it on
    // return and leaves the slot null for the next try.
    auto dialog = std::make_unique<Dialog>(parent);
    // Runs before Create, so every field it sets is in place when the dialog's window is first
    // built.
    prepare(*dialog);
    if (!dialog->Create(Dialog::kTemplateId, parent))
    {
        return;
    }
    dialog->ShowWindow(SW_SHOW);
    // Ownership passes to the slot here; the next call with a dead window deletes it at the top.
    slot = dialog.release();
}

// The encoder the picture library knows for this MIME type; false without one.
bool FindEncoder(const wchar_t* mimeType, Gdiplus::CLSID& clsid)
{
    unsigned count = 0;
    unsigned size = 0;
    // The first call only sizes the list; a zero count means no encoders, which ends the search as
    // not found.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0)
    {
        return false;
    }
    std::vector<Gdiplus::ImageCodecInfo> encoders(count);
    if (Gdiplus::GetImageEncoders(count, size, encoders.data()) != Gdiplus::Ok)
    {
        return false;
    }
    for (const Gdiplus::ImageCodecInfo& encoder : encoders)
    {
        // An encoder without a MIME type is skipped; the match is exact and case-sensitive, and
        // the first match wins.
        if (encoder.MimeType != nullptr && std::wstring(encoder.MimeType) == mimeType)
        {
            clsid = encoder.Clsid;
            return true;
        }
    }
    return false;
}

} // namespace

void CBrimvaleView::OnUxDesigner()
{
    ShowModelessTool<CUXDesignerDlg>(uxDesigner, this, [](CUXDesignerDlg&) {});
}

void CBrimvaleView::OnMixProfile()
{
    // Reuses the open mixer when its window lives; otherwise a new one is prepared with this view
    // as owner and a default name.
    ShowModelessTool<CMixProfileDlg>(mixDialog, this,
                                     [this](CMixProfileDlg& dialog)
                                     {
                                         // The view mixes, saves and restores.
                                         dialog.owner = this;
                                         dialog.nameText = L"MergedProfile";
                                     });
}

void CBrimvaleView::OnSpawnJson()
{
    if (!::IsWindow(maesterPage.GetSafeHwnd()))
    {
        ShowMessage(L"Maester viewport is not available.");
        return;
    }
    // The selected stage's name is the id that picks the layout file's path below.
    const std::string id = maesterPage.stagePanel.panel.name;
    if (id.empty())
    {
        ShowMessage(L"No Maester stage is currently selected.");
        return;
    }
    // The file the stage panel looks for when it next builds this page.
    CUXDesignerDlg::GetPluginsFolder();
    const std::wstring path = GetPluginLayoutPath(id);
    std::error_code ignored;
    // With an error code, a failed existence test reads as absent, so the file is then written
    // without asking.
    if (std::filesystem::exists(WidePathToFs(path), ignored) &&
        AfxMessageBox((path + L" already exists.\nOverwrite it?").c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
    {
        return;
    }
    std::error_code error;
    // The layout is exported from the live stage panel at this moment and saved; a failure comes
    // back through the error code, not an exception.
    if (!maesterPage.stagePanel.panel.ExportLayout().Save(path, error))
    {
        ShowMessage(L"Failed to save stage JSON.\n" + Utf8ToWide(error.message()));
        return;
    }
    ShowMessage(L"Saved stage JSON to:\n" + path);
}

void CBrimvaleView::OnSaveIconView()
{
    // The catalogue picture always goes to the plugins folder beside the executable.
    const std::wstring folder = InExeFolder(L"plugins");
    CreateFolders(folder);

    CClientDC client(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&client))
    {
        ShowMessage(L"Failed to create icon preview DC.");
        return;
    }
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&client, kCatalogBitmapWidth, kCatalogBitmapHeight))
    {
        ShowMessage(L"Failed to create icon preview bitmap.");
        return;
    }
    // Drawing goes into the off-screen bitmap, which is deselected again before being handed to
    // the picture library.
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, kCatalogBitmapWidth, kCatalogBitmapHeight, kCatalogBackground);
    PaintAddonIconCatalog(memory, kCatalogCardArea);
    memory.SelectObject(previous);

    // Converted before the encoder search; a null or failed picture is caught at the save test
    // below.
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
    Gdiplus::CLSID bmpEncoder;
    if (!FindEncoder(L"image/bmp", bmpEncoder))
    {
        ShowMessage(L"Failed to find BMP encoder.");
        return;
    }
    // The folder and fixed file name are joined as filesystem paths so the separator is right.
    const std::wstring path = FsPathToWide(WidePathToFs(folder) / kIconCatalogFile);
    // The status is tested before Save is called, so a bad picture never reaches the encoder.
    if (picture == nullptr || picture->GetLastStatus() != Gdiplus::Ok ||
        picture->Save(path.c_str(), &bmpEncoder, nullptr) != Gdiplus::Ok)
    {
        ShowMessage(L"Failed to save icon preview BMP.");
        return;
    }
    ShowMessage(L"Saved icon preview to:\n" + path);
}

void CBrimvaleView::OnCreateDefaultProfile()
{
    CBrimvaleDoc* doc = GetDocument();
    if (doc == nullptr)
    {
        return;
    }
    try
    {
        const std::wstring folder = FactoryProfilesFolder();
        CreateFolders(folder);
        const std::wstring path = FsPathToWide(WidePathToFs(folder) / kDefaultProfileFile);
        // Any std::exception from building or writing the profile lands in the catch below, with
        // no activation.
        WriteReferenceProfile(path, BuildSyntheticDefaultProfile());
        const std::wstring commentWarning =
            StoreSavedItemComment(path, kDefaultProfileComment, L"default profile");
        if (!commentWarning.empty())
        {
            ShowMessage(commentWarning, MB_ICONWARNING);
        }

        CString error;
        // Activation takes the path as UTF-8; on failure the file stays and the document keeps its
        // former profile.
        if (!doc->SetReferenceProfile(WideToUtf8(path), error))
        {
            ShowMessage(L"Default profile was written, but activation failed:\n" +
                            std::wstring(error.GetString()),
                        MB_ICONWARNING);
            return;
        }
        // DiscardPreview refreshes the lists and the profile page and resets the preview instead
        // of rerendering it.
        ProfileChanged(ProfileSwitch::DiscardPreview);
        ShowMessage(L"Synthetic default profile created at:\n" + path, MB_ICONINFORMATION);
    }
    catch (const std::exception& failure)
    {
        // The exception's narrow text is widened through CString for the message.
        ShowMessage(L"Failed to create synthetic default profile:\n" +
                        std::wstring(CString(failure.what()).GetString()),
                    MB_ICONERROR);
    }
}
