/*
 * Runs the layout editor dialog. OnInitDialog creates the palette, the grid and the colour strip
 * at the rectangles of hidden placeholder statics, and LayoutChildren stretches them from those
 * first rectangles as the dialog is resized. Typed values pass through DoDataExchange into
 * members, then into the grid's layout or its selected item (ApplyItemFields, ApplyNumberField,
 * OnPluginIdChanged). ShowLayoutFields and ShowItemFields carry values the other way.
 * updatingFields is set around each write into the controls, so the change notifications that
 * write causes are ignored, and exchangeOnly narrows one exchange to a single control. Palette and
 * grid messages add, drop and select items, and the file handlers load, export and test-run the
 * layout as JSON.
 */
#include "grid/ux_designer_dlg.h"

#include "base/unicode_text.h"
#include "grid/designer_layout_limits.h"
#include "grid/designer_test_dlg.h"
#include "controls/base/user_folders.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/common_dialogs.h"
#include "platform/mfc/win_app.h"
#include "platform/win32/shell_folders.h"

#include <filesystem>
#include <string>
#include <system_error>

IMPLEMENT_DYNAMIC(CUXDesignerDlg, CDialogEx)

namespace
{

// Control ids that the message map and DoDataExchange bind; kExportButton through kCloseButton
// must match the controls of the kTemplateId template.
constexpr int kExportButton = 1000;
constexpr int kPaletteFrame = 1001;
constexpr int kGridFrame = 1002;
constexpr int kLoadButton = 1003;
constexpr int kPluginIdEdit = 1004;
constexpr int kDrawBorderCheck = 1005;
constexpr int kDrawBackgroundCheck = 1006;
constexpr int kParameterIdEdit = 1008;
constexpr int kToolTipEdit = 1009;
constexpr int kColourWellFrame = 1010;
constexpr int kCellSizeEdit = 1011;
constexpr int kPaddingEdit = 1012;
constexpr int kRule = 1013;
constexpr int kTestButton = 1014;
constexpr int kLabelEdit = 1015;
constexpr int kCopyButton = 1021;
constexpr int kPasteButton = 1022;
constexpr int kCloseButton = 1023;

// Registry or INI section where OnDestroy stores the window's restored size and OnInitDialog reads
// it back.
constexpr const wchar_t* kProfileSection = L"UXDesigner";
constexpr const wchar_t* kJsonFilter = L"JSON Files (*.json)|*.json||";

// The layout a new designer starts with, and the one a load reads into.
DesignerLayout EmptyLayout(const std::string& pluginId)
{
    // A default-constructed layout with the designer's starting cell size, padding and item
    // counter.
    DesignerLayout layout;
    layout.pluginId = pluginId;
    layout.cellSize = 40;
    layout.padding = 2;
    layout.nextItemCounter = 1;
    return layout;
}

CString WideText(const std::string& text)
{
    return CString(Utf8ToWide(text));
}

// A failure's own sentence, then on the next line why it happened.
void TellFailure(const wchar_t* sentence, const std::string& cause)
{
    std::wstring text = sentence;
    if (!cause.empty())
    {
        text += L"\n" + Utf8ToWide(cause);
    }
    AfxMessageBox(text.c_str(), MB_OK);
}

std::string Narrow(const CString& text)
{
    // The length is passed explicitly, so the conversion covers exactly the CString's characters.
    return WideToUtf8(std::wstring_view(text.GetString(), size_t(text.GetLength())));
}

// A placeholder's rectangle in the dialog's client coordinates.
RECT ClientRectOf(CWnd& dialog, CWnd& child)
{
    // Screen rectangle of the child, mapped into the dialog's client space so that it can be
    // passed to Create and MoveWindow.
    CRect rect;
    child.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CUXDesignerDlg, CDialogEx)
ON_BN_CLICKED(kExportButton, &CUXDesignerDlg::OnExport)
ON_BN_CLICKED(kLoadButton, &CUXDesignerDlg::OnLoad)
ON_BN_CLICKED(kTestButton, &CUXDesignerDlg::OnTest)
ON_BN_CLICKED(kCopyButton, &CUXDesignerDlg::OnCopyFields)
ON_BN_CLICKED(kPasteButton, &CUXDesignerDlg::OnPasteFields)
ON_BN_CLICKED(kCloseButton, &CUXDesignerDlg::OnClose)
ON_BN_CLICKED(kDrawBorderCheck, &CUXDesignerDlg::OnDrawBorderClicked)
ON_BN_CLICKED(kDrawBackgroundCheck, &CUXDesignerDlg::OnDrawBackgroundClicked)
ON_EN_CHANGE(kPluginIdEdit, &CUXDesignerDlg::OnPluginIdChanged)
ON_EN_CHANGE(kParameterIdEdit, &CUXDesignerDlg::OnItemTextChanged)
ON_EN_CHANGE(kToolTipEdit, &CUXDesignerDlg::OnItemTextChanged)
ON_EN_CHANGE(kLabelEdit, &CUXDesignerDlg::OnItemTextChanged)
ON_EN_CHANGE(kCellSizeEdit, &CUXDesignerDlg::OnCellSizeChanged)
ON_EN_CHANGE(kPaddingEdit, &CUXDesignerDlg::OnPaddingChanged)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WMU_PALETTE_SELECT, &CUXDesignerDlg::OnPaletteSelect)
ON_MESSAGE(WMU_PALETTE_ADD, &CUXDesignerDlg::OnPaletteAdd)
ON_MESSAGE(WMU_DESIGNER_SELECTION, &CUXDesignerDlg::OnDesignerSelection)
ON_MESSAGE(WMU_COLOR_WELL_PICKED, &CUXDesignerDlg::OnColorWellPicked)
ON_MESSAGE(WMU_PALETTE_DRAG, &CUXDesignerDlg::OnPaletteDrag)
ON_MESSAGE(WMU_PALETTE_DROP, &CUXDesignerDlg::OnPaletteDrop)
END_MESSAGE_MAP()

