/*
 * Owns one child control per ControlItem, created by RebuildControls and destroyed by
 * DestroyControls or the destructor. Layout packs the controls twice through GridPacker. The first
 * pack, at the margins, measures the extent used; that extent decides centring and limits the
 * scroll offsets. The second pack, at the shifted origin, gives the rectangles that MoveControls
 * applies in one deferred batch. ExportLayout packs once more at origin 0 to record each control's
 * cell and state. Control notifications reach the parent as ControlEvent structures, except during
 * a rebuild. Posted value, text and accent updates carry heap records that the handlers take over
 * and free.
 */
#include "grid/control_grid_panel_wnd.h"

#include "controls/base/live_window.h"
#include "base/unicode_text.h"
#include "grid/control_factory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CControlGridPanelWnd, CWnd)

BEGIN_MESSAGE_MAP(CControlGridPanelWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WMU_CONTROL_CHANGED, &CControlGridPanelWnd::OnControlChanged)
ON_MESSAGE(WMU_CONTROL_COMMIT, &CControlGridPanelWnd::OnControlCommit)
ON_MESSAGE(WMU_SET_CONTROL_VALUE, &CControlGridPanelWnd::OnSetControlValue)
ON_MESSAGE(WMU_SET_CONTROL_TEXT, &CControlGridPanelWnd::OnSetControlText)
ON_MESSAGE(WMU_SET_CONTROL_ACCENT, &CControlGridPanelWnd::OnSetControlAccent)
END_MESSAGE_MAP()

namespace
{

// Child ids start here and go up by one for each control RebuildControls tries to create.
constexpr UINT kFirstControlId = 0x3000;
constexpr UINT kMoveFlags = SWP_NOZORDER | SWP_NOACTIVATE;

// Frees a posted update: the record travels in lParam and is deleted as its own type.
template <typename Record> void FreePostedRecord(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<Record*>(lParam);
}

// Updates still queued when a panel's window dies are freed by the queue.
// WMU_CONTROL_COMMIT is not among them: a bar posts it with a number.
void RegisterUpdateDeleters()
{
    // call_once registers the deleters once per process, from any thread, though every panel's
    // constructor calls this.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       RegisterPostedPayloadDeleter(WMU_SET_CONTROL_VALUE,
                                                    &FreePostedRecord<ControlValueUpdate>);
                       RegisterPostedPayloadDeleter(WMU_SET_CONTROL_TEXT,
                                                    &FreePostedRecord<ControlTextUpdate>);
                       RegisterPostedPayloadDeleter(WMU_SET_CONTROL_ACCENT,
                                                    &FreePostedRecord<ControlAccentUpdate>);
                   });
}

// Saturates instead of wrapping: 3e9 becomes INT_MAX.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The item's own span when it is placed explicitly with a whole span, else the
// control's.
CSize SpanOf(const ControlItem& item, const CBaseControlWnd& control)
{
    // An explicit span of 0 or less on either axis falls back to the control's own span; spanX 2
    // with spanY 0 uses GetGridSpan.
    if (item.explicitPlacement && item.spanX >= 1 && item.spanY >= 1)
    {
        return CSize(item.spanX, item.spanY);
    }
    return control.GetGridSpan();
}

bool IsEmpty(const RECT& r)
{
    // Zero or negative width or height counts as empty, as does the all-zero rectangle
    // LayoutControls starts `used` with.
    return r.right <= r.left || r.bottom <= r.top;
}

// Where the content starts on one axis: at the margin, or centred in what the
// margins leave when centring is on and there is room.
int CentredOrigin(int centre, std::int64_t clientLength, int margin, std::int64_t used)
{
    // For example, a client 400 wide with margin 10 and content 300 leaves 380 available, so the
    // origin is 10 + 40 = 50. centre must be exactly 1; any other value keeps the margin, as does
    // content that fills or overflows the room.
    const std::int64_t available = clientLength - 2 * std::int64_t{margin};
    if (centre != 1 || available <= used)
    {
        return margin;
    }
    return ClampToInt(margin + (available - used) / 2);
}

