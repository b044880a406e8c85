// Colours, fonts and the canvas over a device context.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "GraphicsTestSupport.h"
#include "platform/rtl/CodePage.h"

namespace {

// Each system colour resolves to one fixed RGB value, whatever the desktop theme. TColor keeps red
// in the low byte, so clBlue reads 0xFF0000 and clHighlight 0x800000. clNone and a plain RGB value
// such as 0x123456 come back unchanged.
TEST(Colors, SystemColoursComeFromTheFixedPalette) {
    struct {
        TColor Color;
        TColor Rgb;
    } cases[] = {
        {clBtnFace, 0xC0C0C0},  {clBtnShadow, 0x808080}, {clBtnHighlight, 0xFFFFFF}, {cl3DDkShadow, 0x000000},
        {clHighlight, 0x800000}, {clHighlightText, 0xFFFFFF}, {clWindow, 0xFFFFFF},   {clWindowText, 0x000000},
        {clInfoBk, 0xE1FFFF},   {clGrayText, 0x808080},   {clSilver, 0xC0C0C0},       {clBlue, 0xFF0000},
        {clNone, 0x1FFFFFFF},   {0x123456, 0x123456},
    };
    for (auto& c : cases) EXPECT_EQ(ColorToRGB(c.Color), c.Rgb) << std::hex << c.Color;
    // A system colour is an index with the high bit set, not an RGB value, so ColorToRGB has to
    // look it up in the palette rather than pass it through.
    EXPECT_EQ(cl3DDkShadow, static_cast<TColor>(0x80000015));
}

// Height is the negative character height in pixels and Size is in points. The pairs agree with
// rounding Size * 96 / 72: for example 10 pt gives 13.33, so -13, and 14 pt gives 18.67, so -19.
TEST(Fonts, SizeAndHeight) {
    TFont f;
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    struct {
        int Size, Height;
    } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}};
    // Each pair is checked in both directions, so rounding from points to pixels and back must
    // land on the same Size.
    for (auto& c : cases) {
        f.SetSize(c.Size);
        EXPECT_EQ(f.Height(), c.Height);
        f.SetHeight(c.Height);
        EXPECT_EQ(f.Size(), c.Size);
    }
}

// Counts the changes a font announces.
struct TChangeCounter {
    // The number of OnChange calls seen so far.
    int Changes = 0;
    void Changed(TObject*) { ++Changes; }
};

// Setting a value equal to the current one announces nothing. Of the five setters called, only the
// first SetName, SetStyle and the first SetColor count, which gives 3.
TEST(Fonts, ChangesAreAnnounced) {
    TFont f;
    TChangeCounter counter;
    f.OnChange = TNotifyEvent(&counter, &TChangeCounter::Changed);
    int& changes = counter.Changes;
    f.SetName("Arial");
    f.SetName("Arial");
    f.SetStyle({fsBold, fsItalic});
    f.SetColor(clRed);
    f.SetColor(clRed);
    EXPECT_EQ(changes, 3);

    // LogFont turns the styles into LOGFONT fields: fsBold becomes FW_BOLD and fsItalic becomes
    // lfItalic 1.
    LOGFONT lf = f.LogFont();
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);

    // Assign carries over the name, styles, colour and height.
    TFont copy;
    copy.Assign(&f);
    EXPECT_EQ(copy.Name(), "Arial");
    EXPECT_EQ(copy.Style(), TFontStyles({fsBold, fsItalic}));
    EXPECT_EQ(copy.Color(), clRed);
    EXPECT_EQ(copy.Height(), f.Height());
}

// cell's first Assign runs before the counter is attached, so only the two later Assigns are
// counted. Both count, even though the first of them leaves the handle as it was.
TEST(Fonts, AssigningTheSameFaceKeepsTheHandleAndStillAnnouncesIt) {
    TFont grid, cell;
    grid.SetName("Arial");
    cell.Assign(&grid);
    TChangeCounter counter;
    cell.OnChange = TNotifyEvent(&counter, &TChangeCounter::Changed);
    HFONT first = cell.Handle();
    grid.SetColor(clRed);  // the colour is not part of the handle
    cell.Assign(&grid);
    EXPECT_EQ(cell.Handle(), first);
    EXPECT_EQ(cell.Color(), clRed);
    grid.SetStyle({fsBold});
    cell.Assign(&grid);
    // A new style does change the LOGFONT, so the handle is rebuilt with the bold weight.
    EXPECT_EQ(cell.Handle()->LogFont().lfWeight, FW_BOLD);
    EXPECT_EQ(counter.Changes, 2);
}

