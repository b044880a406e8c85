// Cell text and image drawing on the recording device.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "grid/DBGridGxDrawing.h"
#include "platform/gui/RecordingDevice.h"

namespace {

// Fixture for the drawing tests. Each test draws on a recording device context whose calls can be
// read back. The font is Arial with a height of -13, which in the Windows font convention sets the
// character height. The brush is the window colour.
class CellDrawingTest : public testing::Test {
protected:
    // The device is created and handed to the canvas before the font and brush are set, so those
    // settings apply to that device; CreateRecordingDC also fills rec, which every query below
    // relies on.
    void SetUp() override {
        dc = CreateRecordingDC(&rec);
        canvas.SetHandle(dc);
        canvas.Font()->SetName("Arial");
        canvas.Font()->SetHeight(-13);
        canvas.Brush()->SetColor(clWindow);
    }
    // The canvas lets go of the handle before the context is deleted, so it never holds a deleted
    // context.
    void TearDown() override {
        canvas.SetHandle(nullptr);
        DeleteDC(dc);
    }
    // The text calls made by the routine itself.
    std::vector<TGdiCall> Texts() { return rec->Calls(TGdiCallKind::ExtTextOut, 0); }
    // Same filter as Texts() (the second argument 0), for DrawText calls. Wrapped text is recorded
    // here and not as ExtTextOut.
    std::vector<TGdiCall> DrawTexts() { return rec->Calls(TGdiCallKind::DrawText, 0); }
    TRecordingDevice* rec = nullptr;
    HDC dc = nullptr;
    TCanvas canvas;
};

// Expected points come from the measured w and h, not fixed pixels. For example, left gives 10 +
// DX 2 = 12 and 20 + DY 1 = 21. Right always gives 110 - w - 3, whether DX is 2 or 7. Centre gives
// 10 + 100 / 2 - w / 2. An empty rectangle puts x at 0. A cell only h high keeps the top position
// 21 even under tlBottom.
TEST_F(CellDrawingTest, SingleLinePlacement) {
    const AnsiString text = "Debris";
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    const TRect cell(10, 20, 110, 60);
    struct {
        const char* Name;
        TRect Cell;
        int DX, DY;
        TAlignment Alignment;
        TTextLayout Layout;
        TPoint At;
    } cases[] = {
        {"left", cell, 2, 1, taLeftJustify, tlTop, {12, 21}},
        {"right ignores DX", cell, 2, 1, taRightJustify, tlTop, {110 - w - 3, 21}},
        {"right with a wider DX", cell, 7, 1, taRightJustify, tlTop, {110 - w - 3, 21}},
        {"centre", cell, 2, 0, taCenter, tlTop, {10 + 50 - (w >> 1), 20}},
        {"centre in an empty rectangle", TRect(40, 20, 40, 60), 2, 0, taCenter, tlTop, {0, 20}},
        {"middle", cell, 2, 3, taLeftJustify, tlCenter, {12, (60 + 20 - h) / 2}},
        {"bottom", cell, 2, 3, taLeftJustify, tlBottom, {12, 60 - h}},
        {"too low for the layout", TRect(10, 20, 110, 20 + h), 2, 1, taLeftJustify, tlBottom, {12, 21}},
    };
    // The recorder is cleared for each case, so exactly one ExtTextOut belongs to it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rec->Clear();
        // The arguments after the layout are: wrap off, ellipsis off, both margins 0, and
        // right-to-left off. Only the fill flag, the offsets and the alignment vary here.
        WriteCellText(&canvas, c.Cell, true, c.DX, c.DY, text, c.Alignment, c.Layout, false, false, 0, 0, false);
        auto texts = Texts();
        ASSERT_EQ(texts.size(), 1u) << rec->Dump();
        EXPECT_EQ(texts[0].Points.at(0), c.At);
        // Nothing fits in an empty rectangle: what is drawn there is the mark of a cut text.
        EXPECT_EQ(texts[0].Text, IsRectEmpty(c.Cell) ? AnsiString("...") : text);
        // Clipped to the cell, which is filled with the brush.
        EXPECT_EQ(texts[0].SourceRect, c.Cell);
        // ETO_OPAQUE goes with the fill flag being true; WithoutFill shows only ETO_CLIPPED when
        // it is false.
        EXPECT_EQ(texts[0].Flags, static_cast<UINT>(ETO_CLIPPED | ETO_OPAQUE));
    }
}