// The scroll offset held to what the content reaches past the client.
int ClampedScroll(int scroll, std::int64_t extent, std::int64_t clientLength)
{
    // For example, content reaching 900 in a 600 client allows 0..300, so 350 becomes 300 and -5
    // becomes 0. Content that fits pins the scroll to 0.
    const std::int64_t limit = extent > clientLength ? extent - clientLength : 0;
    return ClampToInt(std::max<std::int64_t>(std::min<std::int64_t>(scroll, limit), 0));
}

} // namespace

CControlGridPanelWnd::CControlGridPanelWnd()
{
    // Registered before any window of this class can receive a posted update.
    RegisterUpdateDeleters();
}

CControlGridPanelWnd::~CControlGridPanelWnd()
{
    // Destroys the children first, then this window if it still exists.
    DestroyControls();
    if (::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

BOOL CControlGridPanelWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // A null class brush leaves the background to OnPaint.
    const LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    return CreateEx(0, windowClass, L"BrimvaleControlGridPanelWnd",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id);
}

void CControlGridPanelWnd::RebuildControls(const std::vector<ControlItem>& items)
{
    // Old controls are destroyed first, so the ids restart at kFirstControlId.
    DestroyControls();
    rebuilding = true;
    // rebuilding silences TellParent while controls are created and given their items, so the
    // parent sees no events from the rebuild. The guard clears the flag even if creation throws.
    struct EndRebuild
    {
        bool& flag;
        ~EndRebuild() { flag = false; }
    } endRebuild{rebuilding};

    UINT nextId = kFirstControlId;
    std::set<std::string> seenIds;
    for (const ControlItem& item : items)
    {
        // The first item with a given parameter id wins, and later duplicates are skipped. Items
        // with an empty id are all kept.
        if (!seenIds.insert(item.parameterId).second && !item.parameterId.empty())
        {
            continue;
        }
        // Items of a kind the factory does not make are skipped.
        std::unique_ptr<CBaseControlWnd> control = CreateControlForKind(item);
        if (!control)
        {
            continue;
        }
        const CSize span = SpanOf(item, *control);
        control->SetGridSpan(span);
        // Spans and cell sizes come from files unchecked.
        const RECT rect{0, 0, ClampToWindowRange(std::int64_t{cellSize} * span.cx),
                        ClampToWindowRange(std::int64_t{cellSize} * span.cy)};
        // A failed Create still uses up its id, so the ids may have gaps.
        if (!control->Create(rect, this, nextId++))
        {
            continue;
        }
        control->SetBackgroundColor(background);
        control->ApplyItem(item);
        entries.push_back(ControlGridEntry{item, std::move(control)});
    }
    rebuilding = false;
    LayoutControls();
}

void CControlGridPanelWnd::DestroyControls()
{
    for (ControlGridEntry& entry : entries)
    {
        if (IsLiveWindow(entry.control.get()))
        {
            entry.control->DestroyWindow();
        }
    }
    entries.clear();
}

// Only the fit-column modes take their width from the client, as the client width less both
// margins; other modes keep the configured width.
GridPackParams CControlGridPanelWnd::PackParamsFor(const RECT& client) const
{
    GridPackParams params = packParams;
    if (params.mode == GridPackMode::FitColumns || params.mode == GridPackMode::FitColumnsDense)
    {
        params.width =
            ClampToInt(std::int64_t{client.right} - client.left - 2 * std::int64_t{marginX});
    }
    return params;
}

void CControlGridPanelWnd::FillPacker(GridPacker& packer, int originX, int originY) const
{
    // Starts with one empty flow group, so the first flowing entry has a group to join.
    packer.cellSize = cellSize;
    packer.gap = gap;
    packer.originX = originX;
    packer.originY = originY;
    packer.flowGroups.emplace_back();
    // Group tracking carried through AddEntryToPacker across the entries, in entry order.
    bool haveGroup = false;
    int currentGroup = 0;
    for (const ControlGridEntry& entry : entries)
    {
        AddEntryToPacker(packer, entry, haveGroup, currentGroup);
    }
}

void CControlGridPanelWnd::LayoutControls()
{
    // Does nothing before the window exists; OnSize runs the layout again once the window has a
    // size.
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const GridPackParams params = PackParamsFor(client);

    // Measure.
    for (const ControlGridEntry& entry : entries)
    {
        // Visibility is applied first; hidden items are also left out of both packs by
        // AddEntryToPacker.
        if (IsLiveWindow(entry.control.get()))
        {
            entry.control->ShowWindow(entry.item.visible ? SW_SHOW : SW_HIDE);
        }
    }
    std::vector<GridPlacement> placements;
    RECT used{0, 0, 0, 0};
    {
        GridPacker measure;
        FillPacker(measure, marginX, marginY);
        measure.Pack(params, placements, &used);
    }
    // With nothing placed, the content is an empty rectangle at the margins. Otherwise it runs
    // from the margins to the packed extent, whose right and bottom are coordinates from origin 0
    // with packing started at the margins.
    const RECT measured = IsEmpty(used) ? RECT{marginX, marginY, marginX, marginY}
                                        : RECT{marginX, marginY, used.right, used.bottom};

    // Centre, then hold the scroll offsets to what lies past the client.
    const std::int64_t usedWidth =
        std::max<std::int64_t>(0, std::int64_t{measured.right} - measured.left);
    const std::int64_t usedHeight =
        std::max<std::int64_t>(0, std::int64_t{measured.bottom} - measured.top);
    const int originX = CentredOrigin(centreH, client.Width(), marginX, usedWidth);
    const int originY = CentredOrigin(centreV, client.Height(), marginY, usedHeight);
    // The measured rectangle moves by what centring added to the margins: an origin of 50 with
    // margin 10 moves the content 40 to the right.
    const std::int64_t shiftX = std::int64_t{originX} - marginX;
    const std::int64_t shiftY = std::int64_t{originY} - marginY;
    content = RECT{ClampToInt(measured.left + shiftX), ClampToInt(measured.top + shiftY),
                   ClampToInt(measured.right + shiftX), ClampToInt(measured.bottom + shiftY)};
    // Each scroll limit comes from the content's far edge less the origin, compared with the
    // client length.
    scrollX = ClampedScroll(
        scrollX, std::max<std::int64_t>(0, std::int64_t{content.right} - originX), client.Width());
    scrollY =
        ClampedScroll(scrollY, std::max<std::int64_t>(0, std::int64_t{content.bottom} - originY),
                      client.Height());

    // Place.
    GridPacker place;
    // Packing at the origin less the scroll offsets moves the controls up and left by the scroll.
    FillPacker(place, ClampToInt(std::int64_t{originX} - scrollX),
               ClampToInt(std::int64_t{originY} - scrollY));
    place.Pack(params, placements);
    MoveControls(placements);
    // RDW_UPDATENOW repaints the panel before returning.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CControlGridPanelWnd::MoveControls(const std::vector<GridPlacement>& placements)
{
    // Only placements whose window still exists are moved, and the batch is sized to them.
    std::vector<const GridPlacement*> live;
    for (const GridPlacement& placement : placements)
    {
        if (IsLiveWindow(placement.control))
        {
            live.push_back(&placement);
        }
    }
    if (live.empty())
    {
        return;
    }
    const auto moveNow = [](const GridPlacement& p)
    {
        ::SetWindowPos(p.control->GetSafeHwnd(), nullptr, p.rect.left, p.rect.top,
                       p.rect.right - p.rect.left, p.rect.bottom - p.rect.top, kMoveFlags);
    };
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(live.size()));
    for (size_t i = 0; i < live.size(); ++i)
    {
        const GridPlacement& p = *live[i];
        // BeginDeferWindowPos can fail too; then each window is moved on its own.
        if (batch == nullptr)
        {
            moveNow(p);
            continue;
        }
        batch =
            ::DeferWindowPos(batch, p.control->GetSafeHwnd(), nullptr, p.rect.left, p.rect.top,
                             p.rect.right - p.rect.left, p.rect.bottom - p.rect.top, kMoveFlags);
        if (batch == nullptr)
        {
            // The failed batch took the moves queued so far with it.
            for (size_t j = 0; j <= i; ++j)
            {
                // Redoes the moves queued so far and the current one; later placements see a null
                // batch and move one at a time.
                moveNow(*live[j]);
            }
        }
    }
    if (batch != nullptr)
    {
        ::EndDeferWindowPos(batch);
    }
}

// Hidden entries and entries whose window is gone are skipped.
void CControlGridPanelWnd::AddEntryToPacker(GridPacker& packer, const ControlGridEntry& entry,
                                            bool& haveGroup, int& currentGroup) const
{
    const ControlItem& item = entry.item;
    if (!IsLiveWindow(entry.control.get()) || !item.visible)
    {
        return;
    }
    const CSize span = SpanOf(item, *entry.control);
    // Explicit entries keep their own cell and span, and play no part in grouping.
    if (item.explicitPlacement)
    {
        packer.explicitEntries.push_back(GridExplicitEntry{entry.control.get(), item.gridX,
                                                           item.gridY, static_cast<int>(span.cx),
                                                           static_cast<int>(span.cy)});
        return;
    }
    // A flowing entry whose group differs from the previous flowing entry's starts a new flow
    // group, unless the last group is still empty, in which case it is reused. Groups 0, 0, 2, 2,
    // 0 give three flow groups.
    if (!haveGroup)
    {
        haveGroup = true;
        currentGroup = item.group;
    }
    else if (item.group != currentGroup)
    {
        if (packer.flowGroups.empty() || !packer.flowGroups.back().empty())
        {
            packer.flowGroups.emplace_back();
        }
        currentGroup = item.group;
    }
    if (packer.flowGroups.empty())
    {
        packer.flowGroups.emplace_back();
    }
    // Spans below 1 count as 1 in the flow.
    packer.flowGroups.back().push_back(GridFlowEntry{entry.control.get(),
                                                     std::max(static_cast<int>(span.cx), 1),
                                                     std::max(static_cast<int>(span.cy), 1)});
}

// Packs at origin 0 with no scroll, so the cells recorded are grid positions. With no window, only
// the header fields are filled.
DesignerLayout CControlGridPanelWnd::ExportLayout() const
{
    DesignerLayout layout;
    layout.pluginId = name;
    layout.cellSize = cellSize;
    layout.padding = gap;
    layout.nextItemCounter = 1;
    if (!::IsWindow(m_hWnd))
    {
        return layout;
    }
    CRect client;
    GetClientRect(&client);
    GridPacker packer;
    FillPacker(packer, 0, 0);
    std::vector<GridPlacement> placements;
    packer.Pack(PackParamsFor(client), placements);

    // Maps each placement back to its entry; a placement whose control is not found is skipped.
    std::unordered_map<const CBaseControlWnd*, const ControlGridEntry*> entryOf;
    for (const ControlGridEntry& entry : entries)
    {
        entryOf.emplace(entry.control.get(), &entry);
    }
    for (const GridPlacement& placement : placements)
    {
        const auto found = entryOf.find(placement.control);
        if (found == entryOf.end())
        {
            continue;
        }
        const ControlItem& item = found->second->item;
        const CBaseControlWnd& control = *found->second->control;
        DesignerItem out;
        // Instance ids run 1, 2, 3 in placement order, and nextItemCounter ends one past the last.
        out.instanceId = static_cast<int>(layout.items.size()) + 1;
        out.kind = item.kind;
        out.internalName = control.GetKindName();
        out.gridX = placement.col;
        out.gridY = placement.row;
        out.spanX = placement.spanX;
        out.spanY = placement.spanY;
        out.drawBorder = control.GetDrawBorder();
        out.drawBackground = control.GetDrawBackground();
        out.accentColor = control.GetAccentColor();
        out.value = control.GetValue();
        out.secondaryValue = control.GetSecondaryValue();
        out.textValue = WideToUtf8(control.GetTextValue().GetString());
        CString suffix;
        control.GetDisplayRange(out.displayMin, out.displayMax, out.displayDecimals, suffix);
        out.displaySuffix = WideToUtf8(suffix.GetString());
        out.label = item.label;
        out.secondaryText = item.secondaryText;
        out.toolTip = item.toolTip;
        out.parameterId = item.parameterId;
        out.hasSecondaryValue = item.hasSecondaryValue;
        out.valueMode = item.valueMode;
        out.stepCount = item.stepCount;
        out.selectedIndex = item.selectedIndex;
        out.stepLabels = item.stepLabels;
        out.toggleValue = item.toggleValue;
        layout.items.push_back(std::move(out));
    }
    layout.nextItemCounter = static_cast<int>(layout.items.size()) + 1;
    return layout;
}

// A linear search that returns the first match, so an empty id matches the first item with an
// empty id.
CBaseControlWnd* CControlGridPanelWnd::FindControl(const std::string& parameterId) const
{
    for (const ControlGridEntry& entry : entries)
    {
        if (entry.control && entry.item.parameterId == parameterId)
        {
            return entry.control.get();
        }
    }
    return nullptr;
}

bool CControlGridPanelWnd::SetControlValueById(const std::string& parameterId, double value)
{
    // alive turns false in OnDestroy, so a panel whose window is being destroyed ignores these
    // calls even while IsWindow still holds.
    if (!::IsWindow(m_hWnd) || !alive)
    {
        return false;
    }
    CBaseControlWnd* control = FindControl(parameterId);
    if (control == nullptr)
    {
        return false;
    }
    control->SetValueSilently(value);
    return true;
}

bool CControlGridPanelWnd::SetControlTextById(const std::string& parameterId,
                                              const std::string& utf8Text)
{
    if (!::IsWindow(m_hWnd) || !alive)
    {
        return false;
    }
    CBaseControlWnd* control = FindControl(parameterId);
    if (control == nullptr)
    {
        return false;
    }
    // Converts the UTF-8 text to the wide text the controls hold.
    control->SetTextValue(CString(Utf8ToWide(utf8Text).c_str()));
    return true;
}

void CControlGridPanelWnd::OnPaint()
{
    // Fills the whole client with the background, since the class brush is null; WS_CLIPCHILDREN
    // keeps the fill off the children.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, background);
}

void CControlGridPanelWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Every resize repacks, because fit-column widths, centring and scroll limits all depend on
    // the client size.
    LayoutControls();
}