CUXDesignerDlg::CUXDesignerDlg(CWnd* parent) : CDialogEx(kTemplateId, parent)
{
}

CUXDesignerDlg::~CUXDesignerDlg() = default;

void CUXDesignerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // Every field, or only the one ExchangeField names.
    const auto exchanges = [this](int id) { return exchangeOnly == 0 || exchangeOnly == id; };
    // Control bindings take part only in a full exchange, such as the one the base OnInitDialog
    // runs; single-field exchanges leave them alone.
    if (exchangeOnly == 0)
    {
        DDX_Control(pDX, kGridFrame, gridPlaceholder);
        DDX_Control(pDX, kPaletteFrame, palettePlaceholder);
        DDX_Control(pDX, kColourWellFrame, colourWellPlaceholder);
        DDX_Control(pDX, kRule, rule);
    }
    if (exchanges(kDrawBorderCheck))
    {
        DDX_Check(pDX, kDrawBorderCheck, drawBorderCheck);
    }
    if (exchanges(kDrawBackgroundCheck))
    {
        DDX_Check(pDX, kDrawBackgroundCheck, drawBackgroundCheck);
    }
    if (exchanges(kPluginIdEdit))
    {
        DDX_Text(pDX, kPluginIdEdit, pluginIdText);
    }
    if (exchanges(kParameterIdEdit))
    {
        DDX_Text(pDX, kParameterIdEdit, parameterIdText);
    }
    if (exchanges(kCellSizeEdit))
    {
        DDX_Text(pDX, kCellSizeEdit, cellSizeValue);
    }
    if (exchanges(kPaddingEdit))
    {
        DDX_Text(pDX, kPaddingEdit, paddingValue);
    }
    if (exchanges(kToolTipEdit))
    {
        DDX_Text(pDX, kToolTipEdit, toolTipText);
    }
    if (exchanges(kLabelEdit))
    {
        DDX_Text(pDX, kLabelEdit, labelText);
    }
}

