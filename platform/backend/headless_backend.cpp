/*
 * Implements the backend a test drives. Each input or clock call queues its events through the
 * window system and then runs PumpPendingMessages, so the call returns with its effects already
 * dispatched. Every message box, modal window and common dialog is put to the responder and
 * appended to the modal log, answered or not. A box or common dialog the responder keeps shown
 * pumps messages while it waits on a cancel flag pushed onto m_shown, which CancelShownModal sets.
 * Presentation copies each part's pixels into a picture held per top-level, so a test can read
 * what a screen would show.
 */
#include "platform/backend/headless_backend.h"

#include "platform/win32/message_box.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/window_system.h"

#include <algorithm>

namespace brvl::backend
{

namespace
{

// How long a box or common dialog kept shown waits for the tree to end it
// before it takes its default, so a test whose tree never does still ends.
constexpr std::chrono::seconds kLongestShown{20};

} // namespace

HeadlessBackend::HeadlessBackend() = default;

void HeadlessBackend::AdvanceTime(std::uint64_t ms)
{
    // The clock moves before dispatch, so timers that fall due within `ms` are sent in the same
    // call.
    AdvanceClock(ms);
    PumpPendingMessages();
}

void HeadlessBackend::SetResponder(Responder responder)
{
    m_responder = std::move(responder);
}

std::vector<ModalRecord> HeadlessBackend::ModalLog() const
{
    return m_modalLog;
}

int HeadlessBackend::UnansweredCount() const
{
    // Counts records that took the default: no responder, a Default answer, a file dialog answered
    // with an empty path, or a box or dialog kept shown that was never cancelled.
    return static_cast<int>(std::count_if(m_modalLog.begin(), m_modalLog.end(),
                                          [](const ModalRecord& r) { return !r.answered; }));
}

void HeadlessBackend::ClearModalLog()
{
    m_modalLog.clear();
}

POINT HeadlessBackend::ScreenPointOf(HWND hwnd, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return pt;
}

void HeadlessBackend::MoveMouse(POINT screen, UINT modifiers)
{
    win32::QueueMouseMove(screen, modifiers);
    PumpPendingMessages();
}

void HeadlessBackend::PressButton(POINT screen, win32::MouseButton button, UINT modifiers)
{
    win32::QueueMouseButton(screen, button, true, modifiers);
    PumpPendingMessages();
}

void HeadlessBackend::ReleaseButton(POINT screen, win32::MouseButton button, UINT modifiers)
{
    win32::QueueMouseButton(screen, button, false, modifiers);
    PumpPendingMessages();
}

void HeadlessBackend::Click(POINT screen)
{
    // Each half pumps on its own, so the press is fully dispatched before the release is queued;
    // the button is Left and no modifiers are held.
    PressButton(screen);
    ReleaseButton(screen);
}

void HeadlessBackend::Wheel(POINT screen, int delta, UINT modifiers)
{
    win32::QueueMouseWheel(screen, delta, modifiers);
    PumpPendingMessages();
}

void HeadlessBackend::Key(UINT virtualKey, wchar_t character, UINT modifiers)
{
    win32::QueueKey(virtualKey, true, character, modifiers);
    // Only the key-down carries the character; the key-up is queued with 0.
    win32::QueueKey(virtualKey, false, 0, modifiers);
    PumpPendingMessages();
    // A stroke is whole: the hand lets go of its modifiers with the key, as
    // real input reports on the next event, so a character sent on its own
    // afterwards is typed with nothing held.
    win32::WindowSystem::Instance().keyModifiers = 0;
}

void HeadlessBackend::DropFiles(POINT screen, std::vector<std::wstring> paths)
{
    win32::QueueDropFiles(screen, std::move(paths));
    PumpPendingMessages();
}

bool HeadlessBackend::PumpUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout)
{
    // The limit is real time on the steady clock, not the virtual clock that AdvanceTime moves.
    const auto limit = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // Pumping before the check lets a condition that dispatch satisfies return true at once;
        // checking `done` before the limit means a condition met at the deadline still counts.
        PumpPendingMessages();
        if (done())
        {
            return true;
        }
        if (std::chrono::steady_clock::now() >= limit)
        {
            return false;
        }
        WaitForWork(std::nullopt);
    }
}

