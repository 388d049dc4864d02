/*
 * Declares Graphics, which records the target context, its starting transform, drawing modes, DPI,
 * clip region and last status. Construct it first: the constructors capture the transform that
 * ApplyPixelOffset and GetClipBounds rebuild from, and leave the context saved until destruction.
 * Mode setters store their value even without a context, while drawing calls fail with
 * InvalidParameter when no context was obtained. Shape calls share Stroke, Fill and PaintPath, and
 * text calls share LayoutText.
 */
#pragma once

#include "platform/gdiplus/gdiplus_brush.h"
#include "platform/gdiplus/gdiplus_image.h"
#include "platform/gdiplus/gdiplus_path.h"
#include "platform/gdiplus/gdiplus_pen.h"
#include "platform/gdiplus/gdiplus_text.h"
#include "platform/win32/win_types.h"

typedef struct _cairo cairo_t;

namespace Gdiplus
{

// Draws on a Cairo context. Every call checks its input first: a NaN or
// infinite number, an empty box, a zero sweep or a degenerate gradient makes
// the call draw nothing and return a status, and the context never enters
// Cairo's sticky error state, so later drawing still works.
class Graphics
{
public:
    // Draws on `cr` (not owned). The context's state is saved and restored.
    explicit Graphics(cairo_t* cr);
    // Creates and owns a context on the image's surface; a null image or surface leaves the object
    // without a context.
    explicit Graphics(Image* image);
    // Draws on a device context (a window's paint DC or a memory DC) at its DPI.
    explicit Graphics(HDC dc);
    // Restores the state saved at construction and releases the context only if it was created
    // here.
    ~Graphics();

    // Copying is disabled because two copies would each restore the saved state and, with an owned
    // context, destroy it twice.
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The caller deletes the result; it is never null but may lack a context, which GetLastStatus
    // reports.
    static Graphics* FromImage(Image* image) { return new Graphics(image); }

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    // Rebuilds the transform from the starting one; every mode except Half and HighQuality shifts
    // by half a pixel.
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return m_pixelOffset; }
    // Only stored in the shown code.
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    // Only stored in the shown code.
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    // Both axes read the single DPI value, so they always agree.
    REAL GetDpiX() const { return REAL(m_dpi); }
    REAL GetDpiY() const { return REAL(m_dpi); }
    // A zero or negative DPI becomes 96.
    void SetDpi(double dpi) { m_dpi = dpi > 0 ? dpi : 96.0; }
    // Returns the latest recorded status and resets it to Ok.
    Status GetLastStatus() const;

    // Replaces every pixel (within the clip) with `color`.
    Status Clear(const Color& color);

    // Each SetClip replaces the clip.
    Status SetClip(const RectF& rect);
    Status SetClip(const Rect& rect);
    Status SetClip(const GraphicsPath* path);
    Status SetClip(const Region* region);
    Status GetClip(Region* region) const;
    // The smallest rectangle of device pixels the clip lets through; the
    // surface's extent when nothing clips.
    Status GetClipBounds(Rect* rect) const;
    // Narrows the current clip; it never widens it.
    Status IntersectClip(const RectF& rect);
    // Replaces the clip with a default-constructed Region.
    Status ResetClip();

    Status DrawLine(const Pen* pen, const PointF& p1, const PointF& p2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    // The int coordinates are converted to REAL and drawn like the REAL overload.
    Status DrawLine(const Pen* pen, int x1, int y1, int x2, int y2);
    Status DrawLines(const Pen* pen, const PointF* points, int count);
    Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3,
                      const PointF& p4);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, int x, int y, int width, int height);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle);
    Status DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle);
    Status DrawPolygon(const Pen* pen, const PointF* points, int count);
    Status FillPolygon(const Brush* brush, const PointF* points, int count,
                       FillMode fillMode = FillModeAlternate);
    Status DrawCurve(const Pen* pen, const PointF* points, int count, REAL tension = 0.5f);
    Status DrawClosedCurve(const Pen* pen, const PointF* points, int count, REAL tension = 0.5f);
    Status FillClosedCurve(const Brush* brush, const PointF* points, int count,
                           FillMode fillMode = FillModeAlternate, REAL tension = 0.5f);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status FillPath(const Brush* brush, const GraphicsPath* path);

    // Plain text (never markup). `length` -1 means up to the terminating zero.
    Status DrawString(const wchar_t* text, int length, const Font* font, const RectF& layout,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const wchar_t* text, int length, const Font* font, const PointF& origin,
                      const Brush* brush);
    Status DrawString(const wchar_t* text, int length, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush);
    Status MeasureString(const wchar_t* text, int length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* boundingBox) const;
    Status MeasureString(const wchar_t* text, int length, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* boundingBox) const;
    Status MeasureString(const wchar_t* text, int length, const Font* font, const PointF& origin,
                         RectF* boundingBox) const;

    Status DrawImage(Image* image, const RectF& dest);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, int x, int y);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth,
                     REAL srcHeight, Unit srcUnit, const ImageAttributes* attributes = nullptr);
    Status DrawImage(Image* image, const Rect& dest, int srcX, int srcY, int srcWidth,
                     int srcHeight, Unit srcUnit, const ImageAttributes* attributes = nullptr);

    // The context stays owned by this object when it was created from an image; the caller must
    // not destroy it.
    cairo_t* Context() const { return m_cr; }

private:
    Status Stroke(const Pen* pen, const GraphicsPath& path);
    Status Fill(const Brush* brush, const GraphicsPath& path);
    template <typename Source>
    Status PaintPath(const Source* source, const GraphicsPath& path, void (*paint)(cairo_t*));
    // Stores the status for GetLastStatus and returns it unchanged, so callers can write return
    // Record(...).
    Status Record(Status status) const;
    void BeginPrimitive() const;
    void EndPrimitive() const;
    Status LayoutText(const wchar_t* text, int length, const Font* font, const RectF* box,
                      const PointF* origin, const StringFormat* format, const Brush* brush,
                      RectF* measured) const;

    // Requires a non-null context.
    void ApplyPixelOffset();

    cairo_t* m_cr = nullptr;
    // True only when the context was created here from an image.
    bool m_ownsContext = false;
    // Kept in cairo_matrix_init argument order: xx, yx, xy, yy, x0, y0.
    double m_baseMatrix[6] = {1, 0, 0, 1, 0, 0}; // the context's transform when we got it
    SmoothingMode m_smoothing = SmoothingModeDefault;
    PixelOffsetMode m_pixelOffset = PixelOffsetModeDefault;
    TextRenderingHint m_textHint = TextRenderingHintSystemDefault;
    InterpolationMode m_interpolation = InterpolationModeDefault;
    double m_dpi = 96.0;
    // The last region given to SetClip, returned by GetClip.
    Region m_clip;
    // Mutable so that const methods can record their outcome.
    mutable Status m_lastStatus = Ok;
};

} // namespace Gdiplus
