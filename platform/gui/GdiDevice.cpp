/*
 * Implements the GDI objects and the device context over Qt: regions wrap a QRegion, and bitmaps
 * wrap a QImage with a drawing device made on first request. Every object is reference counted,
 * starting with one hold for its creator, and stock objects ignore releases. StockGdiObject builds
 * the shared defaults once, and each new context starts out holding them. A context copies its
 * visible region, maps logical to device points, intersects the visible region with the
 * application clip into a cached effective clip, and keeps a stack of saved states that each hold
 * their own references. MakeCall and TGdiCallScope bracket a drawing call for a device that
 * records.
 */
#include "platform/gui/GdiDevice.h"

#include <QPolygon>
#include <algorithm>
#include <cstring>

#include "platform/gui/GdiInternal.h"

// A stock object still counts AddRef calls, but returning here means its count never reaches zero
// and it is never deleted.
void TGdiObject::Release() {
    if (stock_) return;
    if (--refs_ == 0) delete this;
}

// ---- Regions ----

TGdiRegion::TGdiRegion() : data_(std::make_unique<TRegionData>()) {}

TGdiRegion::TGdiRegion(const TRect& r) : data_(std::make_unique<TRegionData>()) { SetRect(r); }

TGdiRegion::~TGdiRegion() = default;

void TGdiRegion::Assign(const TGdiRegion& other) { data_->Region = other.data_->Region; }

void TGdiRegion::SetRect(const TRect& r) {
    // An empty rectangle gives the empty region, so Kind reports NULLREGION for it.
    data_->Region = IsRectEmpty(r) ? QRegion() : QRegion(ToQRect(r));
}