BOOL CUXDesignerDlg::OnInitDialog()
{
    // Writing the members into the edits makes them report changes; the
    // grid does not exist yet and the fields are only half written.
    updatingFields = true;
    // The base OnInitDialog runs the first full exchange, which binds the placeholders that the
    // code below measures.
    CDialogEx::OnInitDialog();
    updatingFields = false;
    catalogue = BuildControlCatalog();
    CRect client;
    GetClientRect(&client);
    // Taken before the saved size is restored below, so LayoutChildren grows the children by the
    // difference from the template's size.
    initialClientSize = SIZE{client.Width(), client.Height()};

    initialChildRects[0] = ClientRectOf(*this, palettePlaceholder);
    palette.Create(initialChildRects[0], this);
    palette.SetEntries(catalogue);
    palettePlaceholder.ShowWindow(SW_HIDE);

    initialChildRects[1] = ClientRectOf(*this, gridPlaceholder);
    grid.Create(initialChildRects[1], this);
    // The grid needs a layout and the new-item flags before ShowItemFields reads its selection
    // below.
    grid.SetLayout(EmptyLayout("designer.sample"));
    TellGridNewItemFlags();
    gridPlaceholder.ShowWindow(SW_HIDE);

    initialChildRects[2] = ClientRectOf(*this, colourWellPlaceholder);
    colourWells.Create(initialChildRects[2], this);
    // GiveStripCurrentColor does nothing until the strip exists, so this call comes after Create.
    GiveStripCurrentColor();
    colourWellPlaceholder.ShowWindow(SW_HIDE);

    initialChildRects[3] = ClientRectOf(*this, rule);

    if (CWinApp* app = AfxGetApp())
    {
        // -1 marks a size that was never saved. SetWindowPos then sends WM_SIZE, and by that point
        // all the rectangles above are recorded.
        const int width = int(app->GetProfileInt(kProfileSection, L"Width", -1));
        const int height = int(app->GetProfileInt(kProfileSection, L"Height", -1));
        if (width > 0 && height > 0)
        {
            SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    ShowLayoutFields();
    ShowItemFields();
    LayoutChildren();
    // TRUE lets the dialog give focus to its first control.
    return TRUE;
}

void CUXDesignerDlg::LayoutChildren()
{
    // WM_SIZE can arrive before OnInitDialog has created the children; there is nothing to move
    // until then.
    if (!::IsWindow(palette.GetSafeHwnd()) || !::IsWindow(grid.GetSafeHwnd()) ||
        !::IsWindow(colourWells.GetSafeHwnd()))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int dx = client.Width() - initialClientSize.cx;
    const int dy = client.Height() - initialClientSize.cy;

    CRect paletteRect(initialChildRects[0]);
    paletteRect.bottom += dy;
    CRect gridRect(initialChildRects[1]);
    gridRect.right += dx;
    gridRect.bottom += dy;
    CRect stripRect(initialChildRects[2]);
    stripRect.right += dx;
    CRect ruleRect(initialChildRects[3]);
    ruleRect.right += dx;

    palette.MoveWindow(&paletteRect, TRUE);
    grid.MoveWindow(&gridRect, TRUE);
    colourWells.MoveWindow(&stripRect, TRUE);
    if (::IsWindow(rule.GetSafeHwnd()))
    {
        rule.MoveWindow(&ruleRect, TRUE);
    }
}

void CUXDesignerDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    LayoutChildren();
}

// ---------------------------------------------------------------- fields

void CUXDesignerDlg::ShowLayoutFields()
{
    updatingFields = true;
    pluginIdText = WideText(grid.layout.pluginId);
    cellSizeValue = grid.layout.cellSize;
    paddingValue = grid.layout.padding;
    // A full exchange from members to controls; updatingFields keeps the EN_CHANGE notifications
    // it raises from writing back.
    UpdateData(FALSE);
    updatingFields = false;
}

void CUXDesignerDlg::ShowItemFields()
{
    updatingFields = true;
    if (const DesignerItem* item = SelectedItem())
    {
        drawBorderCheck = item->drawBorder ? 1 : 0;
        drawBackgroundCheck = item->drawBackground ? 1 : 0;
        parameterIdText = WideText(item->parameterId);
        labelText = WideText(item->label);
        toolTipText = WideText(item->toolTip);
        currentColor = item->accentColor;
    }
    else
    {
        drawBorderCheck = 0;
        drawBackgroundCheck = 0;
        parameterIdText.Empty();
        labelText.Empty();
        toolTipText.Empty();
        currentColor = kDefaultAccent;
    }
    // The strip is told the colour before the controls are written, so it shows the selected
    // item's accent.
    GiveStripCurrentColor();
    UpdateData(FALSE);
    updatingFields = false;
}

// Writes every item field into the selected item, not only the one that changed, then repaints the
// grid; with no selection it does nothing at all, the strip included.
void CUXDesignerDlg::ApplyItemFields()
{
    DesignerItem* item = SelectedItem();
    if (item == nullptr)
    {
        return;
    }
    // Compared with 1, so an indeterminate check (2) counts as off.
    item->drawBorder = drawBorderCheck == 1;
    item->drawBackground = drawBackgroundCheck == 1;
    item->parameterId = Narrow(parameterIdText);
    item->label = Narrow(labelText);
    item->toolTip = Narrow(toolTipText);
    item->accentColor = currentColor;
    GiveStripCurrentColor();
    grid.Invalidate(FALSE);
}

// A whole-dialog exchange stops at the first refused number, so a half-typed
// padding would report itself at every keystroke elsewhere and the fields
// after it would snap back: each notification reads its own field only.
bool CUXDesignerDlg::ExchangeField(int id, BOOL saveAndValidate)
{
    exchangeOnly = id;
    const BOOL exchanged = UpdateData(saveAndValidate);
    exchangeOnly = 0;
    return exchanged != FALSE;
}

void CUXDesignerDlg::ReadItemTextFields()
{
    // Each edit is exchanged on its own; a text field never refuses, so the result is not checked.
    for (const int id : {kParameterIdEdit, kToolTipEdit, kLabelEdit})
    {
        ExchangeField(id, TRUE);
    }
}

// Linear search by instanceId; null when grid.selectedId matches no item, for example after the
// layout is replaced.
DesignerItem* CUXDesignerDlg::SelectedItem()
{
    for (DesignerItem& item : grid.layout.items)
    {
        if (item.instanceId == grid.selectedId)
        {
            return &item;
        }
    }
    return nullptr;
}

void CUXDesignerDlg::GiveStripCurrentColor()
{
    if (!::IsWindow(colourWells.GetSafeHwnd()))
    {
        return;
    }
    // The colour is added to the wells before it is made current.
    colourWells.AddColor(currentColor);
    colourWells.SetCurrentColor(currentColor);
}

void CUXDesignerDlg::TellGridNewItemFlags()
{
    // The dialog keeps check states as int (0 or 1); the grid takes bools.
    grid.newItemDrawBorder = newItemDrawBorder == 1;
    grid.newItemDrawBackground = newItemDrawBackground == 1;
}

// ---------------------------------------------------------------- notifications

void CUXDesignerDlg::OnDrawBorderClicked()
{
    if (updatingFields)
    {
        return;
    }
    ExchangeField(kDrawBorderCheck, TRUE);
    // The check sets both the flag for later new items and the selected item's border.
    newItemDrawBorder = drawBorderCheck;
    TellGridNewItemFlags();
    ApplyItemFields();
}

void CUXDesignerDlg::OnDrawBackgroundClicked()
{
    if (updatingFields)
    {
        return;
    }
    ExchangeField(kDrawBackgroundCheck, TRUE);
    newItemDrawBackground = drawBackgroundCheck;
    TellGridNewItemFlags();
    ApplyItemFields();
}

void CUXDesignerDlg::OnPluginIdChanged()
{
    if (updatingFields)
    {
        return;
    }
    ExchangeField(kPluginIdEdit, TRUE);
    // Only the layout's pluginId changes; nothing it affects is repainted here.
    grid.layout.pluginId = Narrow(pluginIdText);
}

void CUXDesignerDlg::OnItemTextChanged()
{
    if (updatingFields)
    {
        return;
    }
    // One handler serves all three edits, so all three are read before they are applied.
    ReadItemTextFields();
    ApplyItemFields();
}

// Every number field changes the same way: the field is read alone (a text
// that is no number is refused by the exchange), a value above its range is
// refused with the reason and the grid keeps what it has, and any other value
// goes to the layout through `apply`.
void CUXDesignerDlg::ApplyNumberField(int id, const int& value, const DesignerLimit& limit,
                                      void (*apply)(DesignerLayout&, int))
{
    // value refers to the member that this exchange fills, so it is up to date once ExchangeField
    // returns true. A refused text leaves the layout as it is.
    if (updatingFields || !ExchangeField(id, TRUE))
    {
        return;
    }
    // Only the upper bound is checked here; low values are left to apply.
    if (value > limit.high)
    {
        AfxMessageBox(LimitText(limit).c_str(), MB_OK);
        return;
    }
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    apply(grid.layout, value);
    grid.Invalidate(FALSE);
}

void CUXDesignerDlg::OnCellSizeChanged()
{
    // One below 1 asks for the designer's large cells.
    ApplyNumberField(kCellSizeEdit, cellSizeValue, kCellSizeLimit,
                     [](DesignerLayout& layout, int value)
                     { layout.cellSize = value > 0 ? value : 80; });
}

void CUXDesignerDlg::OnPaddingChanged()
{
    ApplyNumberField(kPaddingEdit, paddingValue, kPaddingLimit,
                     [](DesignerLayout& layout, int value)
                     { layout.padding = value >= 0 ? value : 0; });
}

void CUXDesignerDlg::OnCopyFields()
{
    // Reads the edits first, so the copies match what is shown even if a notification was skipped.
    ReadItemTextFields();
    copiedParameterId = parameterIdText;
    copiedToolTip = toolTipText;
    copiedLabel = labelText;
}

void CUXDesignerDlg::OnPasteFields()
{
    parameterIdText = copiedParameterId;
    toolTipText = copiedToolTip;
    labelText = copiedLabel;
    // The edits' own change notifications would apply half-written fields.
    updatingFields = true;
    for (const int id : {kParameterIdEdit, kToolTipEdit, kLabelEdit})
    {
        // FALSE writes the members into the edits; one ApplyItemFields below then applies all
        // three fields together.
        ExchangeField(id, FALSE);
    }
    updatingFields = false;
    ApplyItemFields();
}

void CUXDesignerDlg::OnClose()
{
    // The dialog is modeless, so it is destroyed rather than ended; OnOK is empty, so Enter never
    // closes it.
    DestroyWindow();
}

void CUXDesignerDlg::OnDestroy()
{
    // The size saved is rcNormalPosition, the restored size, so a window closed while maximized or
    // minimized still stores its normal width and height.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (::IsWindow(m_hWnd) && ::GetWindowPlacement(m_hWnd, &placement))
    {
        const RECT& normal = placement.rcNormalPosition;
        const int width = normal.right - normal.left;
        const int height = normal.bottom - normal.top;
        CWinApp* app = AfxGetApp();
        if (app != nullptr && width > 0 && height > 0)
        {
            app->WriteProfileInt(kProfileSection, L"Width", width);
            app->WriteProfileInt(kProfileSection, L"Height", height);
        }
    }
    // The size is saved before the base handler runs, while m_hWnd is still valid.
    CDialogEx::OnDestroy();
}

// ---------------------------------------------------------------- designer messages

const ControlCatalogEntry* CUXDesignerDlg::EntryAt(WPARAM index) const
{
    // WPARAM is unsigned; as INT_PTR, a -1 sent by a caller reads as negative and is refused along
    // with any index past the catalogue.
    const auto signedIndex = static_cast<INT_PTR>(index);
    if (signedIndex < 0 || size_t(signedIndex) >= catalogue.size())
    {
        return nullptr;
    }
    return &catalogue[size_t(signedIndex)];
}

void CUXDesignerDlg::HideDropPreview()
{
    // A null entry tells the grid to hide its drop preview.
    grid.UpdateDropPreview(nullptr, POINT{0, 0});
}

LRESULT CUXDesignerDlg::OnPaletteSelect(WPARAM, LPARAM)
{
    // A selection in the palette changes nothing here.
    return 0;
}

LRESULT CUXDesignerDlg::OnPaletteAdd(WPARAM wParam, LPARAM)
{
    if (const ControlCatalogEntry* entry = EntryAt(wParam))
    {
        grid.AddItem(*entry);
        // The fields are refreshed from whatever the grid selects after AddItem.
        ShowItemFields();
    }
    return 0;
}

LRESULT CUXDesignerDlg::OnDesignerSelection(WPARAM, LPARAM)
{
    ShowItemFields();
    return 0;
}

LRESULT CUXDesignerDlg::OnColorWellPicked(WPARAM wParam, LPARAM)
{
    // wParam carries the COLORREF. With no item selected, only currentColor changes.
    currentColor = COLORREF(wParam);
    ApplyItemFields();
    return 0;
}

LRESULT CUXDesignerDlg::OnPaletteDrag(WPARAM wParam, LPARAM lParam)
{
    const ControlCatalogEntry* entry = EntryAt(wParam);
    // An lParam of -1 means no point to show, so the preview is hidden.
    if (entry != nullptr && lParam != LPARAM(-1))
    {
        grid.UpdateDropPreview(entry, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    else
    {
        HideDropPreview();
    }
    return 0;
}

LRESULT CUXDesignerDlg::OnPaletteDrop(WPARAM wParam, LPARAM lParam)
{
    const ControlCatalogEntry* entry = EntryAt(wParam);
    if (entry == nullptr)
    {
        HideDropPreview();
        return 0;
    }
    // GET_X_LPARAM and GET_Y_LPARAM are signed, so coordinates on a monitor left of or above the
    // primary one stay negative. The drop point is in screen coordinates and is mapped into the
    // grid.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    grid.ScreenToClient(&point);
    grid.DropAt(*entry, point);
    HideDropPreview();
    ShowItemFields();
    return 0;
}

// ---------------------------------------------------------------- files

CString CUXDesignerDlg::GetPluginsFolder()
{
    const std::wstring folder = InExeFolder(L"plugins");
    std::error_code ignored;
    // The error_code overload does not throw; an existing folder or a failure both leave ignored
    // set and go on.
    std::filesystem::create_directory(std::filesystem::path(folder), ignored);
    return CString(folder.c_str());
}

void CUXDesignerDlg::OnExport()
{
    const CString folder = GetPluginsFolder();
    CString suggested(L"designer_layout.json");
    if (!grid.layout.pluginId.empty())
    {
        suggested = WideText(grid.layout.pluginId);
        suggested += CString(L".json");
    }
    CFileDialog dialog(FALSE, L"json", suggested, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kJsonFilter, this);
    // lpstrInitialDir points into folder's buffer, which stays alive until this function returns,
    // after DoModal.
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
    {
        return;
    }
    const CString path = dialog.GetPathName();
    std::error_code error;
    if (!grid.layout.Save(std::wstring(path.GetString()), error))
    {
        TellFailure(L"Failed to write designer layout JSON.", error.message());
    }
}

void CUXDesignerDlg::OnLoad()
{
    const CString folder = GetPluginsFolder();
    CFileDialog dialog(TRUE, L"json", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kJsonFilter,
                       this);
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
    {
        return;
    }
    // The file is read into a separate layout, so a failed Load leaves the grid's layout
    // untouched.
    DesignerLayout layout = EmptyLayout("");
    const CString path = dialog.GetPathName();
    std::string why;
    if (!DesignerLayout::Load(std::wstring(path.GetString()), layout, why))
    {
        TellFailure(L"Failed to load designer layout JSON.", why);
        return;
    }
    // A file holds any int; what the designer cannot edit is held to its
    // range, the rest of the layout is taken as it is, and the user is told.
    const std::vector<std::wstring> held = HoldToDesignerLimits(layout);
    // The grid gets the layout before the fields are shown, because both Show methods read
    // grid.layout.
    grid.SetLayout(layout);
    ShowLayoutFields();
    ShowItemFields();
    if (!held.empty())
    {
        AfxMessageBox(HeldValuesText(held).c_str(), MB_OK);
    }
}

void CUXDesignerDlg::OnTest()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns the size it needs when that exceeds the buffer, and 0 on failure.
    if (length == 0 || length > MAX_PATH)
    {
        AfxMessageBox(L"Failed to get temp path.", MB_OK);
        return;
    }
    wchar_t file[MAX_PATH] = {};
    // A unique value of 0 makes GetTempFileNameW pick a name and create that file.
    if (::GetTempFileNameW(folder, L"uxd", 0, file) == 0)
    {
        AfxMessageBox(L"Failed to create temp file.", MB_OK);
        return;
    }
    std::wstring path(file);
    const size_t dot = path.find_last_of(L'.');
    if (dot != std::wstring::npos)
    {
        // The extension is replaced, so "uxdA1.tmp" becomes "uxdA1.json", and the layout is saved
        // under that new name.
        path.erase(dot);
    }
    path += L".json";
    std::error_code error;
    if (!grid.layout.Save(path, error))
    {
        TellFailure(L"Failed to write temporary test JSON.", error.message());
        return;
    }
    CDesignerTestDlg test(this);
    test.layoutPath = path;
    // Modal, so the test dialog runs while the saved file is in place.
    test.DoModal();
}
