// Editing by keys (typing, line breaks, tabs, deletes, word moves, brackets),
// undo and redo in groups, and the clipboard with its private format.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/Gdi.h"
#include "tests/editor/EditorTestSupport.h"

using namespace editortest;

namespace {

// A key with modifiers, or text typed on the keyboard.
struct Step {
    WORD vk = 0;
    TShiftState shift = 0;
    const char* typed = nullptr;
};
Step K(WORD vk, TShiftState shift = 0) { return Step{vk, shift, nullptr}; }
Step T(const char* utf8) { return Step{0, 0, utf8}; }

struct KeyCase {
    const char* name;
    const char* text;
    TBufferCoord caret;
    TBufferCoord selBegin;  // (0, 0): no selection
    TBufferCoord selEnd;
    std::vector<Step> steps;
    const char* result;
    TBufferCoord caretAfter;
    const char* selectedAfter;
};

}  // namespace

class CommandsTest : public MemoTest {
protected:
    // Whether the cell of a char shows the selection colour (around its letter).
    bool CellPainted(int ch, int line, bool selected) {
        const TPoint p = memo->RowColumnToPixels(memo->BufferToDisplayPos(BufferCoord(ch, line)));
        const COLORREF highlight = static_cast<COLORREF>(ColorToRGB(clHighlight));
        bool seen = false;
        for (int y = p.Y; y < p.Y + memo->LineHeight() && !seen; ++y)
            for (int x = p.X; x < p.X + memo->CharWidth() && !seen; ++x)
                seen = GetWindowPixel(memo->Handle(), x, y) == highlight;
        return seen == selected;
    }
    void Run(const KeyCase& c) {
        memo->SetText(c.text);
        memo->SetCaretXY(c.caret);
        if (c.selBegin.Line > 0) memo->SetCaretAndSelection(c.caret, c.selBegin, c.selEnd);
        for (const Step& s : c.steps) {
            if (s.typed) Type(s.typed);
            else Key(s.vk, s.shift);
        }
        EXPECT_EQ(memo->GetText(), c.result) << c.name;
        EXPECT_TRUE(AtPos(memo->CaretXY(), c.caretAfter.Char, c.caretAfter.Line)) << c.name;
        EXPECT_EQ(memo->SelText(), c.selectedAfter) << c.name;
    }
};

