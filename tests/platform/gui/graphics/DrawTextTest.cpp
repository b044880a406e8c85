// DrawText layout: where each line lands, worked out from the measured font
// metrics, on the recording device and on pixels.
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/rtl/CodePage.h"

namespace {

// Horizontal placement expected for one line within the span between the margins; Expect turns it
// into an x position, and the table states it per line, separately from the DT_ flags.
enum TAlign { Left, Center, Right };
// Where the expected block of lines starts vertically; it sets the first line's y in Expect and
// the offset the test adds to the expected return value.
enum TVert { Top, VCenter, Bottom };

// One line as it should reach ExtTextOut after breaking and prefix handling, with the alignment it
// should get.
struct TLine {
    AnsiString Text;
    TAlign Align;
};

struct TCase {
    const char* Name;
    AnsiString Text;
    TRect Rect;
    UINT Format;
    std::vector<TLine> Lines;
    // Only the expectation reads this; the flags actually passed are in Format, which is how the
    // "vertical centring needs a single line" case expects Top while passing DT_VCENTER.
    TVert Vert = Top;
    // Passed as DRAWTEXTPARAMS margins; negative values widen the layout span beyond the
    // rectangle.
    int LeftMargin = 0;
    int RightMargin = 0;
    // When set, the rectangle is made just as wide as this text (plus margins).
    const char* FitText = nullptr;
};

// Built once as a function-local static and shared by the recording and pixel tests, so both check
// the same table. In "word break", FitText "ab ab" makes the rectangle exactly that wide, so "ab
// ab ab ab" must split into two "ab ab" lines.
const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        {"left", "Tesk grid", {10, 20, 200, 40}, DT_SINGLELINE | DT_LEFT, {{"Tesk grid", Left}}},
        {"centred both ways", "Tesk grid", {10, 20, 200, 40}, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
         {{"Tesk grid", Center}}, VCenter},
        {"right and bottom", "Tesk grid", {10, 20, 200, 60}, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM,
         {{"Tesk grid", Right}}, Bottom},
        {"line breaks", "first\r\nsecond\nthird", {0, 0, 300, 100}, DT_LEFT,
         {{"first", Left}, {"second", Left}, {"third", Left}}},
        {"each line centred", "a\r\nwide line", {0, 0, 300, 100}, DT_CENTER, {{"a", Center}, {"wide line", Center}}},
        {"vertical centring needs a single line", "a\r\nb", {0, 0, 300, 100}, DT_VCENTER,
         {{"a", Left}, {"b", Left}}},
        {"single line keeps breaks as text", "a\r\nb", {0, 0, 300, 40}, DT_SINGLELINE, {{"a\r\nb", Left}}},
        {"word break", "ab ab ab ab", {0, 0, 0, 100}, DT_WORDBREAK, {{"ab ab", Left}, {"ab ab", Left}}, Top, 0, 0,
         "ab ab"},
        {"word wider than the line stays whole", "ab abababab ab", {0, 0, 0, 100}, DT_WORDBREAK,
         {{"ab", Left}, {"abababab", Left}, {"ab", Left}}, Top, 0, 0, "ab ab"},
        {"wrapped lines right-aligned", "ab ab ab", {5, 0, 0, 100}, DT_WORDBREAK | DT_RIGHT,
         {{"ab ab", Right}, {"ab", Right}}, Top, 0, 0, "ab ab"},
        {"negative margins centre over a wider span", "Parent", {100, 0, 150, 20}, DT_SINGLELINE | DT_CENTER,
         {{"Parent", Center}}, Top, -100, -50},
        {"right margin", "x", {0, 0, 100, 20}, DT_SINGLELINE | DT_RIGHT, {{"x", Right}}, Top, 0, 7},
        {"left margin with word break", "ab ab ab", {0, 0, 0, 100}, DT_WORDBREAK,
         {{"ab ab", Left}, {"ab", Left}}, Top, 6, 0, "ab ab"},
        {"end ellipsis", "Overlong", {3, 0, 0, 20}, DT_SINGLELINE | DT_END_ELLIPSIS | DT_RIGHT,
         {{"Over...", Right}}, Top, 0, 0, "Over..."},
        {"centred ellipsis between margins", "Overlong", {0, 0, 0, 20}, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CENTER,
         {{"Over...", Center}}, Top, 4, 2, "Over..."},
    };
    return cases;
}