int HeadlessBackend::PresentCount(HWND topLevel) const
{
    const auto found = m_presented.find(topLevel);
    // find rather than operator[], so asking about a window never presented adds no entry and
    // gives 0.
    return found != m_presented.end() ? found->second.count : 0;
}

std::vector<RECT> HeadlessBackend::LastPresentedParts(HWND topLevel) const
{
    const auto found = m_presented.find(topLevel);
    return found != m_presented.end() ? found->second.lastParts : std::vector<RECT>{};
}

bool HeadlessBackend::HoldsPicture(HWND topLevel, SIZE size) const
{
    const auto found = m_presented.find(topLevel);
    // False for a top-level never presented, or one whose held picture has another size.
    return found != m_presented.end() && found->second.picture.cx == size.cx &&
           found->second.picture.cy == size.cy;
}

std::vector<std::uint32_t> HeadlessBackend::HeldPicture(HWND topLevel) const
{
    const auto found = m_presented.find(topLevel);
    return found != m_presented.end() ? found->second.pixels : std::vector<std::uint32_t>{};
}

void HeadlessBackend::Present(HWND topLevel, SIZE picture, const std::vector<ImageView>& parts)
{
    // operator[] makes the entry on first presentation, with count 0 and a 0 x 0 picture, so the
    // size test below always fires the first time.
    Presented& presented = m_presented[topLevel];
    ++presented.count;
    if (presented.picture.cx != picture.cx || presented.picture.cy != picture.cy)
    {
        presented.picture = picture;
        // A new size drops the old pixels and fills with zeros, e.g. 800 x 600 gives 480000 zeroed
        // pixels; the cast to size_t comes before the multiply so the product is not formed in
        // int.
        presented.pixels.assign(static_cast<std::size_t>(picture.cx) * picture.cy, 0);
    }
    // Only this presentation's rectangles are kept.
    presented.lastParts.clear();
    for (const ImageView& part : parts)
    {
        // The rectangle recorded is the part's full extent, even where it runs past the picture.
        presented.lastParts.push_back(
            RECT{part.left, part.top, part.left + part.width, part.top + part.height});
        // Rows past the picture's bottom, and columns past its right edge, are skipped.
        for (int y = 0; y < part.height && part.top + y < picture.cy; ++y)
        {
            const auto* row = reinterpret_cast<const std::uint32_t*>(part.pixels + y * part.stride);
            for (int x = 0; x < part.width && part.left + x < picture.cx; ++x)
            {
                // Destination index is (top + y) * cx + left + x; a part at (10, 5) in an 800-wide
                // picture puts its first pixel at 5 * 800 + 10 = 4010.
                presented
                    .pixels[static_cast<std::size_t>(part.top + y) * picture.cx + part.left + x] =
                    row[x];
            }
        }
    }
}

bool HeadlessBackend::KeepShown(const ModalRequest& request)
{
    bool cancelled = false;
    // The flag lives on this frame; its address goes on m_shown so CancelShownModal can set it
    // while PumpUntil is running.
    m_shown.push_back(&cancelled);
    // Ends when the tree cancels, when a non-null owner is no longer a window, or after
    // kLongestShown; with a null owner only a cancel or the time limit ends it.
    PumpUntil([&cancelled, owner = request.owner]
              { return cancelled || (owner != nullptr && !IsWindow(owner)); },
              kLongestShown);
    // Removed before the flag leaves scope, found by address rather than taken from the back.
    m_shown.erase(std::find(m_shown.begin(), m_shown.end(), &cancelled));
    // True only for a cancel; an owner that went away and a timeout both give false.
    return cancelled;
}

void HeadlessBackend::CancelShownModal()
{
    // Only the innermost one kept shown is cancelled; with none shown this does nothing.
    if (!m_shown.empty())
    {
        *m_shown.back() = true;
    }
}

