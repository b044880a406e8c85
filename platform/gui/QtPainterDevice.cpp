// The device that puts primitives on pixels with a QPainter: on a bitmap's
// image, or with a painter opened by the window system during a paint.
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <map>
#include <vector>

#include "platform/gui/GdiInternal.h"
#include "platform/gui/QtGraphics.h"
#include "platform/rtl/CodePage.h"

namespace {

class TQtPainterDevice final : public TGdiDevice {
public:
    explicit TQtPainterDevice(TGdiBitmap* bitmap) : bitmap_(bitmap) {}
    TQtPainterDevice(QPainter* painter, QSize size) : external_(painter), size_(size) { external_->save(); }
    ~TQtPainterDevice() override {
        if (external_)
            external_->restore();
        else
            End();
    }

    void End() {
        lastFill_.valid = false;
        if (own_.isActive()) own_.end();
    }

    TSize Size() const override {
        if (bitmap_) return {bitmap_->Width(), bitmap_->Height()};
        return {size_.width(), size_.height()};
    }

    void Fill(const TRect& r, COLORREF color, const TGdiPaint& paint) override {
        if (IsRectEmpty(r) || paint.Rop2 == R2_NOP) return;
        // The same opaque fill again with nothing drawn between (a grid fills
        // each cell, then writes its text on that background): the pixels
        // already hold it.
        const bool copy = paint.Rop2 == R2_COPYPEN;
        if (copy && lastFill_.valid && lastFill_.rect == r && lastFill_.color == color &&
            (paint.Clip ? lastFill_.clipped && lastFill_.clip == paint.Clip->Data().Region : !lastFill_.clipped))
            return;
        QPainter& p = Begin(paint, false);
        p.fillRect(ToQRect(r), RopColor(color, paint.Rop2));
        if (copy) {
            lastFill_.valid = true;
            lastFill_.rect = r;
            lastFill_.color = color;
            lastFill_.clipped = paint.Clip != nullptr;
            lastFill_.clip = paint.Clip ? paint.Clip->Data().Region : QRegion();
        }
    }

    void Stroke(const std::vector<TPoint>& points, bool closed, bool lastPixel, const TPenDesc& pen,
                const TGdiPaint& paint) override {
        if (points.empty() || pen.IsNull() || paint.Rop2 == R2_NOP) return;
        if (points.size() == 2 && !closed && StrokeAsFill(points[0], points[1], lastPixel, pen, paint)) return;
        QPainter& p = Begin(paint, false);
        p.setPen(MakePen(pen, paint.Rop2, lastPixel));
        p.setBrush(Qt::NoBrush);
        if (points.size() == 2 && !closed) {
            // One segment (a grid line): the painter's line path, with no polygon to build.
            p.drawLine(QPoint(points[0].X, points[0].Y), QPoint(points[1].X, points[1].Y));
            return;
        }
        QPolygon poly;
        for (const TPoint& pt : points) poly << QPoint(pt.X, pt.Y);
        if (points.size() == 1) {
            if (lastPixel) p.drawPoint(poly[0]);
        } else if (closed) {
            p.drawPolygon(poly);
        } else {
            p.drawPolyline(poly);
        }
    }