void CControlGridPanelWnd::OnDestroy()
{
    // Cleared before the base handler, so updates handled from here on are dropped.
    alive = false;
    CWnd::OnDestroy();
}

void CControlGridPanelWnd::TellParent(UINT message, LPARAM control)
{
    // Events during a rebuild, and events without a sender, are dropped.
    if (rebuilding || control == 0)
    {
        return;
    }
    const HWND parent = ::GetParent(m_hWnd);
    if (parent == nullptr)
    {
        return;
    }
    auto* sender = reinterpret_cast<CBaseControlWnd*>(control);
    // The event lives in this stack frame; SendMessage returns only after the parent has handled
    // it, so the pointer is valid only during that handling.
    ControlEvent event{name, sender->GetParameterId(), sender->GetValue(), sender};
    ::SendMessage(parent, message, 0, reinterpret_cast<LPARAM>(&event));
}

LRESULT CControlGridPanelWnd::OnControlChanged(WPARAM, LPARAM lParam)
{
    TellParent(WMU_PANEL_CONTROL_CHANGED, lParam);
    return 0;
}

LRESULT CControlGridPanelWnd::OnControlCommit(WPARAM, LPARAM lParam)
{
    TellParent(WMU_PANEL_CONTROL_COMMIT, lParam);
    return 0;
}