// A text wider than its cell is never cut at the cell's edge, where its
// visible part would read as a whole text (the last digits of a number read
// as a smaller number): it keeps its leading characters and ends in "...",
// drawn wholly inside the cell, in every alignment and when it wraps.
TEST_F(CellDrawingTest, ATextTooWideForItsCellKeepsItsLeadAndEndsInDots) {
    // Digits are used so that a tail cut at the cell's edge would still read as a plausible
    // number.
    const AnsiString text = "9876543210123";
    const TRect cell(10, 20, 70, 40);
    // Precondition: the text is wider than the cell; otherwise the dots checks below would not
    // apply.
    ASSERT_GT(canvas.TextWidth(text), cell.Width());
    for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
        for (bool multiLine : {false, true}) {
            SCOPED_TRACE(std::to_string(alignment) + (multiLine ? " wrapped" : " single line"));
            rec->Clear();
            WriteCellText(&canvas, cell, true, 2, 1, text, alignment, tlTop, multiLine, false, 0, 0, false);
            // Unlike Texts(), no 0 is passed, so the query is not limited to the routine's own
            // calls. The wrapped case, drawn through DrawText, then yields the text that actually
            // reached the device.
            auto texts = rec->Calls(TGdiCallKind::ExtTextOut);
            ASSERT_EQ(texts.size(), 1u) << rec->Dump();
            const AnsiString drawn = texts[0].Text;
            ASSERT_GT(drawn.size(), 3u);
            EXPECT_EQ(drawn.substr(drawn.size() - 3), "...");
            // The part before the dots is a prefix of the text. For example, "98765..." must start
            // with the first five characters of the text.
            EXPECT_EQ(drawn.substr(0, drawn.size() - 3), text.substr(0, drawn.size() - 3));
            // The output rectangle must lie within the cell's horizontal bounds, dots included.
            EXPECT_GE(texts[0].Rect.Left, cell.Left);
            EXPECT_LE(texts[0].Rect.Right, cell.Right);
        }
}

// With fill off, the text is drawn transparently. The brush style must be solid again afterwards,
// so later fills are not left hollow.
TEST_F(CellDrawingTest, WithoutFillTheTextIsTransparentAndTheBrushComesBack) {
    WriteCellText(&canvas, TRect(0, 0, 100, 20), false, 2, 2, "x", taLeftJustify, tlTop, false, false, 0, 0, false);
    EXPECT_EQ(Texts().at(0).Flags, static_cast<UINT>(ETO_CLIPPED));
    EXPECT_EQ(Texts().at(0).BkMode, TRANSPARENT);
    EXPECT_EQ(canvas.Brush()->Style(), bsSolid);
}

// Ellipsis on and single line: the cut must fit in 58 pixels (60 minus DX 2), and one more
// character must not fit. So the kept lead is the longest that fits.
TEST_F(CellDrawingTest, EndEllipsisCutsASingleLine) {
    const AnsiString text = "Overlong caption";
    const TRect cell(0, 0, 60, 20);
    WriteCellText(&canvas, cell, true, 2, 2, text, taLeftJustify, tlTop, false, true, 0, 0, false);
    AnsiString drawn = Texts().at(0).Text;
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn.substr(drawn.size() - 3), "...");
    EXPECT_LE(canvas.TextWidth(drawn), 60 - 2);
    // One character more would not fit.
    AnsiString longer = text.substr(0, drawn.size() - 2) + "...";
    EXPECT_GT(canvas.TextWidth(longer), 60 - 2);
}

// Edge cases: an empty text with width 0 stays empty. When not even one character fits, the result
// is "..." even if the dots are wider than the limit. A limit exactly as wide as "abc..." keeps
// three characters.
TEST_F(CellDrawingTest, EllipsisText) {
    const int dots = canvas.TextWidth("...");
    struct {
        AnsiString Text;
        int MaxWidth;
        AnsiString Result;
    } cases[] = {
        {"fits", 1000, "fits"},
        {"", 0, ""},
        {"W", 1, "..."},                 // one character that does not fit
        {"Wide text", dots - 1, "..."},  // even "..." is too wide: it is what remains
        {"abcdef", canvas.TextWidth("abc..."), "abc..."},
    };
    for (auto& c : cases) EXPECT_EQ(EllipsisText(c.Text, &canvas, c.MaxWidth), c.Result) << c.Text;
}