TEST(Fonts, ClassicFacesAreDrawnWithInstalledFamilies) {
    struct {
        const char* Face;
        const char* Family;
        bool Fixed;
    } cases[] = {
        {"Arial", "Liberation Sans", false},
        {"Times New Roman", "Liberation Serif", false},
        {"Courier New", "Liberation Mono", true},
        {"MS Sans Serif", "DejaVu Sans", false},
        {"Tahoma", "DejaVu Sans", false},
    };
    // A screen DC for measuring. Each font is selected into it in turn, and the DC is deleted
    // after the loop.
    HDC dc = CreateScreenDC();
    for (auto& c : cases) {
        SCOPED_TRACE(c.Face);
        TFont f;
        f.SetName(c.Face);
        f.SetHeight(-13);
        // QFontInfo reports the family Qt actually resolved for the converted font, not the face
        // that was asked for.
        EXPECT_EQ(QFontInfo(ToQFont(&f)).family(), QString(c.Family));
        SelectObject(dc, f.Handle());
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // A height of -13 asks for the em height, so the cell height minus its internal leading
        // must be exactly 13.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13);
        EXPECT_EQ(tm.tmOverhang, 0);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        // The pitch bit is set for proportional fonts.
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.Fixed);
        // Only a fixed-pitch face gives four i's the same width as four M's.
        EXPECT_EQ(TextWidthOn(dc, "iiii") == TextWidthOn(dc, "MMMM"), c.Fixed);
        // A + B + C of a letter is its advance.
        ABC abc;
        ASSERT_TRUE(GetCharABCWidths(dc, 'M', 'M', &abc));
        // abcB is unsigned and abcA or abcC may be negative, so B is cast to keep the sum signed.
        EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, TextWidthOn(dc, "M"));
        // The stock font goes back in before f is destroyed at the end of the iteration, so the DC
        // no longer holds f's handle.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteDC(dc);
}

// An upright face has a slope run of 0. For the italic face, a rise larger than its run means the
// letters lean less than 45 degrees from the vertical.
TEST(Fonts, ItalicSlopeAndPositiveHeights) {
    HDC dc = CreateScreenDC();
    HFONT upright = MakeFont("Arial", -20);
    HFONT italic = MakeFont("Arial", -20, 0, true);
    OUTLINETEXTMETRIC otm;
    SelectObject(dc, upright);
    // The call returns the number of bytes it filled in, so a full structure means the size that
    // was passed.
    ASSERT_EQ(GetOutlineTextMetrics(dc, sizeof otm, &otm), sizeof otm);
    EXPECT_EQ(otm.otmsCharSlopeRun, 0);
    SelectObject(dc, italic);
    ASSERT_EQ(GetOutlineTextMetrics(dc, sizeof otm, &otm), sizeof otm);
    EXPECT_GT(otm.otmsCharSlopeRun, 0);
    EXPECT_GT(otm.otmsCharSlopeRise, otm.otmsCharSlopeRun);
    EXPECT_TRUE(otm.otmTextMetrics.tmItalic);

    // A positive height asks for the whole cell.
    HFONT cell = MakeFont("Arial", 20);
    // With a positive height the whole cell, internal leading included, is about 20 pixels. One
    // pixel is allowed for rounding.
    SelectObject(dc, cell);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The fonts are deleted only after the stock font has replaced them in the DC.
    for (HFONT f : {upright, italic, cell}) DeleteObject(f);
    DeleteDC(dc);
}

// The canvas draws on a DC that records every GDI call into rec. SetUp hands the canvas the DC.
// TearDown takes it back before deleting the DC, so the canvas never keeps a deleted handle.
class CanvasTest : public testing::Test {
protected:
    void SetUp() override {
        dc = CreateRecordingDC(&rec);
        canvas.SetHandle(dc);
    }
    void TearDown() override {
        canvas.SetHandle(nullptr);
        DeleteDC(dc);
    }
    TRecordingDevice* rec = nullptr;
    HDC dc = nullptr;
    TCanvas canvas;
};

