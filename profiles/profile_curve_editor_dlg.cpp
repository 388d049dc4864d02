/*
 * Runs a modal dialog that edits spline correction curves for the mid and side spectra of a
 * ReferenceProfile it receives by pointer and does not own. Two vectors, midPoints and sidePoints,
 * hold the user's point values; the spectrum editor shows one of them at a time according to
 * curveMode, and StoreEditorPoints copies the editor's points back before any mode switch, count
 * change or apply. RefreshEditors pushes the header rate and FFT size, both spectra and both point
 * sets into the editor and bloom view, and UpdateBloomPreview shows both spectra with their curves
 * added. Apply adds the curves into the profile's main spectra and every spectrum set in memory
 * only.
 */
#include "profiles/profile_curve_editor_dlg.h"

#include "profiles/spline_points.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CProfileCurveEditorDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CProfileCurveEditorDlg, CDialogEx)
ON_BN_CLICKED(1054, &CProfileCurveEditorDlg::OnMid)
ON_BN_CLICKED(1055, &CProfileCurveEditorDlg::OnSide)
ON_BN_CLICKED(1057, &CProfileCurveEditorDlg::OnReset)
ON_BN_CLICKED(1058, &CProfileCurveEditorDlg::OnApply)
ON_CBN_SELCHANGE(1056, &CProfileCurveEditorDlg::OnPointsChanged)
ON_MESSAGE(WMU_SPECTRUM_POINTS_CHANGED, &CProfileCurveEditorDlg::OnSpectrumPointsChanged)
END_MESSAGE_MAP()

namespace
{

constexpr int kEditorFrameId = 1053;
constexpr int kBloomFrameId = 1059;
constexpr int kPointsComboId = 1056;
constexpr int kMidRadioId = 1054;
constexpr int kDefaultSampleRate = 44100;
constexpr int kDefaultFftSize = 4096;
constexpr const wchar_t* kPointChoices[] = {L"4", L"6", L"8", L"10", L"12"};

} // namespace

// The profile may be null; every method that reads it checks for that first.
CProfileCurveEditorDlg::CProfileCurveEditorDlg(ReferenceProfile* edited, CWnd* parent)
    : CDialogEx(kTemplateId, parent), profile(edited)
{
}

void CProfileCurveEditorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, kEditorFrameId, editorFrame);
    DDX_Control(pDX, kBloomFrameId, bloomFrame);
    DDX_Control(pDX, kPointsComboId, pointsCombo);
    // curveMode is the index of the checked radio in the group that starts at kMidRadioId: 0 for
    // mid and 1 for side.
    DDX_Radio(pDX, kMidRadioId, curveMode);
}

BOOL CProfileCurveEditorDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (const wchar_t* choice : kPointChoices)
    {
        pointsCombo.AddString(choice);
    }
    // Entry 1 of kPointChoices is "6", which matches the pointCount set here.
    pointsCombo.SetCurSel(1);
    pointCount = 6;
    EnsurePointCounts();

    // The frames only mark where the two views go.
    const auto placeOver = [this](CWnd& frame)
    {
        CRect rect;
        frame.GetWindowRect(&rect);
        ScreenToClient(&rect);
        frame.ShowWindow(SW_HIDE);
        return rect;
    };
    spectrumEditor.Create(placeOver(editorFrame), this, kSpectrumEditorId);
    bloomView.Create(placeOver(bloomFrame), this, kBloomViewId);
    RefreshEditors();
    return TRUE;
}

// Falls back to 44100 when there is no profile or its rate is below 1; HeaderFftSize falls back to
// 4096 in the same way.
int CProfileCurveEditorDlg::HeaderSampleRate() const
{
    return profile != nullptr && profile->sampleRate >= 1 ? profile->sampleRate
                                                          : kDefaultSampleRate;
}

int CProfileCurveEditorDlg::HeaderFftSize() const
{
    return profile != nullptr && profile->fftSize >= 1 ? profile->fftSize : kDefaultFftSize;
}

// Writes into whichever vector curveMode currently selects, so it must run before curveMode
// changes, or the points would land in the other curve.
void CProfileCurveEditorDlg::StoreEditorPoints()
{
    if (spectrumEditor.GetSafeHwnd() != nullptr)
    {
        (curveMode == 1 ? sidePoints : midPoints) = spectrumEditor.points;
    }
}

// Resizes both vectors to pointCount, keeping existing values and padding with 0.0: going from 6
// to 8 appends two zeros, and going from 8 to 4 drops the last four.
void CProfileCurveEditorDlg::EnsurePointCounts()
{
    const auto size = static_cast<std::size_t>(std::max(pointCount, 0));
    midPoints.resize(size, 0.0);
    sidePoints.resize(size, 0.0);
}