TEST_F(CommandsTest, KeySequences) {
    memo->SetWantTabs(true);
    const KeyCase cases[] = {
        {"type over a selection", "hello world", {6, 1}, {1, 1}, {6, 1}, {T("X")}, "X world", {2, 1}, ""},
        {"type past the end pads", "abc", {10, 1}, {}, {}, {T("x")}, "abc      x", {11, 1}, ""},
        {"enter keeps the indent", "    abc", {7, 1}, {}, {}, {K(VK_RETURN)}, "    ab\r\n    c", {5, 2}, ""},
        {"enter at line start", "abc\r\ndef", {1, 2}, {}, {}, {K(VK_RETURN)}, "abc\r\n\r\ndef", {1, 3}, ""},
        {"tab to the next stop", "ab", {3, 1}, {}, {}, {K(VK_TAB)}, "ab      ", {9, 1}, ""},
        {"tab aligns with the line above", "alpha   beta\r\nx", {2, 2}, {}, {}, {K(VK_TAB)},
         "alpha   beta\r\nx       ", {9, 2}, ""},
        {"shift+tab back to the stop", "        ab", {9, 1}, {}, {}, {K(VK_TAB, ssShift)}, "ab", {1, 1}, ""},
        {"shift+tab past the line end keeps the letters", "ab\r\ncd", {9, 2}, {}, {}, {K(VK_TAB, ssShift)},
         "ab\r\ncd", {3, 2}, ""},
        {"shift+tab past the line end takes the spaces", "ab\r\ncd  ", {9, 2}, {}, {}, {K(VK_TAB, ssShift)},
         "ab\r\ncd", {3, 2}, ""},
        {"block indent and unindent", "one\r\ntwo\r\nthree", {1, 3}, {1, 1}, {1, 3},
         {K('I', ssCtrl | ssShift)}, "  one\r\n  two\r\nthree", {1, 3}, "  one\r\n  two\r\n"},
        {"backspace joins lines", "ab\r\ncd", {1, 2}, {}, {}, {K(VK_BACK)}, "abcd", {3, 1}, ""},
        {"delete at the end of the last line", "ab\r\ncd", {3, 2}, {}, {}, {K(VK_DELETE)}, "ab\r\ncd", {3, 2}, ""},
        {"delete joins the next line", "ab\r\ncd", {3, 1}, {}, {}, {K(VK_DELETE)}, "abcd", {3, 1}, ""},
        {"ctrl+backspace deletes a word", "alpha beta", {11, 1}, {}, {}, {K(VK_BACK, ssCtrl)}, "alpha ", {7, 1}, ""},
        {"end twice", "abc   ", {1, 1}, {}, {}, {K(VK_END)}, "abc   ", {4, 1}, ""},
        {"end twice (2)", "abc   ", {1, 1}, {}, {}, {K(VK_END), K(VK_END)}, "abc   ", {7, 1}, ""},
        {"word right over punctuation", "abc, \xE3\xE4\xE5-\xF2\xEE x", {1, 1}, {}, {}, {K(VK_RIGHT, ssCtrl)},
         "abc, \xE3\xE4\xE5-\xF2\xEE x", {6, 1}, ""},
        {"word right in Cyrillic", "abc, \xE3\xE4\xE5-\xF2\xEE x", {6, 1}, {}, {},
         {K(VK_RIGHT, ssCtrl), K(VK_RIGHT, ssCtrl)}, "abc, \xE3\xE4\xE5-\xF2\xEE x", {13, 1}, ""},
        {"word left selecting", "abc, \xE3\xE4\xE5-\xF2\xEE x", {13, 1}, {}, {}, {K(VK_LEFT, ssCtrl | ssShift)},
         "abc, \xE3\xE4\xE5-\xF2\xEE x", {10, 1}, "\xF2\xEE "},
        {"the letter at 215 parts words", "a\xD7" "b c", {1, 1}, {}, {}, {K(VK_RIGHT, ssCtrl)}, "a\xD7" "b c",
         {3, 1}, ""},
        {"word right at a line end", "abc\r\n  def", {3, 1}, {}, {}, {K(VK_RIGHT, ssCtrl)}, "abc\r\n  def", {3, 2}, ""},
        {"match bracket", "f(a(b)c)", {2, 1}, {}, {}, {K('B', ssCtrl | ssShift)}, "f(a(b)c)", {8, 1}, ""},
        {"match inner bracket", "f(a(b)c)", {4, 1}, {}, {}, {K('B', ssCtrl | ssShift)}, "f(a(b)c)", {6, 1}, ""},
        {"match bracket backwards across lines", "(a\r\nb)", {2, 2}, {}, {}, {K('B', ssCtrl | ssShift)},
         "(a\r\nb)", {1, 1}, ""},
        {"match off a bracket goes to 1,1", "x f(a)", {3, 1}, {}, {}, {K('B', ssCtrl | ssShift)}, "x f(a)",
         {1, 1}, ""},
        {"select line end then type", "alpha\r\nbeta", {3, 1}, {}, {}, {K(VK_END, ssShift), T("Z")},
         "alZ\r\nbeta", {4, 1}, ""},
        {"delete line", "one\r\ntwo\r\nthree", {2, 2}, {}, {}, {K('Y', ssCtrl)}, "one\r\nthree", {1, 2}, ""},
        {"delete the last line keeps it", "one\r\ntwo", {2, 2}, {}, {}, {K('Y', ssCtrl)}, "one\r\n", {1, 2}, ""},
        {"overwrite mode", "abcd", {2, 1}, {}, {}, {K(VK_INSERT), T("XY"), K(VK_INSERT)}, "aXYd", {4, 1}, ""},
    };
    for (const KeyCase& c : cases) {
        memo->SetOptions(TTeEditorOptions(kTeDefaultOptions).Include(eoTabIndent));
        memo->SetTabWidth(c.name == std::string("block indent and unindent") ? 2 : 8);
        Run(c);
    }
}