// The font and brush are applied at the moment TextOut runs. clBlue is recorded as COLORREF
// 0xFF0000, clInfoBk as background 0xE1FFFF, and with no flags, since a plain TextOut neither
// clips nor fills a box.
TEST_F(CanvasTest, TextOutUsesTheFontAndBrush) {
    canvas.Font()->SetName("Arial");
    canvas.Font()->SetHeight(-15);
    canvas.Font()->SetColor(clBlue);
    canvas.Brush()->SetColor(clInfoBk);
    canvas.TextOut(7, 9, "Hello");
    auto calls = rec->Calls(TGdiCallKind::ExtTextOut, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Points.at(0), TPoint(7, 9));
    EXPECT_EQ(calls[0].Text, "Hello");
    EXPECT_STREQ(calls[0].Font.lfFaceName, "Arial");
    EXPECT_EQ(calls[0].Font.lfHeight, -15);
    EXPECT_EQ(calls[0].Color, 0xFF0000u);
    EXPECT_EQ(calls[0].BkMode, OPAQUE);
    EXPECT_EQ(calls[0].BkColor, 0xE1FFFFu);
    EXPECT_EQ(calls[0].Flags, 0u);
    // The pen moves to the end of the text.
    EXPECT_EQ(canvas.PenPos(), TPoint(7 + canvas.TextWidth("Hello"), 9));

    // A clear brush writes the text alone; TextRect clips, and fills only with a solid brush.
    rec->Clear();
    // With a clear brush the background mode becomes TRANSPARENT, so TextRect only clips to its
    // rectangle.
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(TRect(0, 0, 30, 20), 2, 3, "Cell");
    calls = rec->Calls(TGdiCallKind::ExtTextOut, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].BkMode, TRANSPARENT);
    EXPECT_EQ(calls[0].Flags, static_cast<UINT>(ETO_CLIPPED));
    EXPECT_EQ(calls[0].SourceRect, TRect(0, 0, 30, 20));
    rec->Clear();
    canvas.Brush()->SetColor(clWhite);
    canvas.TextRect(TRect(0, 0, 30, 20), 2, 3, "Cell");
    // With a solid brush, TextRect also fills the rectangle with the brush colour, which adds
    // ETO_OPAQUE.
    EXPECT_EQ(rec->Calls(TGdiCallKind::ExtTextOut, 0).at(0).Flags, static_cast<UINT>(ETO_CLIPPED | ETO_OPAQUE));
}