void CProfileCurveEditorDlg::RefreshEditors()
{
    if (profile == nullptr || spectrumEditor.GetSafeHwnd() == nullptr)
    {
        return;
    }
    EnsurePointCounts();
    const int rate = HeaderSampleRate();
    const int size = HeaderFftSize();
    spectrumEditor.SetSampleRate(rate);
    spectrumEditor.SetFftSize(size);
    bloomView.sampleRate = rate;
    bloomView.fftSize = size;
    if (bloomView.GetSafeHwnd() != nullptr)
    {
        bloomView.Invalidate(FALSE);
    }
    spectrumEditor.SetPointCount(pointCount);
    const bool side = curveMode == 1;
    spectrumEditor.SetCurveMode(side ? 1 : 0);
    // The other channel's spectrum and points are passed in as the reference shown next to the
    // edited curve.
    spectrumEditor.SetSpectrum(side ? profile->sideSpectrum : profile->midSpectrum);
    spectrumEditor.SetReferenceSpectrum(side ? profile->midSpectrum : profile->sideSpectrum);
    spectrumEditor.SetPoints(side ? sidePoints : midPoints);
    spectrumEditor.SetReferencePoints(side ? midPoints : sidePoints);
    UpdateBloomPreview();
}

// Works on a copy, so the profile's spectrum stays unchanged; the preview shows the curve without
// applying it.
std::vector<double> CProfileCurveEditorDlg::EvaluateCurve(const std::vector<double>& spectrum,
                                                          const std::vector<double>& points) const
{
    std::vector<double> curve = spectrum;
    if (profile != nullptr)
    {
        AddSplineCorrection(curve, points, HeaderSampleRate(), HeaderFftSize(), 1.0, 0.0);
    }
    return curve;
}

void CProfileCurveEditorDlg::ApplyCurve(std::vector<double>& spectrum,
                                        const std::vector<double>& points, int fftSize) const
{
    if (profile != nullptr)
    {
        // A set that names no size of its own was binned by the header's size.
        AddSplineCorrection(spectrum, points, HeaderSampleRate(),
                            fftSize >= 1 ? fftSize : HeaderFftSize(), 1.0, 0.0);
    }
}

void CProfileCurveEditorDlg::UpdateBloomPreview()
{
    if (profile == nullptr || bloomView.GetSafeHwnd() == nullptr)
    {
        return;
    }
    bloomView.SetSpectra(HeaderSampleRate(), HeaderFftSize(),
                         EvaluateCurve(profile->midSpectrum, midPoints),
                         EvaluateCurve(profile->sideSpectrum, sidePoints));
}

void CProfileCurveEditorDlg::OnMid()
{
    StoreEditorPoints();
    curveMode = 0;
    RefreshEditors();
}

void CProfileCurveEditorDlg::OnSide()
{
    StoreEditorPoints();
    curveMode = 1;
    RefreshEditors();
}

// The points already in the editor are stored before the new count is read, so a count change
// keeps the values of the points that remain.
void CProfileCurveEditorDlg::OnPointsChanged()
{
    StoreEditorPoints();
    const int selected = pointsCombo.GetCurSel();
    if (selected < 0)
    {
        return;
    }
    CString text;
    pointsCombo.GetLBText(selected, text);
    int value = 0;
    try
    {
        value = std::stoi(std::wstring(text.GetString()));
    }
    catch (const std::exception&)
    {
        value = 0; // a list item that is not a number counts as the fewest points
    }
    // Every listed choice (4–12) lies inside the clamp; a parse failure gives 0, which clamps to
    // 4.
    pointCount = std::clamp(value, 4, 16);
    EnsurePointCounts();
    RefreshEditors();
}

// Zeroes only the curve that is shown; RefreshEditors then loads those zeros into the editor.
void CProfileCurveEditorDlg::OnReset()
{
    (curveMode == 1 ? sidePoints : midPoints)
        .assign(static_cast<std::size_t>(std::max(pointCount, 0)), 0.0);
    RefreshEditors();
}

void CProfileCurveEditorDlg::OnApply()
{
    if (profile == nullptr)
    {
        return;
    }
    // The editor's latest points must be stored first, or Apply would use the values saved at the
    // last switch.
    StoreEditorPoints();
    // Each set has its own FFT size, so each maps its bins on its own axis.
    const auto applyTo = [this](const std::vector<double>& points, bool side)
    {
        if (points.empty())
        {
            return;
        }
        // The main spectra use the header's FFT size, and each set uses its own.
        ApplyCurve(side ? profile->sideSpectrum : profile->midSpectrum, points, HeaderFftSize());
        for (SpectrumSet& set : profile->spectrumSets)
        {
            ApplyCurve(side ? set.side : set.mid, points, set.fftSize);
        }
    };
    applyTo(midPoints, false);
    applyTo(sidePoints, true);
    // After applying, the header's FFT size and main spectra are replaced by the first set's, so
    // the header matches spectrumSets.front().
    if (!profile->spectrumSets.empty())
    {
        const SpectrumSet& first = profile->spectrumSets.front();
        profile->fftSize = first.fftSize;
        profile->midSpectrum = first.mid;
        profile->sideSpectrum = first.side;
    }
    AfxMessageBox(L"Curve edits applied in memory. Use Save Profile to persist them.",
                  MB_OK | MB_ICONINFORMATION);
    // The point values are kept, so pressing Apply again adds the same correction a second time.
    RefreshEditors();
}

// Sent by the spectrum editor when its points change: the points are stored and only the bloom
// preview is redrawn, without refreshing the editor itself.
LRESULT CProfileCurveEditorDlg::OnSpectrumPointsChanged(WPARAM, LPARAM)
{
    StoreEditorPoints();
    UpdateBloomPreview();
    return 0;
}