void TGdiRegion::SetPolygon(const TPoint* points, int count, int fillMode) {
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
    // Any fill mode other than WINDING gives odd-even filling; a count of zero gives an empty
    // region.
    data_->Region = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

// a may be this region, because the result is computed before it is assigned. b is copied, so it
// may be this region too. A null b counts as empty: AND then gives empty, while OR, XOR and DIFF
// give a. An unknown mode returns RGN_ERROR and leaves the region unchanged; otherwise the new
// Kind is returned.
int TGdiRegion::Combine(const TGdiRegion& a, const TGdiRegion* b, int mode) {
    const QRegion& ra = a.data_->Region;
    QRegion rb = b ? b->data_->Region : QRegion();
    switch (mode) {
        case RGN_AND: data_->Region = ra.intersected(rb); break;
        case RGN_OR: data_->Region = ra.united(rb); break;
        case RGN_XOR: data_->Region = ra.xored(rb); break;
        case RGN_DIFF: data_->Region = ra.subtracted(rb); break;
        case RGN_COPY: data_->Region = ra; break;
        default: return RGN_ERROR;
    }
    return Kind();
}

void TGdiRegion::Offset(int dx, int dy) { data_->Region.translate(dx, dy); }

int TGdiRegion::Kind() const {
    if (data_->Region.isEmpty()) return NULLREGION;
    // One rectangle is simple, and anything else (an L shape is two rectangles) is complex.
    return data_->Region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TGdiRegion::IsEmpty() const { return data_->Region.isEmpty(); }

TRect TGdiRegion::Box() const {
    // An empty region reports a default TRect rather than Qt's bounding rectangle.
    return data_->Region.isEmpty() ? TRect() : FromQRect(data_->Region.boundingRect());
}

bool TGdiRegion::Contains(TPoint p) const { return data_->Region.contains(QPoint(p.X, p.Y)); }

bool TGdiRegion::Intersects(const TRect& r) const {
    // An empty rectangle never intersects, whatever the region.
    return !IsRectEmpty(r) && data_->Region.intersects(ToQRect(r));
}

bool TGdiRegion::Equals(const TGdiRegion& other) const { return data_->Region == other.data_->Region; }

std::vector<TRect> TGdiRegion::Rects() const {
    std::vector<TRect> out;
    for (const QRect& r : data_->Region) out.push_back(FromQRect(r));
    return out;
}

// ---- Bitmaps ----

TGdiBitmap::TGdiBitmap(int width, int height, bool withAlpha) : data_(std::make_unique<TBitmapData>()) {
    // Negative sizes are clamped to zero, which gives a null image.
    width = std::max(width, 0);
    height = std::max(height, 0);
    data_->Image = QImage(width, height, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new bitmap is white, and see-through when it has an alpha channel.
    data_->Image.fill(withAlpha ? Qt::transparent : Qt::white);
}

TGdiBitmap::~TGdiBitmap() {
    // The device may hold a painter on the image; it goes first.
    data_->Device.reset();
}

int TGdiBitmap::Width() const { return data_->Image.width(); }
int TGdiBitmap::Height() const { return data_->Image.height(); }

TGdiDevice* TGdiBitmap::Device() {
    // Made once and kept; the destructor drops it before the image it paints on.
    if (!data_->Device) data_->Device = CreateImageDevice(this);
    return data_->Device.get();
}

// ---- Stock objects ----

HGDIOBJ StockGdiObject(int index);

namespace {

LOGFONT DefaultLogFont() {
    LOGFONT lf;
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return lf;
}

// Marks the object stock and hands it back, so a new-expression can be wrapped inline in the
// tables below.
template <typename T>
T* Stock(T* object) {
    object->MakeStock();
    return object;
}

}  // namespace

// The tables are function-local statics, built on the first call and never freed. Brushes are
// indexed from WHITE_BRUSH through NULL_BRUSH and pens from WHITE_PEN on, so each array must keep
// the order of those constants. SYSTEM_FONT and DEFAULT_GUI_FONT share one font; any other index
// returns nullptr.
HGDIOBJ StockGdiObject(int index) {
    static TGdiBrush* brushes[] = {
        Stock(new TGdiBrush({false, RGB(255, 255, 255)})), Stock(new TGdiBrush({false, RGB(192, 192, 192)})),
        Stock(new TGdiBrush({false, RGB(128, 128, 128)})), Stock(new TGdiBrush({false, RGB(64, 64, 64)})),
        Stock(new TGdiBrush({false, RGB(0, 0, 0)})),       Stock(new TGdiBrush({true, 0})),
    };
    static TGdiPen* pens[] = {
        Stock(new TGdiPen({PS_SOLID, 1, RGB(255, 255, 255)})),
        Stock(new TGdiPen({PS_SOLID, 1, RGB(0, 0, 0)})),
        Stock(new TGdiPen({PS_NULL, 1, 0})),
    };
    static TGdiFont* systemFont = Stock(new TGdiFont(DefaultLogFont()));
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN) return pens[index - WHITE_PEN];
    if (index == SYSTEM_FONT || index == DEFAULT_GUI_FONT) return systemFont;
    return nullptr;
}

// ---- Device contexts ----

TDeviceContext::TDeviceContext(TGdiDevice* device, bool ownsDevice, const TGdiRegion* visible)
    : device_(device), ownsDevice_(ownsDevice) {
    if (visible) {
        visible_ = std::make_unique<TGdiRegion>();
        // Copied, so the caller's region need not outlive the context.
        visible_->Assign(*visible);
    }
    // A context always starts with a font, pen and brush selected, which Retain and Release rely
    // on; these are stock, so releasing them later is harmless.
    state_.Font = static_cast<HFONT>(StockGdiObject(DEFAULT_GUI_FONT));
    state_.Pen = static_cast<HPEN>(StockGdiObject(BLACK_PEN));
    state_.Brush = static_cast<HBRUSH>(StockGdiObject(WHITE_BRUSH));
}

TDeviceContext* TDeviceContext::CreateMemory() {
    // No device of its own: Device() follows whichever bitmap is selected.
    auto* dc = new TDeviceContext(nullptr, false);
    dc->memory_ = true;
    // Like the other defaults, the 1 x 1 bitmap is a stock object: a caller
    // selects it back in before deleting its own bitmap.
    static TGdiBitmap* stock = [] {
        auto* b = new TGdiBitmap(1, 1);
        b->MakeStock();
        return b;
    }();
    dc->state_.Bitmap = stock;
    return dc;
}

TDeviceContext::~TDeviceContext() {
    // Each saved state holds its own references (see Save), so those are dropped along with the
    // current ones.
    for (TState& s : saved_) Release(s);
    Release(state_);
    if (ownsDevice_) delete device_;
}

void TDeviceContext::Retain(TState& s) {
    s.Font->AddRef();
    s.Pen->AddRef();
    s.Brush->AddRef();
    // Only a memory context has a bitmap; for other contexts it stays null.
    if (s.Bitmap) s.Bitmap->AddRef();
}

void TDeviceContext::Release(TState& s) {
    s.Font->Release();
    s.Pen->Release();
    s.Brush->Release();
    if (s.Bitmap) s.Bitmap->Release();
}

// For a memory context, selecting another bitmap redirects all later drawing to that bitmap's
// device.
TGdiDevice* TDeviceContext::Device() const { return memory_ ? state_.Bitmap->Device() : device_; }

HGDIOBJ TDeviceContext::Select(HGDIOBJ object) {
    if (!object) return nullptr;
    HGDIOBJ old = nullptr;
    switch (object->ObjectType()) {
        case OBJ_FONT: old = state_.Font; state_.Font = static_cast<HFONT>(object); break;
        case OBJ_PEN: old = state_.Pen; state_.Pen = static_cast<HPEN>(object); break;
        case OBJ_BRUSH: old = state_.Brush; state_.Brush = static_cast<HBRUSH>(object); break;
        case OBJ_BITMAP:
            // A bitmap can only go into a memory context; otherwise nothing changes and nullptr is
            // returned.
            if (!memory_) return nullptr;
            old = state_.Bitmap;
            state_.Bitmap = static_cast<HBITMAP>(object);
            effectiveValid_ = false;
            break;
        default: return nullptr;
    }
    // AddRef comes before the old object's Release, so reselecting the object already selected
    // never drops its count to zero in between.
    object->AddRef();
    // The context's own hold goes; the caller's handle stays valid as long as the caller holds it.
    old->Release();
    return old;
}

HGDIOBJ TDeviceContext::Current(UINT objectType) const {
    switch (objectType) {
        case OBJ_FONT: return state_.Font;
        case OBJ_PEN: return state_.Pen;
        case OBJ_BRUSH: return state_.Brush;
        case OBJ_BITMAP: return state_.Bitmap;
        default: return nullptr;
    }
}

namespace {

// MulDiv with rounding half away from zero.
int Scale(int v, int num, int den) {
    // A zero denominator leaves the value unscaled.
    if (den == 0) return v;
    long long p = static_cast<long long>(v) * num;
    long long q = den;
    if (q < 0) { p = -p; q = -q; }
    // Worked example: v 5, num 1, den 2 gives (5 + 1) / 2 = 3; v -5 gives -3.
    long long r = p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q);
    return static_cast<int>(r);
}

}  // namespace

TPoint TDeviceContext::ToDevice(TPoint p) const {
    const TState& s = state_;
    // MM_TEXT is a pure translation and ignores the extents.
    if (s.MapMode == MM_TEXT)
        return {p.X - s.WindowOrg.X + s.ViewportOrg.X, p.Y - s.WindowOrg.Y + s.ViewportOrg.Y};
    // Example: WindowOrg 0, WindowExt 100, ViewportExt 200, ViewportOrg 10 maps x 30 to 30 * 200 /
    // 100 + 10 = 70.
    return {Scale(p.X - s.WindowOrg.X, s.ViewportExt.cx, s.WindowExt.cx) + s.ViewportOrg.X,
            Scale(p.Y - s.WindowOrg.Y, s.ViewportExt.cy, s.WindowExt.cy) + s.ViewportOrg.Y};
}

TPoint TDeviceContext::ToLogical(TPoint p) const {
    const TState& s = state_;
    if (s.MapMode == MM_TEXT)
        return {p.X - s.ViewportOrg.X + s.WindowOrg.X, p.Y - s.ViewportOrg.Y + s.WindowOrg.Y};
    // The inverse of ToDevice: with the same state, 70 gives (70 - 10) * 100 / 200 + 0 = 30.
    return {Scale(p.X - s.ViewportOrg.X, s.WindowExt.cx, s.ViewportExt.cx) + s.WindowOrg.X,
            Scale(p.Y - s.ViewportOrg.Y, s.WindowExt.cy, s.ViewportExt.cy) + s.WindowOrg.Y};
}

TRect TDeviceContext::ToDevice(const TRect& r) const {
    TPoint a = ToDevice(r.TopLeft());
    TPoint b = ToDevice(r.BottomRight());
    // Corners are reordered because an extent of opposite sign flips an axis.
    return TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

TRect TDeviceContext::ToLogical(const TRect& r) const {
    TPoint a = ToLogical(r.TopLeft());
    TPoint b = ToLogical(r.BottomRight());
    return TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

bool TDeviceContext::Mirrored() const {
    const TState& s = state_;
    // True when exactly one of the x extents is negative; MM_TEXT is never mirrored.
    return s.MapMode != MM_TEXT && (s.ViewportExt.cx < 0) != (s.WindowExt.cx < 0);
}

void TDeviceContext::SetClip(const TGdiRegion* region) {
    if (region) {
        // A fresh copy replaces the pointer rather than changing the old region, which saved
        // states may still share through Save's copy.
        auto copy = std::make_shared<TGdiRegion>();
        copy->Assign(*region);
        state_.Clip = std::move(copy);
    } else {
        state_.Clip.reset();
    }
    effectiveValid_ = false;
}

// Returns nullptr when neither the visible region nor a clip exists. Otherwise the intersection is
// cached and rebuilt only after SetClip, a bitmap selection or Restore marks it stale.
const TGdiRegion* TDeviceContext::EffectiveClip() {
    if (!visible_ && !state_.Clip) return nullptr;
    if (!effectiveValid_) {
        if (!effective_) effective_ = std::make_unique<TGdiRegion>();
        if (visible_ && state_.Clip)
            effective_->Combine(*visible_, state_.Clip.get(), RGN_AND);
        else
            effective_->Assign(visible_ ? *visible_ : *state_.Clip);
        effectiveValid_ = true;
    }
    return effective_.get();
}

TRect TDeviceContext::ClipBox() {
    TSize size = Device()->Size();
    TRect bounds(0, 0, size.cx, size.cy);
    const TGdiRegion* clip = EffectiveClip();
    if (!clip) return bounds;
    TRect box;
    // The clip's bounds are limited to the device's own size.
    IntersectRect(&box, clip->Box(), bounds);
    return box;
}

TGdiPaint TDeviceContext::Paint() {
    TGdiPaint p;
    // Points at the cached region, whose contents the next rebuild overwrites.
    p.Clip = EffectiveClip();
    p.Rop2 = state_.Rop2;
    return p;
}

// The extra clip is combined into the caller's scratch, leaving the cached effective clip
// untouched, so scratch must outlive every use of the returned paint.
TGdiPaint TDeviceContext::Paint(const TGdiRegion* extraClip, TGdiRegion& scratch) {
    TGdiPaint p = Paint();
    if (extraClip) {
        if (p.Clip)
            scratch.Combine(*p.Clip, extraClip, RGN_AND);
        else
            scratch.Assign(*extraClip);
        p.Clip = &scratch;
    }
    return p;
}

int TDeviceContext::Save() {
    saved_.push_back(state_);
    // The pushed copy takes its own references, so it survives later selections and deletions.
    Retain(saved_.back());
    return static_cast<int>(saved_.size());
}

bool TDeviceContext::Restore(int index) {
    int count = static_cast<int>(saved_.size());
    // A negative index counts back from the top: with three saved, -1 means 3 and -2 means 2.
    // Out-of-range indexes return false and change nothing.
    if (index < 0) index = count + 1 + index;
    if (index < 1 || index > count) return false;
    while (static_cast<int>(saved_.size()) > index) {
        Release(saved_.back());
        saved_.pop_back();
    }
    // The current state's references go before it is overwritten; the saved state's references
    // then pass to it without another Retain.
    Release(state_);
    state_ = saved_.back();  // the saved state's holds move over
    saved_.pop_back();
    effectiveValid_ = false;
    return true;
}

TGdiCall TDeviceContext::MakeCall(TGdiCallKind kind) {
    TGdiCall c;
    c.Kind = kind;
    // Without recording only Kind is filled in.
    if (!Recording()) return c;  // nobody reads it
    c.Color = state_.TextColor;
    c.BkColor = state_.BkColor;
    c.BkMode = state_.BkMode;
    c.Rop2 = state_.Rop2;
    c.Font = Font();
    c.Pen = Pen();
    c.Brush = Brush();
    if (const TGdiRegion* clip = EffectiveClip()) {
        c.Clipped = true;
        c.ClipBox = clip->Box();
    }
    return c;
}

TGdiCallScope::TGdiCallScope(HDC dc, TGdiCall&& call) {
    TGdiDevice* d = dc->Device();
    // The device is looked up once, so EndCall reaches the same device even if a bitmap is
    // selected inside the scope. A device that does not record gets neither BeginCall nor EndCall.
    if (d->Records()) {
        device_ = d;
        device_->BeginCall(std::move(call));
    }
}

TGdiCallScope::~TGdiCallScope() {
    if (device_) device_->EndCall();
}

const char* GdiCallKindName(TGdiCallKind kind) {
    switch (kind) {
        case TGdiCallKind::FillRect: return "FillRect";
        case TGdiCallKind::FrameRect: return "FrameRect";
        case TGdiCallKind::InvertRect: return "InvertRect";
        case TGdiCallKind::PatBlt: return "PatBlt";
        case TGdiCallKind::Rectangle: return "Rectangle";
        case TGdiCallKind::Ellipse: return "Ellipse";
        case TGdiCallKind::LineTo: return "LineTo";
        case TGdiCallKind::Polyline: return "Polyline";
        case TGdiCallKind::PolyPolyline: return "PolyPolyline";
        case TGdiCallKind::Polygon: return "Polygon";
        case TGdiCallKind::FillRgn: return "FillRgn";
        case TGdiCallKind::SetPixel: return "SetPixel";
        case TGdiCallKind::ExtTextOut: return "ExtTextOut";
        case TGdiCallKind::DrawText: return "DrawText";
        case TGdiCallKind::DrawEdge: return "DrawEdge";
        case TGdiCallKind::DrawFrameControl: return "DrawFrameControl";
        case TGdiCallKind::DrawFocusRect: return "DrawFocusRect";
        case TGdiCallKind::BitBlt: return "BitBlt";
        case TGdiCallKind::StretchBlt: return "StretchBlt";
        case TGdiCallKind::Fill: return "Fill";
        case TGdiCallKind::Stroke: return "Stroke";
        case TGdiCallKind::FillPolygon: return "FillPolygon";
        case TGdiCallKind::EllipseShape: return "EllipseShape";
        case TGdiCallKind::Glyphs: return "Glyphs";
        case TGdiCallKind::Image: return "Image";
        case TGdiCallKind::XorDots: return "XorDots";
        case TGdiCallKind::Pixel: return "Pixel";
    }
    // A value outside the enumerators gives "?".
    return "?";
}
