/*
 * Shared helpers for control tests. Pictures are saved as PNG files named after the test in the
 * test output folder, and single pixels are read back as COLORREFs. Pixel counts compare two
 * bitmaps, or a window's composed picture with a bitmap. ControlTest's setup opens a top-level
 * parent and records each changed or commit message it gets, together with the sending control's
 * value at that moment. CreateIn then empties that record, so a test sees only what its own
 * actions caused.
 */
#include "tests/controls/control_test_kit.h"

#include <algorithm>
#include <iostream>

std::filesystem::path ControlPicturePath(const std::string& name)
{
    return std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / (name + ".png");
}

bool SaveControlPicture(Gdiplus::Bitmap& bitmap, const std::string& name)
{
    const std::filesystem::path path = ControlPicturePath(name);
    // The path is printed before the save, so it still shows when SaveAsPng fails.
    std::cout << "picture: " << path.string() << '\n';
    return bitmap.SaveAsPng(path.string()) == Gdiplus::Ok;
}

COLORREF PixelAt(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.ToCOLORREF();
}

int Spread(COLORREF c)
{
    const int r = GetRValue(c);
    const int g = GetGValue(c);
    const int b = GetBValue(c);
    // The result is 0 for any grey. For example, RGB(200, 100, 50) gives 200 - 50 = 150.
    return std::max({r, g, b}) - std::min({r, g, b});
}

int DifferingPixels(Gdiplus::Bitmap& a, Gdiplus::Bitmap& b)
{
    int differing = 0;
    // Only a's size bounds the loops, so b must be at least as large as a in both directions.
    for (int y = 0; y < int(a.GetHeight()); ++y)
    {
        for (int x = 0; x < int(a.GetWidth()); ++x)
        {
            differing += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
        }
    }
    return differing;
}

int PixelsDifferingFromWindow(HWND window, Gdiplus::Bitmap& bitmap)
{
    WindowPicture picture;
    if (!ComposeWindowPicture(window, picture))
    {
        // -1 stays apart from every real count, which is never below 0.
        return -1;
    }
    int differing = 0;
    // The window picture's size bounds the loops, so `bitmap` must cover the window's whole
    // picture.
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            differing += picture.ColorAt(x, y) != PixelAt(bitmap, x, y) ? 1 : 0;
        }
    }
    return differing;
}

void ControlTest::SetUp()
{
    ASSERT_TRUE(parent.CreateTopLevel(CRect(40, 40, 840, 640)));
    for (const UINT message : {WMU_CONTROL_CHANGED, WMU_CONTROL_COMMIT})
    {
        parent.On(message,
                  [this, message](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      // lParam carries the sending control. Reading GetValue here, inside the
                      // handler, captures the value while the message is still being sent.
                      auto* control = reinterpret_cast<CBaseControlWnd*>(lParam);
                      heard.push_back({message, control, control->GetValue()});
                      return 0;
                  });
    }
    Settle();
}

void ControlTest::CreateIn(CBaseControlWnd& control, const RECT& rect, UINT id)
{
    ASSERT_TRUE(control.Create(rect, &parent, id));
    Settle();
    // This runs after Settle, so the messages creation caused are dropped and Count starts from
    // zero for the test's own steps.
    heard.clear();
}

int ControlTest::Count(UINT message) const
{
    return static_cast<int>(std::count_if(
        heard.begin(), heard.end(), [message](const Heard& h) { return h.message == message; }));
}