TEST_F(CommandsTest, UndoAndRedoInGroups) {
    memo->SetText("start");
    memo->SetCaretXY(BufferCoord(6, 1));
    Type("abc");
    Key(VK_LEFT);
    Type("d");
    EXPECT_EQ(memo->GetText(), "startabdc");
    Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "startabc");
    Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "start");
    EXPECT_FALSE(memo->Modified());  // back at the unmodified state
    Key('Z', ssCtrl | ssShift);
    EXPECT_EQ(memo->GetText(), "startabc");
    Key('Z', ssCtrl | ssShift);
    EXPECT_EQ(memo->GetText(), "startabdc");
    EXPECT_TRUE(memo->Modified());

    // A pasted block of three lines is one step each way.
    Clipboard()->SetAsText("one\r\ntwo\r\nthree");
    memo->SetCaretXY(BufferCoord(1, 1));
    Key('V', ssCtrl);
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthreestartabdc");
    Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "startabdc");
    Key('Z', ssCtrl | ssShift);
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthreestartabdc");

    // A line join by backspace comes apart again at the same place.
    memo->SetCaretXY(BufferCoord(1, 3));
    Key(VK_BACK);
    EXPECT_EQ(memo->GetText(), "one\r\ntwothreestartabdc");
    Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthreestartabdc");
    EXPECT_TRUE(AtPos(memo->CaretXY(), 1, 3));

    // A selection deleted and typed over undoes in steps, back to the saved state.
    memo->SetModified(false);
    memo->SetCaretAndSelection(BufferCoord(4, 1), BufferCoord(1, 1), BufferCoord(4, 1));
    Key(VK_DELETE);
    Type("ONE");
    EXPECT_EQ(memo->GetText(), "ONE\r\ntwo\r\nthreestartabdc");
    Key('Z', ssCtrl);
    Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthreestartabdc");
    EXPECT_FALSE(memo->Modified());

    // Without grouping each character is a step; MaxUndo drops the oldest.
    memo->SetText("");
    memo->SetOptions(TTeEditorOptions(kTeDefaultOptions).Exclude(eoGroupUndo));
    memo->SetMaxUndo(3);
    Type("vwxyz");
    EXPECT_EQ(memo->UndoList()->ItemCount(), 3);
    EXPECT_TRUE(memo->UndoList()->FullUndoImpossible());
    for (int i = 0; i < 5; ++i) Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "vw");
    memo->SetMaxUndo(1024);
}

TEST_F(CommandsTest, IndentUndoesAndRedoes) {
    memo->SetText("one\r\ntwo\r\nthree");
    memo->SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 1), BufferCoord(1, 3));
    Key('I', ssCtrl | ssShift);
    EXPECT_EQ(memo->GetText(), "        one\r\n        two\r\nthree");
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthree");
    memo->Redo();
    EXPECT_EQ(memo->GetText(), "        one\r\n        two\r\nthree");
    // Redo leaves the mode of the item it applied (column); select the lines again.
    memo->SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 1), BufferCoord(1, 3));
    memo->SetActiveSelectionMode(smNormal);
    Key('U', ssCtrl | ssShift);
    EXPECT_EQ(memo->GetText(), "one\r\ntwo\r\nthree");
    memo->Undo();
    EXPECT_EQ(memo->GetText(), "        one\r\n        two\r\nthree");
}

