// The mouse in the plain multi-line boxes, as a user meets it in the spy
// paste box and in the filter editor: a click puts the caret at the character
// under the pointer, a press-drag-release selects, a double click selects a
// word. Places are found in the box's painted pixels, never from its layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uFilterEditor.h"
#include "text/uHtmlClipbrd.h"
#include "platform/gui/InputSimulation.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

bool IsInk(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

// The text of a memo as painted: the pixel rows of each line and, per line,
// the columns of the blank runs between its words.
struct TPaintedText {
    struct TLine {
        int Top = 0, Bottom = 0;          // ink rows, Bottom excluded
        int InkLeft = 0, InkRight = 0;    // first and past-last ink column
        std::vector<std::pair<int, int>> Gaps;  // blank runs between ink, [from, to)
        int Middle() const { return (Top + Bottom) / 2; }
    };
    std::vector<TLine> Lines;
};

// Read while another control has the focus, so that no caret is painted.
TPaintedText ReadPaintedText(TMemo* Memo, TWinControl* Elsewhere) {
    Elsewhere->SetFocus();
    Application->ProcessMessages();
    const TWindowImage shot = GetWindowImage(Memo->Handle());
    // Inside the frame's edge, left of and above the scroll bars.
    const int left = 3, right = shot.Width - 3 - GetSystemMetrics(SM_CXVSCROLL);
    const int w = shot.Width, ht = shot.Height - GetSystemMetrics(SM_CYHSCROLL);
    auto ink = [&](int x, int y) { return IsInk(shot.Pixel(x, y)); };
    auto rowHasInk = [&](int y) {
        for (int x = left; x < right; ++x)
            if (ink(x, y)) return true;
        return false;
    };
    TPaintedText text;
    for (int y = 3; y < ht - 3; ++y) {
        if (!rowHasInk(y)) continue;
        TPaintedText::TLine line;
        line.Top = y;
        // A line's ink may break for a row or two (the dot of an "i").
        int end = y;
        for (int blank = 0; y < ht - 3 && blank <= 2; ++y) {
            if (rowHasInk(y)) {
                blank = 0;
                end = y + 1;
            } else {
                ++blank;
            }
        }
        y = end;
        line.Bottom = end;
        std::vector<bool> column(static_cast<size_t>(w), false);
        for (int x = left; x < right; ++x)
            for (int yy = line.Top; yy < line.Bottom && !column[static_cast<size_t>(x)]; ++yy)
                column[static_cast<size_t>(x)] = ink(x, yy);
        int first = left;
        while (first < right && !column[static_cast<size_t>(first)]) ++first;
        int last = right - 1;
        while (last > first && !column[static_cast<size_t>(last)]) --last;
        line.InkLeft = first;
        line.InkRight = last + 1;
        // A blank run wider than the room between two letters of a word.
        for (int x = first; x <= last;) {
            if (column[static_cast<size_t>(x)]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x <= last && !column[static_cast<size_t>(x)]) ++x;
            if (x - from >= 3) line.Gaps.emplace_back(from, x);
        }
        text.Lines.push_back(line);
    }
    return text;
}

int MiddleOf(std::pair<int, int> Gap) { return (Gap.first + Gap.second) / 2; }

void Click(TMemo* Memo, int X, int Y) {
    ResetDoubleClick();
    SimulateMouseMove(Memo->Handle(), X, Y);
    SimulateClick(Memo->Handle(), X, Y);
    Application->ProcessMessages();
}

void Drag(TMemo* Memo, TPoint From, TPoint To) {
    ResetDoubleClick();
    HWND h = Memo->Handle();
    SimulateMouseMove(h, From.X, From.Y);
    SimulateMouseDown(h, TSimButton::Left, From.X, From.Y);
    SimulateMouseMove(h, (From.X + To.X) / 2, (From.Y + To.Y) / 2, ssLeft);
    SimulateMouseMove(h, To.X, To.Y, ssLeft);
    SimulateMouseUp(h, TSimButton::Left, To.X, To.Y);
    Application->ProcessMessages();
}

// Two words a line, one blank between them: "Metal  12000" has a double
// blank so that the middle of its gap is the place between the two blanks.
const char* const kPasted = "Intel on Homeworld\r\nMetal  12000\r\nCrystal  8000";

TEST(MemoMouseTest, ThePasteBoxTakesClicksDragsAndDoubleClicks) {
    MainWindowFixture f;
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    w->SetBounds(0, 0, 1000, 700);
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    Application->ProcessMessages();
    TMemo* memo = w->memSpy;
    TWinControl* elsewhere = w->cmbPlayer;
    memo->SetFocus();
    w->Clipboard->SetAsText(kPasted);
    SimulateKey(memo->Handle(), 'V', ssCtrl);
    Application->ProcessMessages();
    ASSERT_EQ(memo->Text(), kPasted);
    // The caret is at the end after the paste.
    ASSERT_EQ(memo->SelStart(), static_cast<int>(std::string(kPasted).size()));

    const TPaintedText painted = ReadPaintedText(memo, elsewhere);
    ASSERT_EQ(painted.Lines.size(), 3u);
    const auto& metal = painted.Lines[1];
    ASSERT_EQ(metal.Gaps.size(), 1u);

    // A click in the middle of line 2, between its two blanks: "Q" goes there.
    Click(memo, MiddleOf(metal.Gaps[0]), metal.Middle());
    EXPECT_EQ(memo->SelLength(), 0);
    SimulateTyping(memo->Handle(), "Q");
    Application->ProcessMessages();
    EXPECT_EQ(memo->Text(), "Intel on Homeworld\r\nMetal Q 12000\r\nCrystal  8000");
    // Looked at by hand: the caret after the Q, in the middle of line 2.
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-paste-box-caret.png"));

    // A drag from line 2 into line 3 selects what lies between.
    const TPaintedText again = ReadPaintedText(memo, elsewhere);
    ASSERT_EQ(again.Lines.size(), 3u);
    const auto& crystal = again.Lines[2];
    ASSERT_EQ(crystal.Gaps.size(), 1u);
    const auto& metalQ = again.Lines[1];
    ASSERT_EQ(metalQ.Gaps.size(), 2u);
    // From the left edge of "12000" (its first ink column) to the middle of the double blank.
    Drag(memo, TPoint(metalQ.Gaps[1].second, metalQ.Middle()), TPoint(MiddleOf(crystal.Gaps[0]), crystal.Middle()));
    EXPECT_EQ(memo->SelText(), "12000\r\nCrystal ");

    // A drag may go backwards, and a click alone drops the selection.
    Drag(memo, TPoint(again.Lines[0].InkRight + 20, again.Lines[0].Middle()), TPoint(1, again.Lines[0].Middle()));
    EXPECT_EQ(memo->SelText(), "Intel on Homeworld");
    Click(memo, crystal.InkRight + 20, crystal.Middle());
    EXPECT_EQ(memo->SelLength(), 0);
    EXPECT_EQ(memo->SelStart(), static_cast<int>(memo->Text().size()));

    // A double click on a word selects the word.
    ResetDoubleClick();
    SimulateDoubleClick(memo->Handle(), (crystal.InkLeft + crystal.Gaps[0].first) / 2, crystal.Middle());
    Application->ProcessMessages();
    EXPECT_EQ(memo->SelText(), "Crystal");
    w->Hide();
}

TEST(MemoMouseTest, TheFilterEditorsExpressionTakesTheCaretWhereClicked) {
    MainWindowFixture f;
    TfrmMain* w = f.Open();
    ASSERT_TRUE(dmMain->OpenDatabase(f.folder.File("Tesk.mdb"), "Data Source=%s"));
    w->SetActiveLanguage("English");
    w->pcMain->SetActivePage(w->tsViewSpyReports);
    std::string typed, selected;
    ModalDriver<TfrmFilterEditor> driver({
        [&](TfrmFilterEditor* e) {
            e->actNewFilter->Execute();
            TMemo* memo = e->memFilter;
            TWinControl* elsewhere = e->edtName;
            // A new filter's expression starts empty; a field put in it, as a double click does.
            ASSERT_EQ(memo->Text(), "");
            memo->SetText("Metal");
            Application->ProcessMessages();
            const TPaintedText painted = ReadPaintedText(memo, elsewhere);
            ASSERT_EQ(painted.Lines.size(), 1u);
            const auto& line = painted.Lines[0];
            // Right of the text: the caret goes to its end, and typing follows it.
            Click(memo, line.InkRight + 15, line.Middle());
            SimulateTyping(memo->Handle(), " > 5");
            Application->ProcessMessages();
            typed = memo->Text();
            // Dragged over the whole line, right to left.
            Drag(memo, TPoint(ReadPaintedText(memo, elsewhere).Lines[0].InkRight + 15, line.Middle()), TPoint(1, line.Middle()));
            selected = memo->SelText();
            e->actCancel->Execute();
        },
    });
    w->actEditFilters->Execute();
    EXPECT_EQ(driver.StepsRun(), 1u);
    EXPECT_EQ(typed, "Metal > 5");
    EXPECT_EQ(selected, "Metal > 5");
}

}  // namespace