// One expected ExtTextOut: the text, the left and top of its cell, and its measured width, which
// the pixel test uses to bound the ink.
struct TExpected {
    AnsiString Text;
    int X, Y, Width;
};

// Where each line must go, from the context's own measurements.
std::vector<TExpected> Expect(HDC dc, const TCase& c, TRect* rect) {
    *rect = c.Rect;
    // Right = Left + LeftMargin + width + RightMargin, so the span between margins is exactly the
    // fit text. For "left margin with word break", Left 0 and margin 6 give Right = 6 + width("ab
    // ab").
    if (c.FitText) rect->Right = rect->Left + c.LeftMargin + TextWidthOn(dc, c.FitText) + c.RightMargin;
    // Every line is assumed to take the same height, so the lines stack at top + i * h.
    int h = LineHeightOn(dc);
    // For "negative margins centre over a wider span", the span is 100 - 100 = 0 to 150 + 50 =
    // 200, so "Parent" centres on x = 100, the rectangle's left edge.
    int areaLeft = rect->Left + c.LeftMargin, areaRight = rect->Right - c.RightMargin;
    int n = static_cast<int>(c.Lines.size());
    // Integer halving: with Rect 20..40 and, say, h = 15, one centred line starts at 20 + (20 -
    // 15) / 2 = 22. Bottom places the last line's bottom on rect->Bottom.
    int top = c.Vert == VCenter ? rect->Top + (rect->Height() - n * h) / 2
              : c.Vert == Bottom ? rect->Bottom - n * h
                                 : rect->Top;
    std::vector<TExpected> out;
    for (int i = 0; i < n; ++i) {
        int w = TextWidthOn(dc, c.Lines[i].Text);
        // Centred lines split the spare room with integer division, so an odd remainder goes to
        // the right.
        int x = c.Lines[i].Align == Left     ? areaLeft
                : c.Lines[i].Align == Right ? areaRight - w
                                            : areaLeft + (areaRight - areaLeft - w) / 2;
        out.push_back({c.Lines[i].Text, x, top + i * h, w});
    }
    return out;
}

// The rectangle is taken by value, so whatever DrawTextEx writes back stays local and the caller's
// rect still matches the expectation.
int Draw(HDC dc, const TCase& c, TRect rect) {
    DRAWTEXTPARAMS params;
    params.iLeftMargin = c.LeftMargin;
    params.iRightMargin = c.RightMargin;
    return DrawTextEx(dc, c.Text.data(), static_cast<int>(c.Text.size()), &rect, c.Format, &params);
}

// Each test gets a recording context with a 13-pixel Arial font selected, so Expect's measurements
// and the drawing use the same metrics.
class DrawTextTest : public testing::Test {
protected:
    void SetUp() override {
        dc = CreateRecordingDC(&rec);
        font = MakeFont("Arial", -13);
        SelectObject(dc, font);
    }
    // The context is deleted before the font, so the font is no longer selected when it is freed.
    void TearDown() override {
        DeleteDC(dc);
        DeleteObject(font);
    }
    TRecordingDevice* rec = nullptr;
    HDC dc = nullptr;
    HFONT font = nullptr;
};

TEST_F(DrawTextTest, LinesLandWhereTheMetricsPutThem) {
    int h = LineHeightOn(dc);
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        // Cleared per case so each case sees only its own calls.
        rec->Clear();
        TRect rect;
        std::vector<TExpected> expected = Expect(dc, c, &rect);
        int result = Draw(dc, c, rect);

        int n = static_cast<int>(expected.size());
        // For Top the return is just n * h; otherwise it counts from rect.Top to the last line's
        // bottom. In "right and bottom", top = 60 - h, so offset 40 - h gives 40, the rectangle's
        // height.
        int offset = c.Vert == Top ? 0 : expected[0].Y - rect.Top;
        EXPECT_EQ(result, offset + n * h);
        // The DrawText call itself must be recorded exactly once, and its recorded result must
        // equal what the caller got.
        auto calls = rec->Calls(TGdiCallKind::DrawText, 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Result, result);

        // One ExtTextOut per line, in drawing order, compared index by index with the expected
        // list.
        auto lines = rec->Calls(TGdiCallKind::ExtTextOut, 1);
        ASSERT_EQ(lines.size(), expected.size()) << rec->Dump();
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Text, expected[i].Text);
            EXPECT_EQ(lines[i].Rect.Left, expected[i].X) << expected[i].Text;
            EXPECT_EQ(lines[i].Rect.Top, expected[i].Y) << expected[i].Text;
            // Every line is clipped to the rectangle, margins or not.
            EXPECT_TRUE(lines[i].Flags & ETO_CLIPPED);
            // The clip rectangle is the one passed in, not the span between the margins.
            EXPECT_EQ(lines[i].SourceRect, rect);
        }
    }
}