TEST_F(CommandsTest, ClipboardCopiesInTheCodePageWithBothFormats) {
    auto backend = std::make_shared<TMemoryClipboardBackend>();
    SetClipboardBackend(backend);
    // "Земля" in the Cyrillic code page.
    memo->SetText("\xC7\xE5\xEC\xEB\xFF 1:204\r\nline two");
    memo->SetCaretAndSelection(BufferCoord(5, 2), BufferCoord(1, 1), BufferCoord(5, 2));
    Key('C', ssCtrl);
    std::string plain, block;
    ASSERT_TRUE(backend->GetData("text/plain", plain));
    EXPECT_EQ(plain, "\xD0\x97\xD0\xB5\xD0\xBC\xD0\xBB\xD1\x8F 1:204\nline");  // UTF-8 and LF outside
    EXPECT_EQ(Clipboard()->AsText(), "\xC7\xE5\xEC\xEB\xFF 1:204\r\nline");
    ASSERT_TRUE(backend->GetData(ClipboardFormatMimeType(RegisterClipboardFormat("TeEdit Control Block Type")), block));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block[0], '\0');  // normal selection
    EXPECT_EQ(block.substr(1), std::string("\xC7\xE5\xEC\xEB\xFF 1:204\r\nline") + '\0');

    // Cut and paste back.
    Key('X', ssCtrl);
    EXPECT_EQ(memo->GetText(), " two");
    memo->SetCaretXY(BufferCoord(5, 1));
    Key('V', ssCtrl);
    EXPECT_EQ(memo->GetText(), " two\xC7\xE5\xEC\xEB\xFF 1:204\r\nline");
    Key('Z', ssCtrl);
    Key('Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "\xC7\xE5\xEC\xEB\xFF 1:204\r\nline two");

    // Another program's text (UTF-8, LF) goes in as lines of the code page.
    backend->SetData({{"text/plain", "\xD0\x9B\xD1\x83\xD0\xBD\xD0\xB0\nMoon\n"}});
    memo->SetText("");
    Key(VK_INSERT, ssShift);
    EXPECT_EQ(memo->GetText(), "\xCB\xF3\xED\xE0\r\nMoon\r\n");
    EXPECT_TRUE(AtPos(memo->CaretXY(), 1, 3));

    // A column block pasted back makes a rectangle again.
    memo->SetText("abcd\r\nef\r\nghij");
    memo->SetSelectionMode(smColumn);
    memo->SetCaretAndSelection(BufferCoord(4, 3), BufferCoord(2, 1), BufferCoord(4, 3));
    Key('C', ssCtrl);
    EXPECT_EQ(Clipboard()->AsText(), "bc\r\nf \r\nhi");
    memo->SetSelectionMode(smNormal);
    memo->SetText("1234\r\n5678\r\n9012");
    memo->SetCaretXY(BufferCoord(3, 1));
    Key('V', ssCtrl);
    EXPECT_EQ(memo->GetText(), "12bc34\r\n56f 78\r\n90hi12");
}

// In column mode Shift with the arrows grows the block from where it began,
// whichever arrow comes first; the block is what a copy takes.
TEST_F(CommandsTest, ColumnBlocksGrowFromWhereTheyBeganByKeyboard) {
    struct Case {
        const char* name;
        TBufferCoord caret;
        std::vector<Step> steps;
        const char* selected;
        TBufferCoord topLeft, bottomRight;  // the first and last selected cells
    };
    const Step down = K(VK_DOWN, ssShift), up = K(VK_UP, ssShift), right = K(VK_RIGHT, ssShift),
               left = K(VK_LEFT, ssShift);
    const Case cases[] = {
        {"down first", {2, 1}, {down, down, down, right, right, right, right},
         "bcde\r\nhijk\r\nnopq\r\ntuvw", {2, 1}, {5, 4}},
        {"right first", {2, 1}, {right, right, right, right, down, down, down},
         "bcde\r\nhijk\r\nnopq\r\ntuvw", {2, 1}, {5, 4}},
        {"down first, then left", {5, 1}, {down, down, down, left, left, left},
         "bcd\r\nhij\r\nnop\r\ntuv", {2, 1}, {4, 4}},
        {"up first, then right", {2, 4}, {up, up, right, right}, "hi\r\nno\r\ntu", {2, 2}, {3, 4}},
        {"up first, then left", {4, 3}, {up, up, left}, "c\r\ni\r\no", {3, 1}, {3, 3}},
        {"down, right, back up one", {2, 1}, {down, down, right, up}, "b\r\nh", {2, 1}, {2, 2}},
    };
    for (const Case& c : cases) {
        memo->SetText("abcdef\r\nghijkl\r\nmnopqr\r\nstuvwx\r\nyz");
        memo->SetCaretXY(c.caret);
        Key('C', ssCtrl | ssShift);  // column mode
        for (const Step& s : c.steps) Key(s.vk, s.shift);
        EXPECT_EQ(memo->SelText(), c.selected) << c.name;
        // The block shows on every line it covers: its first and last cells are
        // painted selected, the cells beside it are not.
        PaintWindowNow(form->Handle());
        const int left = c.topLeft.Char, right = c.bottomRight.Char;
        for (int line = c.topLeft.Line; line <= c.bottomRight.Line; ++line) {
            EXPECT_TRUE(CellPainted(left, line, true) && CellPainted(right, line, true) &&
                        CellPainted(right + 1, line, false))
                << c.name << ", line " << line;
        }
        EXPECT_TRUE(CellPainted(left, c.bottomRight.Line + 1, false)) << c.name;
        if (std::string(c.name) == "down first")
            SaveWindowImage(form->Handle(), "/tmp/tesk-editor-column-block.png");  // looked at by hand
        Key('C', ssCtrl);
        EXPECT_EQ(Clipboard()->AsText(), c.selected) << c.name;
        Key('N', ssCtrl | ssShift);  // back to normal mode
    }
}