// A mode set straight on the handle survives later canvas calls. The second FillRect is still
// yellow (0x00FFFF), and DrawText keeps TRANSPARENT.
TEST_F(CanvasTest, ModesSetOnTheHandleStayUntilTheBrushChanges) {
    canvas.Brush()->SetColor(clYellow);
    canvas.FillRect(TRect(0, 0, 10, 10));
    SetBkMode(canvas.Handle(), TRANSPARENT);
    canvas.FillRect(TRect(0, 0, 10, 10));
    TRect r(0, 0, 50, 20);
    DrawText(canvas.Handle(), "x", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(rec->Calls(TGdiCallKind::DrawText).at(0).BkMode, TRANSPARENT);
    EXPECT_EQ(rec->Calls(TGdiCallKind::FillRect).at(1).Color, 0x00FFFFu);

    // A new brush colour makes the canvas write its state again. OPAQUE comes back, with red
    // (0x0000FF) as the background for the next raw DrawText.
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(TRect(0, 0, 10, 10));
    rec->Clear();
    DrawText(canvas.Handle(), "x", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(rec->Calls(TGdiCallKind::DrawText).at(0).BkMode, OPAQUE);
    EXPECT_EQ(rec->Calls(TGdiCallKind::DrawText).at(0).BkColor, 0x0000FFu);
}

TEST_F(CanvasTest, PenModesAndShapes) {
    canvas.Pen()->SetColor(clRed);
    canvas.Pen()->SetStyle(psDot);
    canvas.MoveTo(2, 3);
    canvas.LineTo(40, 3);
    auto line = rec->Calls(TGdiCallKind::LineTo).at(0);
    EXPECT_EQ(line.Points, (std::vector<TPoint>{{2, 3}, {40, 3}}));
    EXPECT_EQ(line.Pen.Kind(), static_cast<int>(PS_DOT));
    EXPECT_EQ(line.Pen.Color, 0x0000FFu);

    rec->Clear();
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetMode(pmXor);
    canvas.Pen()->SetWidth(3);
    canvas.Polyline({{0, 0}, {5, 5}, {10, 0}});
    auto poly = rec->Calls(TGdiCallKind::Polyline).at(0);
    EXPECT_EQ(poly.Rop2, R2_XORPEN);
    EXPECT_EQ(poly.Pen.Width, 3);

    rec->Clear();
    // Four points split by the counts {2, 2} make two separate segments, each recorded as its own
    // stroke.
    canvas.PolyPolyline({{0, 1}, {9, 1}, {0, 5}, {9, 5}}, {2, 2});
    auto lines = rec->Calls(TGdiCallKind::PolyPolyline).at(0);
    EXPECT_EQ(lines.Counts, (std::vector<int>{2, 2}));
    EXPECT_EQ(rec->Calls(TGdiCallKind::Stroke).size(), 2u);
}

// The handle is swapped for one turned by 900 tenths of a degree, and Height still reads -12 from
// it. Setting the height again rebuilds the handle from the font's own properties, so the turn is
// lost.
TEST_F(CanvasTest, TurnedFontGoesBackWhenTheHeightIsSetAgain) {
    canvas.Font()->SetName("Arial");
    canvas.Font()->SetHeight(-12);
    LOGFONT lf = canvas.Font()->LogFont();
    lf.lfEscapement = lf.lfOrientation = 900;
    canvas.Font()->SetHandle(CreateFontIndirect(&lf));
    EXPECT_EQ(canvas.Font()->Height(), -12);
    canvas.TextOut(10, 100, "Up");
    EXPECT_EQ(rec->Calls(TGdiCallKind::ExtTextOut).at(0).Font.lfEscapement, 900);
    // The text's box runs upwards from the starting point.
    TRect box = rec->Calls(TGdiCallKind::ExtTextOut).at(0).Rect;
    // Turned 90 degrees, the text runs upwards: the box ends at y = 100 and starts the text's
    // width above it.
    EXPECT_EQ(box.Bottom, 100);
    EXPECT_EQ(box.Top, 100 - canvas.TextWidth("Up"));

    canvas.Font()->SetHeight(canvas.Font()->Height());
    rec->Clear();
    canvas.TextOut(10, 100, "Up");
    EXPECT_EQ(rec->Calls(TGdiCallKind::ExtTextOut).at(0).Font.lfEscapement, 0);
}

TEST(Canvas, VerticalTextInksUpwardsFromItsStart) {
    TSurface s(60, 120);
    HFONT up = MakeFont("Arial", -14, 900);
    SelectObject(s.Dc(), up);
    SetBkMode(s.Dc(), TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(s.Dc(), &tm);
    int width = TextWidthOn(s.Dc(), "Vertical");
    TextOut(s.Dc(), 20, 100, "Vertical", 8);
    // The checks below allow one pixel of slack. The ink must lie to the right of x = 20 within
    // one cell height, and between 100 minus the text's width and y = 101.
    TRect ink = s.Ink(RGB(255, 255, 255));
    EXPECT_GE(ink.Left, 20);
    EXPECT_LE(ink.Right, 20 + tm.tmHeight);
    EXPECT_LE(ink.Bottom, 101);
    EXPECT_GE(ink.Top, 100 - width - 1);
    // Taller than wide: the line really turned.
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    SelectObject(s.Dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(up);
}

TEST(Canvas, HandleCarriesTheCanvasFontAndBrushIntoGdiCalls) {
    TBitmap b;
    b.SetSize(40, 20);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clYellow);
    c->FillRect(TRect(0, 0, 40, 20));
    c->Font()->SetColor(clRed);
    c->Font()->SetHeight(-16);
    TRect r(0, 0, 40, 20);
    // A raw DrawText on the canvas handle picks up the canvas font colour and brush.
    DrawText(c->Handle(), "WW", -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (c->Pixels(x, y) == clRed) ++red;
    // With a -16 height, "WW" covers well over 10 pixels. The bottom-right corner is left bare and
    // shows the yellow fill.
    EXPECT_GT(red, 10);                    // drawn in the canvas's font colour
    EXPECT_EQ(c->Pixels(39, 19), clYellow);  // on the canvas's brush, not white
}

TEST(Canvas, OnABitmap) {
    TBitmap b;
    b.SetSize(30, 20);
    TCanvas* c = b.Canvas();
    // The clip rectangle of a fresh bitmap canvas is the whole bitmap.
    EXPECT_EQ(c->ClipRect(), TRect(0, 0, 30, 20));
    c->Brush()->SetColor(clHighlight);
    c->FillRect(TRect(0, 0, 30, 20));
    EXPECT_EQ(c->Pixels(5, 5), 0x800000);
    c->SetPixels(1, 2, clRed);
    EXPECT_EQ(c->Pixels(1, 2), clRed);
    // IntersectClipRect on the handle shows up in ClipRect. Passing a null region afterwards
    // removes the clip before the text is drawn.
    IntersectClipRect(c->Handle(), 2, 3, 10, 12);
    EXPECT_EQ(c->ClipRect(), TRect(2, 3, 10, 12));
    SelectClipRgn(c->Handle(), nullptr);

    // Text in the code page's letters has glyphs.
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 30, 20));
    c->Font()->SetName("Arial");
    c->Font()->SetColor(clBlack);
    // The UTF-8 literal is converted to the code page. A width larger than "ii" shows that the
    // three letters have real glyphs and are not zero-width.
    AnsiString word = FromUtf8Literal("Жук");
    EXPECT_GT(c->TextWidth(word), c->TextWidth("ii"));
    c->TextOut(0, 0, word);
    TSurface probe(1, 1);
    // The 1x1 probe takes on the whole bitmap, so its ink measures the drawn word against white.
    probe.Bitmap.Assign(&b);
    EXPECT_FALSE(IsRectEmpty(probe.Ink(RGB(255, 255, 255))));
}

}  // namespace