TEST_F(CellDrawingTest, MultiLineTextGoesThroughDrawTextWithInsetsAndMargins) {
    const AnsiString text = "several words that wrap";
    const TRect cell(10, 10, 80, 90);
    struct {
        const char* Name;
        TAlignment Alignment;
        TTextLayout Layout;
        bool MultiLine, Ellipsis;
        int DX, DY;
        UINT Flags;
    } cases[] = {
        // A line too wide for the cell always ends in "...".
        {"wrapped left top", taLeftJustify, tlTop, true, false, 2, 1, 0x840 | DT_WORDBREAK | DT_END_ELLIPSIS},
        {"wrapped right middle", taRightJustify, tlCenter, true, false, 2, 1,
         0x842 | DT_WORDBREAK | DT_END_ELLIPSIS},
        {"centred bottom with ellipsis", taCenter, tlBottom, true, true, 0, 2, 0x841 | DT_WORDBREAK | DT_END_ELLIPSIS},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rec->Clear();
        WriteCellText(&canvas, cell, true, c.DX, c.DY, text, c.Alignment, c.Layout, c.MultiLine, c.Ellipsis, 3, 4,
                      false);
        // The cell is filled first.
        auto fills = rec->Calls(TGdiCallKind::FillRect, 0);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].Rect, cell);

        auto drawn = DrawTexts();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].Flags, c.Flags);
        EXPECT_EQ(drawn[0].LeftMargin, 3);
        EXPECT_EQ(drawn[0].RightMargin, 4);
        // The expected rectangle is the cell inset by DX on both sides and by DY on top and
        // bottom. It is then moved for the layout.
        TRect r(cell.Left + c.DX, cell.Top + c.DY, cell.Right - c.DX, cell.Bottom - c.DY);
        // The text's height as laid out in the inset rectangle.
        TRect measure = r;
        DRAWTEXTPARAMS params;
        params.iLeftMargin = 3;
        params.iRightMargin = 4;
        // DT_CALCRECT only measures, with the same flags and margins, so th is the height the
        // drawn text will take.
        int th = DrawTextEx(dc, text.c_str(), -1, &measure, c.Flags | DT_CALCRECT, &params);
        EXPECT_GT(th, canvas.TextHeight(text));  // it did wrap
        // tlCenter moves the top down by half the spare height. If the inset height were 78 and th
        // were 30, the top would move by 39 - 15 = 24.
        if (c.Layout == tlCenter) r.Top += r.Height() / 2 - th / 2;
        if (c.Layout == tlBottom) r.Top = r.Bottom - th;
        // A positive DX also lowers the bottom by one pixel. The centred case has DX 0 and keeps
        // its bottom.
        if (c.DX > 0) r.Bottom += 1;
        EXPECT_EQ(drawn[0].Rect, r);
    }
}

// The last argument turns on right-to-left reading. Wrap is on, so the flag is checked on the
// DrawText call.
TEST_F(CellDrawingTest, RightToLeftReadingAddsItsFlag) {
    WriteCellText(&canvas, TRect(0, 0, 100, 40), false, 2, 2, "x", taLeftJustify, tlTop, true, false, 0, 0, true);
    EXPECT_TRUE(DrawTexts().at(0).Flags & DT_RTLREADING);
    EXPECT_EQ(canvas.Brush()->Style(), bsSolid);
}

// The escapement is in tenths of a degree, so 900 is a quarter turn. The output precision keeps to
// TrueType fonts. With tlBottom, the start point is left + DX and bottom - DY, and the text runs
// upwards from it.
TEST_F(CellDrawingTest, VerticalTextRunsUpwardsFromItsLayoutPoint) {
    const AnsiString text = "Title";
    const TRect cell(10, 10, 40, 110);
    const int width = canvas.TextWidth(text);
    int extent = WriteVerticalText(&canvas, cell, true, 2, 3, text, taLeftJustify, tlBottom, false);
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Points.at(0), TPoint(12, 110 - 3));
    EXPECT_EQ(texts[0].Font.lfEscapement, 900);
    EXPECT_EQ(texts[0].Font.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(extent, width);
    // The canvas gets its upright font back.
    EXPECT_EQ(canvas.Font()->Handle()->LogFont().lfEscapement, 0);

    rec->Clear();
    WriteVerticalText(&canvas, cell, true, 2, 3, text, taLeftJustify, tlTop, false);
    // tlTop starts the run at top + width, without DY, so the text ends at the cell's top edge.
    EXPECT_EQ(Texts().at(0).Points.at(0), TPoint(12, 10 + width));
    rec->Clear();
    // With its last argument true, the routine only measures: it returns the width and records no
    // calls.
    EXPECT_EQ(WriteVerticalText(&canvas, cell, true, 2, 3, text, taLeftJustify, tlCenter, true), width);
    EXPECT_TRUE(rec->Calls().empty());
}