    void FillPolygon(const std::vector<TPoint>& points, int fillMode, COLORREF color,
                     const TGdiPaint& paint) override {
        if (points.size() < 3 || paint.Rop2 == R2_NOP) return;
        QPainter& p = Begin(paint, false);
        p.setPen(Qt::NoPen);
        p.setBrush(RopColor(color, paint.Rop2));
        QPolygon poly;
        for (const TPoint& pt : points) poly << QPoint(pt.X, pt.Y);
        p.drawPolygon(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }

    void EllipseShape(const TRect& r, const TPenDesc* pen, const TBrushDesc* brush, const TGdiPaint& paint) override {
        if (r.Width() < 2 || r.Height() < 2 || paint.Rop2 == R2_NOP) return;
        QPainter& p = Begin(paint, false);
        p.setPen(pen && !pen->IsNull() ? MakePen(*pen, paint.Rop2, true) : QPen(Qt::NoPen));
        p.setBrush(brush && !brush->Null ? QBrush(RopColor(brush->Color, paint.Rop2)) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    }

    // Whether Text[i] belongs to a character reference laid out as its
    // character: the reference's other bytes take no room. (A caller that
    // gives every byte a cell of its own, as the editor does, sees the bytes.)
    static bool DrawnAsCharacter(const TTextRun& run, size_t i) {
        size_t start, length;
        char32_t u;
        if (!ReferenceAround(run.Text, i, start, u) || !ReadCharacterReference(run.Text, start, u, length)) return false;
        for (size_t k = start + 1; k < start + length; ++k)
            if (k < run.Dx.size() && run.Dx[k] != 0) return false;
        return true;
    }

    void Glyphs(const TTextRun& run, const TGdiPaint& paint) override {
        if (run.Text.empty()) return;
        const TFontFace& face = *run.Face;
        if (!face.Raw.isValid()) return;
        QPainter& p = Begin(paint, true);
        // The run's arrays are kept from call to call: a grid writes a
        // thousand short runs a frame.
        glyphs_.clear();
        positions_.clear();
        int x = 0;
        const bool references = run.Text.find('&') != AnsiString::npos;
        for (size_t i = 0; i < run.Text.size(); ++i) {
            auto c = static_cast<unsigned char>(run.Text[i]);
            if (quint32 g = references && DrawnAsCharacter(run, i) ? face.GlyphAt(run.Text, i) : face.Glyph(c)) {
                glyphs_.push_back(g);
                positions_.push_back(QPointF(x, face.Ascent));
            }
            x += i < run.Dx.size() ? run.Dx[i] : references ? face.AdvanceAt(run.Text, i) : face.Advance(c);
        }
        if (runFace_ != &face) {
            run_.setRawFont(face.Raw);
            runFace_ = &face;
        }
        run_.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(glyphs_.size()));
        const bool hasGlyphs = !glyphs_.empty();
        // Cells in a row write with the same plain pen: setting it again
        // costs the painter a pen update per run.
        const QColor color = ToQColorRef(run.Color);
        const QPen& current = p.pen();
        if (current.color() != color || current.style() != Qt::SolidLine || current.isCosmetic() ||
            current.widthF() != 1.0 || current.capStyle() != Qt::SquareCap || current.joinStyle() != Qt::BevelJoin ||
            current.brush().style() != Qt::SolidPattern)
            p.setPen(color);
        if (run.Font.lfEscapement != 0) {
            p.save();
            p.translate(run.X, run.Y);
            p.rotate(-run.Font.lfEscapement / 10.0);
            if (hasGlyphs) p.drawGlyphRun(QPointF(0, 0), run_);
            DecorateLine(p, face, 0, 0, x);
            p.restore();
        } else {
            if (hasGlyphs) p.drawGlyphRun(QPointF(run.X, run.Y), run_);
            DecorateLine(p, face, run.X, run.Y, x);
        }
    }

    void Image(const TRect& dst, TGdiBitmap& src, const TRect& srcRect, DWORD rop, const TGdiPaint& paint) override {
        if (IsRectEmpty(dst) || IsRectEmpty(srcRect)) return;
        const QImage& image = src.Data().Image;
        // A bitmap drawn onto itself is read from a copy.
        QImage copy;
        const QImage* from = &image;
        if (&src == bitmap_) {
            copy = image.copy(ToQRect(srcRect));
            from = &copy;
        }
        QRect fromRect = from == &copy ? QRect(0, 0, copy.width(), copy.height()) : ToQRect(srcRect);
        QPainter& p = Begin(paint, false);
        switch (rop) {
            case BLEND_ALPHA: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
            case SRCINVERT: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
            case SRCAND: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
            case SRCPAINT: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
            case NOTSRCCOPY: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
            default: p.setCompositionMode(QPainter::CompositionMode_Source); break;
        }
        if (rop != BLEND_ALPHA && from->hasAlphaChannel()) {
            // Copy operations see the picture as opaque, as a device bitmap would be.
            QImage opaque = from->copy(fromRect).convertToFormat(QImage::Format_RGB32);
            p.drawImage(ToQRect(dst), opaque);
        } else {
            p.drawImage(ToQRect(dst), *from, fromRect);
        }
    }

    void XorDots(const std::vector<TPoint>& points, const std::vector<COLORREF>& colors,
                 const TGdiPaint& paint) override {
        if (points.empty()) return;
        TGdiPaint xorPaint = paint;
        xorPaint.Rop2 = R2_XORPEN;
        QPainter& p = Begin(xorPaint, false);
        std::map<COLORREF, QPolygon> byColor;
        for (size_t i = 0; i < points.size(); ++i) byColor[colors[i]] << QPoint(points[i].X, points[i].Y);
        for (auto& [color, pts] : byColor) {
            if (color == 0) continue;  // XOR with black changes nothing
            QPen pen(ToQColorRef(color));
            pen.setWidth(1);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.drawPoints(pts);
        }
    }

    void Pixel(int x, int y, COLORREF color, const TGdiPaint& paint) override {
        Fill(TRect(x, y, x + 1, y + 1), color, paint);
    }

    COLORREF GetPixel(int x, int y) override {
        if (!bitmap_) return CLR_INVALID;
        const QImage& image = bitmap_->Data().Image;
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return CLR_INVALID;
        return FromQRgb(image.pixel(x, y));
    }

    TGdiBitmap* Bitmap() override { return bitmap_; }

private:
    QPainter& Painter() {
        if (external_) return *external_;
        if (!own_.isActive()) {
            own_.begin(&bitmap_->Data().Image);
            clipValid_ = false;
        }
        return own_;
    }

    QPainter& Begin(const TGdiPaint& paint, bool text) {
        lastFill_.valid = false;  // whatever is drawn now may cover it
        QPainter& p = Painter();
        if (paint.Clip) {
            const QRegion& r = paint.Clip->Data().Region;
            if (!clipValid_ || !clipOn_ || clip_ != r) {
                p.setClipRegion(r);
                clip_ = r;
                clipOn_ = true;
                clipValid_ = true;
            }
        } else if (!clipValid_ || clipOn_) {
            // The whole device rather than setClipping(false): the raster engine
            // ignores a later complex clip region after clipping was switched off.
            TSize s = Size();
            p.setClipRegion(QRegion(0, 0, s.cx, s.cy));
            clipOn_ = false;
            clipValid_ = true;
        }
        // Shapes are drawn without antialiasing and text with it. Text's hint
        // is left on for shapes, which it does not touch: the painter tells
        // its engine of every change of hints, and a grid alternates fills
        // and text cell by cell.
        const QPainter::RenderHints hints = p.renderHints();
        if (hints.testFlag(QPainter::Antialiasing)) p.setRenderHint(QPainter::Antialiasing, false);
        if (text && !hints.testFlag(QPainter::TextAntialiasing)) p.setRenderHint(QPainter::TextAntialiasing, true);
        switch (paint.Rop2) {
            case R2_XORPEN: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
            case R2_NOTXORPEN: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
            case R2_NOT: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
            default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
        }
        return p;
    }

    // A plain one-pixel line along a row or a column, drawn as the rectangle
    // of the pixels the line lights: the painter's fill writes them, where
    // its line path reads every pixel first (a grid's lines are most of a
    // frame's pixel reads). Other lines go the painter's way.
    bool StrokeAsFill(TPoint from, TPoint to, bool lastPixel, const TPenDesc& pen, const TGdiPaint& paint) {
        if (pen.Kind() != static_cast<int>(PS_SOLID) || (pen.Style & PS_GEOMETRIC) != 0 || pen.Width > 1 ||
            paint.Rop2 != R2_COPYPEN)
            return false;
        const int end = lastPixel ? 1 : 0;
        TRect r;
        if (from.Y == to.Y && from.X < to.X)
            r = TRect(from.X, from.Y, to.X + end, from.Y + 1);
        else if (from.X == to.X && from.Y < to.Y)
            r = TRect(from.X, from.Y, from.X + 1, to.Y + end);
        else
            return false;
        Fill(r, pen.Color, paint);
        return true;
    }

    static QColor RopColor(COLORREF color, int rop2) {
        if (rop2 == R2_BLACK) return QColor(0, 0, 0);
        if (rop2 == R2_WHITE) return QColor(255, 255, 255);
        return ToQColorRef(color);
    }

    static QPen MakePen(const TPenDesc& d, int rop2, bool lastPixel) {
        QPen pen(RopColor(d.Color, rop2));
        bool geometric = (d.Style & PS_GEOMETRIC) != 0 || d.Width > 1;
        if (!geometric) {
            pen.setWidth(1);
            pen.setCosmetic(true);
            // A flat cap leaves the end point out, as line drawing does.
            pen.setCapStyle(lastPixel ? Qt::SquareCap : Qt::FlatCap);
        } else {
            pen.setWidth(std::max(1, d.Width));
            switch (d.Style & PS_ENDCAP_MASK) {
                case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
                case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
                default: pen.setCapStyle(Qt::RoundCap); break;
            }
            switch (d.Style & PS_JOIN_MASK) {
                case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
                case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
                default: pen.setJoinStyle(Qt::RoundJoin); break;
            }
        }
        switch (d.Kind()) {
            case PS_DASH: pen.setDashPattern({18, 6}); break;
            case PS_DOT: pen.setDashPattern({3, 3}); break;
            case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
            case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
            default: break;
        }
        return pen;
    }

    // Underline and strike-out lines of a run, in the run's own frame.
    static void DecorateLine(QPainter& p, const TFontFace& face, int x, int y, int width) {
        if (!face.Underline && !face.StrikeOut) return;
        int thick = std::max(1, face.Height / 14);
        if (face.Underline) p.fillRect(QRect(x, y + face.Ascent + 1, width, thick), p.pen().color());
        if (face.StrikeOut) p.fillRect(QRect(x, y + face.Ascent - face.Ascent / 3, width, thick), p.pen().color());
    }

    TGdiBitmap* bitmap_ = nullptr;
    QPainter* external_ = nullptr;
    QPainter own_;
    QSize size_;
    QRegion clip_;
    std::vector<quint32> glyphs_;
    std::vector<QPointF> positions_;
    QGlyphRun run_;
    const TFontFace* runFace_ = nullptr;
    bool clipOn_ = false;
    bool clipValid_ = false;
    // The last opaque fill, while nothing else has been drawn since.
    struct {
        bool valid = false;
        TRect rect;
        COLORREF color = 0;
        bool clipped = false;
        QRegion clip;
    } lastFill_;
};

}  // namespace

std::unique_ptr<TGdiDevice> CreateImageDevice(TGdiBitmap* bitmap) {
    return std::make_unique<TQtPainterDevice>(bitmap);
}

void EndImagePainting(TGdiBitmap* bitmap) {
    if (auto* d = static_cast<TQtPainterDevice*>(bitmap->Data().Device.get())) d->End();
}

HDC CreatePaintDC(QPainter* Painter, const QRegion& Visible, QSize Size) {
    TGdiRegion visible;
    visible.Data().Region = Visible;
    return new TDeviceContext(new TQtPainterDevice(Painter, Size), true, &visible);
}

void FreePaintDC(HDC Dc) { delete Dc; }