// A column paste into a column block made by keyboard replaces that block,
// however narrow and from whichever corner it was made.
TEST_F(CommandsTest, AColumnPasteReplacesTheBlockItIsGiven) {
    struct Case {
        const char* name;
        TBufferCoord caret;
        std::vector<Step> steps;
        const char* result;
    };
    const Step down = K(VK_DOWN, ssShift), up = K(VK_UP, ssShift), right = K(VK_RIGHT, ssShift),
               left = K(VK_LEFT, ssShift);
    const Case cases[] = {
        {"one wide, from the top left", {3, 1}, {right, down, down}, "ab1def\r\ngh2jkl\r\nmn3pqr"},
        {"one wide, down first", {3, 1}, {down, down, right}, "ab1def\r\ngh2jkl\r\nmn3pqr"},
        {"one wide, from the top right", {4, 1}, {down, down, left}, "ab1def\r\ngh2jkl\r\nmn3pqr"},
        {"one wide, from the bottom right", {4, 3}, {up, up, left}, "ab1def\r\ngh2jkl\r\nmn3pqr"},
        {"one wide, from the bottom left", {3, 3}, {right, up, up}, "ab1def\r\ngh2jkl\r\nmn3pqr"},
        {"two wide, from the top right", {5, 1}, {down, down, left, left}, "ab1ef\r\ngh2kl\r\nmn3qr"},
    };
    for (bool ownBlock : {true, false}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (ownBlock ? ", the memo's own column" : ", plain text");
            if (ownBlock) {
                // A column of the memo's own, copied in column mode.
                memo->SetText("1\r\n2\r\n3");
                Key('C', ssCtrl | ssShift);
                memo->SetCaretAndSelection(BufferCoord(2, 3), BufferCoord(1, 1), BufferCoord(2, 3));
                Key('C', ssCtrl);
                Key('N', ssCtrl | ssShift);
            } else {
                Clipboard()->SetAsText("1\r\n2\r\n3");
            }
            memo->SetText("abcdef\r\nghijkl\r\nmnopqr");
            memo->SetCaretXY(c.caret);
            Key('C', ssCtrl | ssShift);
            for (const Step& s : c.steps) Key(s.vk, s.shift);
            Key(VK_INSERT, ssShift);
            EXPECT_EQ(memo->GetText(), c.result) << name;
            Key('Z', ssCtrl);
            EXPECT_EQ(memo->GetText(), "abcdef\r\nghijkl\r\nmnopqr") << name;
            Key('N', ssCtrl | ssShift);
        }
    }
}