// An italic font's overhang is added to the extent, and the canvas keeps its italic style
// afterwards.
TEST_F(CellDrawingTest, ItalicVerticalTextCountsItsOverhang) {
    canvas.Font()->SetStyle({fsItalic});
    const AnsiString text = "Title";
    int width = canvas.TextWidth(text);
    int extent = WriteVerticalText(&canvas, TRect(0, 0, 30, 100), true, 0, 0, text, taLeftJustify, tlTop, true);
    EXPECT_GT(extent, width);
    EXPECT_EQ(canvas.Font()->Style(), TFontStyles({fsItalic}));
}

// A width of w + 2 fits but w + 1 does not, so two pixels of slack are needed. tw and th are
// outputs; th from the single-line calls is kept as the line height.
TEST_F(CellDrawingTest, TextExceedsRect) {
    const AnsiString text = "Some text";
    const int w = canvas.TextWidth(text);
    int tw = 0, th = 0;
    EXPECT_FALSE(TextExceedsRect(0, &canvas, 0, TRect(0, 0, w + 2, 30), false, tw, th, text, 0));
    EXPECT_EQ(tw, w);
    EXPECT_TRUE(TextExceedsRect(0, &canvas, 0, TRect(0, 0, w + 1, 30), false, tw, th, text, 0));
    // Wrapped into a narrow cell it grows downwards instead.
    const int lineHeight = th;
    EXPECT_TRUE(TextExceedsRect(0, &canvas, 0, TRect(0, 0, w / 2 + 2, lineHeight + 1), true, tw, th, text, 0));
    EXPECT_GT(th, lineHeight);
}

// Each channel gains its own value divided by the factor, with the remainder dropped, and is
// capped at 255. For example, 0x80 + 128 / 8 = 0x90, and 0x20 + 32 / 3 = 0x20 + 10.
TEST(CellColours, LightenColor) {
    struct {
        TColor Color;
        double Factor;
        TColor Result;
    } cases[] = {
        {0x808080, 8, 0x909090},
        {0x000000, 8, 0x000000},
        {0xFFFFFF, 2, 0xFFFFFF},            // capped at 255
        {0x102030, 3, 0x152A40},            // each channel on its own: 0x30 + 16, 0x20 + 10, 0x10 + 5
        {clBtnFace, 4, 0xF0F0F0},           // system colours through the palette
    };
    for (auto& c : cases) EXPECT_EQ(LightenColor(c.Color, c.Factor), c.Result) << std::hex << c.Color;
}

// The list is checked to hold 7 images before any is drawn. w and h are an image's size.
TEST_F(CellDrawingTest, ClippedImagesLeaveTheClipAsItWas) {
    TCustomImageList* images = GridIndicatorImages();
    ASSERT_EQ(images->Count(), 7);
    const int w = images->Width(), h = images->Height();

    // Fits: drawn directly, no clip.
    DrawClipped(images, nullptr, &canvas, TRect(0, 0, 40, 40), 0, 0, taCenter);
    auto blits = rec->Calls(TGdiCallKind::Image);
    ASSERT_FALSE(blits.empty());
    // When the image fits, it is centred: (40 - w) / 2 horizontally and (40 - h) / 2 vertically.
    EXPECT_EQ(blits.back().Rect, Bounds((40 - w) / 2, (40 - h) / 2, w, h));
    EXPECT_FALSE(blits.back().Clipped);

    // Larger than the cell: clipped to it, and the context's clip is given back.
    HRGN before = CreateRectRgn(0, 0, 0, 0);
    // A clip is set first, so there is a region that DrawClipped must give back unchanged.
    IntersectClipRect(dc, 0, 0, 500, 500);
    GetClipRgn(dc, before);
    rec->Clear();
    // The cell is 2 pixels narrower and 4 shorter than an image, forcing the clipped path.
    const TRect cell(100, 100, 100 + w - 2, 100 + h - 4);
    DrawClipped(images, nullptr, &canvas, cell, 0, 0, taLeftJustify);
    blits = rec->Calls(TGdiCallKind::Image);
    ASSERT_FALSE(blits.empty());
    EXPECT_TRUE(blits.back().Clipped);
    EXPECT_EQ(blits.back().ClipBox, cell);
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 when the context has a clip region and 0 when it has none.
    ASSERT_EQ(GetClipRgn(dc, after), 1);
    EXPECT_TRUE(EqualRgn(before, after));

    // Without a clip before, none after.
    SelectClipRgn(dc, nullptr);
    DrawClipped(images, nullptr, &canvas, cell, 0, 0, taRightJustify);
    EXPECT_EQ(GetClipRgn(dc, after), 0);
    DeleteObject(before);
    DeleteObject(after);
}