int HeadlessBackend::ShowMessageBox(const ModalRequest& request)
{
    // Starts unanswered with the box's default answer, which stands unless the responder gives a
    // result or a kept-shown box is cancelled.
    ModalRecord record{request, false, DefaultAnswer(request), {}};
    if (m_responder)
    {
        const ModalAnswer answer = m_responder(request);
        if (answer.kind == ModalAnswer::Kind::Result)
        {
            record.answered = true;
            record.result = answer.result;
        }
        else if (answer.kind == ModalAnswer::Kind::RunLoop && KeepShown(request))
        {
            record.answered = true;
            record.result = CancelledAnswer(request);
        }
    }
    m_modalLog.push_back(record);
    return static_cast<int>(record.result);
}

std::optional<INT_PTR> HeadlessBackend::BeginModal(const ModalRequest& request)
{
    ModalAnswer answer = ModalAnswer::Unanswered();
    if (m_responder)
    {
        answer = m_responder(request);
    }
    // Both Result and RunLoop count as answered here; only Default is logged as unanswered.
    ModalRecord record{
        request, answer.kind != ModalAnswer::Kind::Default, DefaultAnswer(request), {}};
    if (answer.kind == ModalAnswer::Kind::Result)
    {
        record.result = answer.result;
    }
    m_modalLog.push_back(record);
    if (answer.kind == ModalAnswer::Kind::RunLoop)
    {
        // nullopt leaves the caller's modal loop running; the logged result stays the default.
        return std::nullopt;
    }
    return record.result;
}

std::optional<std::wstring> HeadlessBackend::ShowFileDialog(HWND owner,
                                                            const FileDialogRequest& request)
{
    // The file request is logged as a ModalRequest, its title as the caption and its file name as
    // the text.
    ModalRequest asked;
    asked.kind = ModalKind::FileDialog;
    asked.owner = owner;
    asked.caption = request.title;
    asked.text = request.fileName;
    asked.flags = request.flags;
    asked.file = request;
    ModalRecord record{asked, false, IDCANCEL, {}};
    if (m_responder)
    {
        const ModalAnswer answer = m_responder(asked);
        // A Result with an empty path counts as no choice and leaves the dialog cancelled.
        if (answer.kind == ModalAnswer::Kind::Result && !answer.path.empty())
        {
            record.answered = true;
            record.result = IDOK;
            record.path = answer.path;
        }
        else if (answer.kind == ModalAnswer::Kind::RunLoop)
        {
            // Whether cancelled or not, the result stays IDCANCEL, so a kept-shown file dialog
            // always returns nullopt.
            record.answered = KeepShown(asked);
        }
    }
    m_modalLog.push_back(record);
    if (record.result != IDOK)
    {
        return std::nullopt;
    }
    return record.path;
}

std::optional<COLORREF> HeadlessBackend::ShowColorDialog(HWND owner, COLORREF initial)
{
    ModalRequest asked;
    asked.kind = ModalKind::ColorDialog;
    asked.owner = owner;
    asked.initialColor = initial;
    ModalRecord record{asked, false, IDCANCEL, {}};
    std::optional<COLORREF> chosen;
    if (m_responder)
    {
        const ModalAnswer answer = m_responder(asked);
        if (answer.kind == ModalAnswer::Kind::Result)
        {
            record.answered = true;
            record.result = answer.result;
            // The colour chooser's answer comes back in `result`, read as a COLORREF; any other
            // kind returns nullopt.
            chosen = static_cast<COLORREF>(answer.result);
        }
        else if (answer.kind == ModalAnswer::Kind::RunLoop)
        {
            record.answered = KeepShown(asked);
        }
    }
    m_modalLog.push_back(record);
    return chosen;
}

HeadlessSession::HeadlessSession()
{
    // Reset before installing, so a test starts with no windows, queued messages or input state
    // from an earlier one.
    win32::WindowSystem::Instance().ResetForTests();
    InstallBackend(&m_backend);
}

HeadlessSession::~HeadlessSession()
{
    win32::WindowSystem::Instance().ResetForTests();
    InstallBackend(nullptr);
}

} // namespace brvl::backend