// Where a dragged block lands: at the line and column the mouse points at,
// once the block has left its old place.
TEST_F(CommandsTest, ADropLandsWhereTheMousePoints) {
    struct Case {
        const char* name;
        TTeSelectionMode mode;  // chosen before the block is made
        TBufferCoord anchor, end, drop;
        const char* result;
    };
    const Case cases[] = {
        {"a line block dropped on a line stands before it", smLine, {1, 1}, {3, 1}, {3, 3},
         "beta\r\nalpha\r\ngamma\r\ndelta"},
        {"a line block dropped on a line above it stands before it", smLine, {1, 3}, {2, 3}, {4, 2},
         "alpha\r\ngamma\r\nbeta\r\ndelta"},
        {"a line with its break dropped inside a later line", smNormal, {1, 1}, {1, 2}, {3, 3},
         "beta\r\ngaalpha\r\nmma\r\ndelta"},
        {"a word dropped inside an earlier line", smNormal, {2, 3}, {4, 3}, {3, 2},
         "alpha\r\nbeamta\r\ngma\r\ndelta"},
        {"a word dropped later on its own line", smNormal, {2, 3}, {4, 3}, {5, 3},
         "alpha\r\nbeta\r\ngmama\r\ndelta"},
        {"a column block dropped to its right on its own lines", smColumn, {2, 1}, {3, 2}, {5, 1},
         "aphla\r\nbtae\r\ngamma\r\ndelta"},
        {"a column block dropped inside later lines", smColumn, {2, 1}, {4, 2}, {3, 3},
         "aha\r\nba\r\ngalpmma\r\ndeetlta"},
        {"a column block dropped inside earlier lines", smColumn, {3, 3}, {5, 4}, {2, 1},
         "ammlpha\r\nblteta\r\ngaa\r\ndea"},
    };
    for (const Case& c : cases) {
        memo->SetText("alpha\r\nbeta\r\ngamma\r\ndelta");
        memo->SetSelectionMode(c.mode);
        memo->SetCaretAndSelection(c.end, c.anchor, c.end);
        if (c.mode == smNormal) {
            // The mouse takes the block at its first letter and lets it go at
            // the left edge of the cell pointed at.
            const TPoint from = memo->RowColumnToPixels(memo->BufferToDisplayPos(c.anchor));
            const TPoint to = memo->RowColumnToPixels(memo->BufferToDisplayPos(c.drop));
            const int cw = memo->CharWidth(), lh = memo->LineHeight();
            const int x = from.X + cw / 2, y = from.Y + lh / 2;
            ResetDoubleClick();  // the press before was at the same spot
            SimulateMouseDown(memo->Handle(), TSimButton::Left, x, y);
            SimulateMouseMove(memo->Handle(), x, y + 3 * lh, ssLeft);  // the drag begins
            SimulateMouseMove(memo->Handle(), to.X + 1, to.Y + lh / 2, ssLeft);
            SimulateMouseUp(memo->Handle(), TSimButton::Left, to.X + 1, to.Y + lh / 2);
        } else {
            // Line and column blocks are dragged by a program: the mouse drags normal ones only.
            DragSelectionTo(c.drop);
        }
        EXPECT_EQ(memo->GetText(), c.result) << c.name;
        memo->SetSelectionMode(smNormal);
    }
}

// A pasted line longer than the width the view scrolls past line ends (1024
// columns by default) is still one line the keys reach, select, copy and
// delete to its end; only the room past a line's end stops at that width.
TEST_F(MemoTest, ALineLongerThanTheScrollWidthIsReachedCopiedAndDeletedWhole) {
    std::string line = "Solar system 1:234";
    for (int i = 0; static_cast<int>(line.size()) < 3000; ++i) line += " word" + std::to_string(i);
    ASSERT_GT(static_cast<int>(line.size()), memo->MaxScrollWidth() + 1);
    const int length = static_cast<int>(line.size());
    Clipboard()->SetAsText(line);
    Key('V', ssCtrl);
    ASSERT_EQ(memo->GetText(), line);
    EXPECT_TRUE(AtPos(memo->CaretXY(), length + 1, 1)) << "the caret after the paste";

    Key(VK_HOME);
    Key(VK_END);
    EXPECT_TRUE(AtPos(memo->CaretXY(), length + 1, 1)) << "End";
    EXPECT_GE(memo->LeftChar() + memo->CharsInWindow(), length + 1) << "the caret in view";

    Key(VK_HOME);
    SimulateScrollBarDrag(memo->Handle(), SB_HORZ, 4000);
    EXPECT_GE(memo->LeftChar() + memo->CharsInWindow(), length + 1) << "the thumb dragged to the right end";

    Key('A', ssCtrl);
    Key('C', ssCtrl);
    const std::string copied = Clipboard()->AsText();
    EXPECT_TRUE(copied == line) << "copied " << copied.size() << " of " << length << " characters";
    Key(VK_DELETE);
    EXPECT_TRUE(memo->GetText().empty()) << memo->GetText().size() << " characters left";

    // Past the end of a short line the caret still stops at the width.
    memo->SetText("short");
    memo->SetCaretXY(BufferCoord(5000, 1));
    EXPECT_TRUE(AtPos(memo->CaretXY(), memo->MaxScrollWidth() + 1, 1));
}