// 320 x 110 covers every case rectangle (the largest is 300 x 100). Transparent mode leaves only
// glyph pixels non-white, so Ink(white) bounds the drawn text.
TEST_F(DrawTextTest, PixelsFollowTheSameLayout) {
    TSurface s(320, 110);
    HFONT f = MakeFont("Arial", -13);
    SelectObject(s.Dc(), f);
    SetBkMode(s.Dc(), TRANSPARENT);
    const COLORREF white = RGB(255, 255, 255);
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        s.Clear(white);
        TRect rect;
        std::vector<TExpected> expected = Expect(s.Dc(), c, &rect);
        Draw(s.Dc(), c, rect);
        int h = LineHeightOn(s.Dc());
        TRect all = s.Ink(white);
        // Nothing outside the rectangle, and every line inked inside its own box.
        TRect inside;
        IntersectRect(&inside, all, rect);
        EXPECT_EQ(inside, all);
        for (const TExpected& e : expected) {
            // The box is clamped to the rectangle because clipped text cannot ink beyond it; the
            // one-pixel slack below allows for glyph overhang.
            TRect box(std::max(e.X, rect.Left), e.Y, std::min(e.X + e.Width, rect.Right), e.Y + h);
            // Searched across the full width of the line's band, so a line drawn at the wrong x
            // still has ink to fail the left and right checks.
            TRect ink = s.Ink(white, TRect(0, e.Y, 320, e.Y + h));
            EXPECT_FALSE(IsRectEmpty(ink)) << e.Text;
            EXPECT_GE(ink.Left, box.Left - 1) << e.Text;
            EXPECT_LE(ink.Right, box.Right + 1) << e.Text;
        }
    }
    // The stock font is reselected so f is not selected when deleted.
    SelectObject(s.Dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(DrawTextTest, TabsExpandToTheTabLength) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const AnsiString text = "a\tb\tc";
    DRAWTEXTPARAMS params;
    params.iTabLength = 4;
    TRect r(10, 0, 300, 20);
    DrawTextEx(dc, text.data(), static_cast<int>(text.size()), &r, DT_EXPANDTABS | DT_SINGLELINE, &params);
    auto line = rec->Calls(TGdiCallKind::ExtTextOut, 1);
    ASSERT_EQ(line.size(), 1u);
    const std::vector<int>& dx = line[0].Dx;
    ASSERT_EQ(dx.size(), 5u);
    // Tab stops every 4 average character widths from the line's start.
    int stop = 4 * tm.tmAveCharWidth;
    // dx holds one advance per character of "a\tb\tc", so the first two advances together reach
    // the first stop.
    EXPECT_EQ(dx[0] + dx[1], stop);
    EXPECT_EQ(dx[0] + dx[1] + dx[2] + dx[3], 2 * stop);

    // Without DT_EXPANDTABS the tab takes no room.
    rec->Clear();
    r = TRect(10, 0, 300, 20);
    DrawText(dc, text.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE);
    line = rec->Calls(TGdiCallKind::ExtTextOut, 1);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].Dx[1], 0);
}