LRESULT CControlGridPanelWnd::OnSetControlValue(WPARAM, LPARAM lParam)
{
    // Taking ownership first frees the record on every return, including the early ones.
    const std::unique_ptr<ControlValueUpdate> update(reinterpret_cast<ControlValueUpdate*>(lParam));
    if (!update || !alive || !::IsWindow(m_hWnd))
    {
        return 0;
    }
    if (CBaseControlWnd* control = FindControl(update->parameterId))
    {
        control->SetValueSilently(update->value);
        if (update->hasSecondary)
        {
            control->SetSecondaryValueSilently(update->secondaryValue);
        }
    }
    return 0;
}

LRESULT CControlGridPanelWnd::OnSetControlText(WPARAM, LPARAM lParam)
{
    const std::unique_ptr<ControlTextUpdate> update(reinterpret_cast<ControlTextUpdate*>(lParam));
    if (update && alive)
    {
        // SetControlTextById checks the window and alive again before it looks up the control.
        SetControlTextById(update->parameterId, update->text);
    }
    return 0;
}

LRESULT CControlGridPanelWnd::OnSetControlAccent(WPARAM, LPARAM lParam)
{
    const std::unique_ptr<ControlAccentUpdate> update(
        reinterpret_cast<ControlAccentUpdate*>(lParam));
    if (!update || !alive || !::IsWindow(m_hWnd))
    {
        return 0;
    }
    if (CBaseControlWnd* control = FindControl(update->parameterId))
    {
        control->SetAccentColor(update->colour);
    }
    return 0;
}