TEST(GridImages, IndicatorAndSortMarkerLists) {
    TCustomImageList* indicators = GridIndicatorImages();
    TCustomImageList* markers = GridSortMarkerImages();
    EXPECT_EQ(indicators->Count(), 7);
    EXPECT_EQ(markers->Count(), 2);
    TBitmap down;
    down.LoadFromResourceName(nullptr, "DBSMDOWNGX");
    EXPECT_EQ(markers->Height(), down.Height());
    EXPECT_EQ(GridSortMarkerFont()->Name(), "Arial");
    // The font height is one minus the marker bitmap's height, so it is negative whenever the
    // bitmap is taller than one pixel.
    EXPECT_EQ(GridSortMarkerFont()->Height(), 1 - down.Height());

    // Image 6 is the outlined arrow with its white parts in the search colour.
    auto colours = [&](TColor search) {
        InitGridImages(search);
        EXPECT_EQ(indicators->Count(), 7);
        TBitmap image;
        indicators->GetBitmap(6, &image);
        std::set<TColor> seen;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) seen.insert(image.Canvas()->Pixels(x, y));
        return seen;
    };
    EXPECT_TRUE(colours(clRed).count(clRed));
    std::set<TColor> blue = colours(clBlue);
    EXPECT_TRUE(blue.count(clBlue));
    // The images are rebuilt each time, so red from the earlier call must be gone.
    EXPECT_FALSE(blue.count(clRed));
    // Teal is the list's mask colour, so a teal search colour is nudged off it.
    EXPECT_TRUE(colours(0x808000).count(0x7F7F00));
    // Restores the default images for later tests.
    InitGridImages();
}

TEST(SmallRoutines, GeometryAndIntegers) {
    TRect r(5, 6, 25, 16);
    // Width and height swap while the top-left stays put: 20×10 becomes 10×20.
    TransposeRectSize(r);
    EXPECT_EQ(r, TRect(5, 6, 15, 26));
    EXPECT_TRUE(PointInRectGx(TPoint(15, 26), r));  // edges count
    EXPECT_FALSE(PointInRectGx(TPoint(16, 26), r));
    int a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a * 10 + b, 21);
    EXPECT_EQ(IntMax(-1, -5), -1);
    EXPECT_EQ(IntMin(-1, -5), -5);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
    TGridRect g;
    MakeGridRect(g, 1, 2, 3, 4);
    EXPECT_EQ(g, TGridRect(1, 2, 3, 4));
    EXPECT_THROW(RaiseGridError("bad"), EInvalidGridOperation);
}

TEST(SmallRoutines, KillMessageTakesOnePendingMessage) {
    HWND wnd = AllocateHWnd(TWndMethod());
    // Counts relative to the queue's starting size, so other pending messages do not matter.
    int before = QueuedMessageCount();
    PostMessage(wnd, WM_USER + 7, 0, 0);
    PostMessage(wnd, WM_USER + 7, 1, 0);
    // Each call removes only one of the two posted messages.
    KillMessage(wnd, WM_USER + 7);
    EXPECT_EQ(QueuedMessageCount(), before + 1);
    KillMessage(wnd, WM_USER + 7);
    EXPECT_EQ(QueuedMessageCount(), before);
    DeallocateHWnd(wnd);
}

TEST(SmallRoutines, SharedDrawBitmapIsCounted) {
    // Counted relative to the starting count, since other code may hold the bitmap. Acquires and
    // releases must pair.
    int users = GridDrawBitmapUsers();
    AcquireGridDrawBitmap();
    AcquireGridDrawBitmap();
    EXPECT_EQ(GridDrawBitmapUsers(), users + 2);
    ReleaseGridDrawBitmap();
    ReleaseGridDrawBitmap();
    EXPECT_EQ(GridDrawBitmapUsers(), users);
}

}  // namespace
