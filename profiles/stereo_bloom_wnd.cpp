/*
 * A window that holds a mid and a side spectrum and paints the stereo-field bloom computed from
 * them. SetSpectra stores the spectra and asks for a repaint. GetState records the client size and
 * the band widths taken from the stored spectra. Draw paints the background, the title and the
 * bloom inside fixed insets. OnPaint passes painting on to PaintGraph.
 */
#include "profiles/stereo_bloom_wnd.h"

#include "controls/base/client_state.h"
#include "controls/base/control_text.h"
#include "controls/graphs/graph_window.h"
#include "profiles/profile_graph_look.h"
#include "profiles/stereo_bloom_painter.h"

#include <utility>

IMPLEMENT_DYNAMIC(CProfileStereoBloomWnd, CWnd)

BEGIN_MESSAGE_MAP(CProfileStereoBloomWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{

constexpr Gdiplus::ARGB kBloomTitleText = 0xFFAFB4BC;

// The bloom's insets inside the client, and its value box.
constexpr int kSideInset = 24;
constexpr int kTopInset = 30;
constexpr int kBottomInset = 18;
constexpr BloomValueBox kValueBox{34, 32};

} // namespace

BOOL CProfileStereoBloomWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateProfileGraphWindow(*this, parent, rect, id, L"BrimvaleProfileStereoBloomWnd");
}

void CProfileStereoBloomWnd::SetSpectra(int rate, int size, std::vector<double> mid,
                                        std::vector<double> side)
{
    // The rate and FFT size are stored together with the spectra because StereoBandWidths needs
    // them to map bins to frequencies.
    sampleRate = rate;
    fftSize = size;
    midSpectrum = std::move(mid);
    sideSpectrum = std::move(side);
    // The repaint comes after all four members are set, so the next paint computes widths from the
    // new spectra.
    RepaintGraph(*this);
}

std::array<double, kStereoBandCount> CProfileStereoBloomWnd::ComputeStereoBandWidths() const
{
    return StereoBandWidths(sampleRate, fftSize, midSpectrum, sideSpectrum);
}

CProfileStereoBloomWnd::State CProfileStereoBloomWnd::GetState() const
{
    State state;
    state.size = ClientSizeOf(*this);
    // The widths are recomputed from the stored spectra each time state is taken; nothing is
    // cached.
    state.widths = ComputeStereoBandWidths();
    return state;
}

void CProfileStereoBloomWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    // A zero-sized or negative client size paints nothing, not even the background.
    if (state.size.cx <= 0 || state.size.cy <= 0)
    {
        return;
    }
    const RECT client{0, 0, state.size.cx, state.size.cy};
    PaintProfileGraphBackground(graphics, client);
    DrawControlText(graphics, L"Stereo Field Bloom", {8.5f}, kBloomTitleText,
                    Gdiplus::RectF(12, 6, 150, 12), Gdiplus::StringAlignmentNear,
                    Gdiplus::StringAlignmentNear);
    // For example, a 300 × 200 client gives the area 24, 30, 276, 182: 252 by 152 px, which is
    // above the 60 px minimum the painter needs.
    const RECT area{kSideInset, kTopInset, client.right - kSideInset, client.bottom - kBottomInset};
    PaintStereoBloom(graphics, area, state.widths, kValueBox);
}

void CProfileStereoBloomWnd::OnPaint()
{
    PaintGraph(*this);
}