TEST_F(DrawTextTest, EndEllipsisKeepsTheLongestPrefixThatFits) {
    const AnsiString text = "Overlong column caption";
    int dots = TextWidthOn(dc, "...");
    // Widths straddle the bare dots: dots + 30 leaves room for a prefix, dots ± 1 sit just around
    // "..." alone, and 3 is far below. If "..." were 12 wide, these are 42, 13, 11 and 3.
    for (int width : {dots + 30, dots + 1, dots - 1, 3}) {
        SCOPED_TRACE(width);
        rec->Clear();
        TRect r(0, 0, width, 20);
        DrawText(dc, text.data(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
        auto line = rec->Calls(TGdiCallKind::ExtTextOut, 1);
        ASSERT_EQ(line.size(), 1u);
        const AnsiString& shown = line[0].Text;
        // The dots are always shown, even when they do not fit on their own.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        AnsiString prefix = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0);
        // Fit is checked only when a prefix was kept, since for the narrow widths "..." alone can
        // exceed the width.
        if (!prefix.empty()) {
            EXPECT_LE(TextWidthOn(dc, shown), width);
        }
        // One more character would not have fitted.
        if (prefix.size() < text.size()) {
            EXPECT_GT(TextWidthOn(dc, text.substr(0, prefix.size() + 1) + "..."), width);
        }
    }
    // A text that fits keeps its full form.
    rec->Clear();
    TRect wide(0, 0, 400, 20);
    DrawText(dc, text.data(), -1, &wide, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(rec->Calls(TGdiCallKind::ExtTextOut, 1).at(0).Text, text);
}

// The given rectangle is 1 pixel tall and, except for wrapping cases, too narrow. DT_CALCRECT
// keeps Left and Top and grows Right and Bottom to the text, so "margins count" ends at 5 + 4 +
// width("Width") + 6.
TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
    int h = LineHeightOn(dc);
    struct {
        const char* Name;
        AnsiString Text;
        UINT Format;
        int Width;  // of the rectangle given
        int LeftMargin, RightMargin;
        const char* Widest;
        int Lines;
    } cases[] = {
        {"one line", "Width", DT_SINGLELINE, 1, 0, 0, "Width", 1},
        {"lines", "ab\r\nabcd\r\na", 0, 1, 0, 0, "abcd", 3},
        {"margins count", "Width", DT_SINGLELINE, 1, 4, 6, "Width", 1},
        {"wrapped to the rectangle", "ab ab ab", DT_WORDBREAK, -1, 0, 0, "ab ab", 2},
        {"a long word widens it", "ab abababab", DT_WORDBREAK, -1, 0, 0, "abababab", 2},
        {"empty text", "", 0, 50, 0, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rec->Clear();
        // A width of -1 means wrap at the width of "ab ab". In "a long word widens it", the
        // rectangle then grows past that to fit "abababab".
        int width = c.Width >= 0 ? c.Width : TextWidthOn(dc, "ab ab");
        TRect r(5, 7, 5 + width, 8);
        DRAWTEXTPARAMS params;
        params.iLeftMargin = c.LeftMargin;
        params.iRightMargin = c.RightMargin;
        int result = DrawTextEx(dc, c.Text.data(), static_cast<int>(c.Text.size()), &r, c.Format | DT_CALCRECT,
                                &params);
        EXPECT_EQ(result, c.Lines * h);
        EXPECT_EQ(r, TRect(5, 7, 5 + c.LeftMargin + TextWidthOn(dc, c.Widest) + c.RightMargin, 7 + c.Lines * h));
        // Measuring must record no calls at all.
        EXPECT_TRUE(rec->Calls().empty());
    }
}

TEST_F(DrawTextTest, PrefixCharacters) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    TRect r(0, 0, 200, 20);
    // A single '&' is dropped and marks the next letter; "&&" becomes one literal '&'.
    DrawText(dc, "&File && more", -1, &r, DT_SINGLELINE);
    auto line = rec->Calls(TGdiCallKind::ExtTextOut, 1);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].Text, "File & more");
    // The marked letter is underlined just below the baseline.
    auto fills = rec->Calls(TGdiCallKind::Fill, 1);
    ASSERT_EQ(fills.size(), 1u);
    // The underline is one pixel tall, one pixel below the ascent, and spans the advance of "F".
    EXPECT_EQ(fills[0].Rect, TRect(0, tm.tmAscent + 1, TextWidthOn(dc, "F"), tm.tmAscent + 2));

    rec->Clear();
    DrawText(dc, "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(rec->Calls(TGdiCallKind::ExtTextOut, 1).at(0).Text, "&File");
    EXPECT_TRUE(rec->Calls(TGdiCallKind::Fill, 1).empty());
}

// A letter the page lacks is kept as its reference; on the screen it is the
// letter itself: "Jörg Café" on page 1251 paints the pixels that the same
// letters as bytes of page 1252 paint, through DrawText (prefixes and all)
// and TextOut alike, and an ellipsis never shows part of a reference.
TEST_F(DrawTextTest, ALetterThePageLacksIsPaintedAsItself) {
    // The active code page is process-wide, so the test saves it and sets it back at the end.
    const int previous = CodePage::Active().Number();
    // Sets the page, draws on a fresh surface, and returns the image together with the measured
    // width, so both layout and pixels are compared.
    auto paint = [](int page, const AnsiString& Text, bool ByDrawText) {
        CodePage::SetActive(page);
        TSurface s(200, 24);
        HFONT f = MakeFont("Arial", -13);
        SelectObject(s.Dc(), f);
        SetBkMode(s.Dc(), TRANSPARENT);
        TRect r(2, 2, 198, 22);
        if (ByDrawText)
            DrawText(s.Dc(), Text.c_str(), -1, &r, DT_SINGLELINE);
        else
            TextOut(s.Dc(), 2, 2, Text.c_str(), static_cast<int>(Text.size()));
        const int width = TextWidthOn(s.Dc(), Text);
        SelectObject(s.Dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
        return std::make_pair(ToQImage(&s.Bitmap), width);
    };
    for (const bool byDrawText : {true, false}) {
        SCOPED_TRACE(byDrawText);
        const auto asBytes = paint(1252, "J\xF6rg Caf\xE9", byDrawText);
        const auto asReferences = paint(1251, "J&#246;rg Caf&#233;", byDrawText);
        EXPECT_EQ(asReferences.second, asBytes.second);
        EXPECT_TRUE(asReferences.first == asBytes.first);
        int inked = 0;
        for (int y = 0; y < asBytes.first.height(); ++y)
            for (int x = 0; x < asBytes.first.width(); ++x) inked += asBytes.first.pixel(x, y) != qRgb(255, 255, 255);
        // Requires more than 20 inked pixels so that two blank images cannot pass as equal.
        EXPECT_GT(inked, 20);
    }
    CodePage::SetActive(1251);
    // Just wide enough for "J&#246;rg" and its ellipsis somewhere in between. Allowed cut points
    // are after "J" (index 1) or after the whole reference (index 7 and on); indices 2 to 6 would
    // split "&#246;".
    TRect r(0, 0, TextWidthOn(dc, "J&#246;rg") + 2, 20);
    DrawText(dc, "J&#246;rgensen", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    const AnsiString shown = rec->Calls(TGdiCallKind::ExtTextOut, 1).at(0).Text;
    const size_t dots = shown.find("...");
    ASSERT_NE(dots, AnsiString::npos) << shown;
    EXPECT_TRUE(dots < 2 || dots >= 7) << shown;  // "J" or "J&#246;" and more
    CodePage::SetActive(previous);
}

TEST_F(DrawTextTest, LinesBelowTheRectangleAreNotDrawnUnlessNoClip) {
    int h = LineHeightOn(dc);
    // The second line starts at h, one pixel inside the rectangle, so it is drawn; the third
    // starts at 2h, below it, and is skipped.
    TRect r(0, 0, 100, h + 1);
    DrawText(dc, "one\ntwo\nthree", -1, &r, 0);
    EXPECT_EQ(rec->Calls(TGdiCallKind::ExtTextOut, 1).size(), 2u);
    rec->Clear();
    DrawText(dc, "one\ntwo\nthree", -1, &r, DT_NOCLIP);
    auto lines = rec->Calls(TGdiCallKind::ExtTextOut, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[2].Flags & ETO_CLIPPED);
}

// The fixture's font is selected into a second context here. The blue background must cover only
// the text cell, width("ab") by the line height starting at (10, 5), not the whole rectangle.
TEST_F(DrawTextTest, OpaqueBackgroundFillsTheTextCellsOnly) {
    TSurface s(100, 30);
    SelectObject(s.Dc(), font);
    SetBkColor(s.Dc(), RGB(0, 0, 255));
    SetBkMode(s.Dc(), OPAQUE);
    TRect r(10, 5, 90, 25);
    DrawText(s.Dc(), "ab", -1, &r, DT_SINGLELINE | DT_LEFT);
    int w = TextWidthOn(s.Dc(), "ab");
    EXPECT_EQ(s.Ink(RGB(255, 255, 255)), TRect(10, 5, 10 + w, 5 + LineHeightOn(s.Dc())));
    SelectObject(s.Dc(), GetStockObject(SYSTEM_FONT));
}

}  // namespace
