// Undo and redo as inverses: after any run of edits, undoing everything gives
// the text before the run and redoing everything the text after it, as often
// as the two are alternated. Named runs first, then random ones over the
// whole command set (typing, Enter, Backspace, Delete, both kinds of paste,
// overwrite, block indent, drag-move).
#include <climits>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editor/EditorTestSupport.h"

using namespace editortest;

// Fixture for every test below: a fresh in-memory clipboard backend per test, exceptions from key
// commands collected as text in errors, and helpers that reach undo and redo both through the
// user's keys and through the memo's own methods.
class UndoRedoTest : public MemoTest {
protected:
    // The backend is made before the base setup runs and handed to the clipboard after it, so each
    // test starts with a clipboard that no earlier test has filled.
    void SetUp() override {
        backend = std::make_shared<TMemoryClipboardBackend>();
        MemoTest::SetUp();
        SetClipboardBackend(backend);
        // Redirecting OnException turns a command that raises into a recorded message, so a run
        // carries on to its undo and redo checks and the cases then require errors to be empty.
        Application->OnException = MakeEvent(this, &UndoRedoTest::Raised);
    }
    // The handler is bound to this fixture object, so it is cleared before the base teardown and
    // never outlives the fixture on the global Application.
    void TearDown() override {
        Application->OnException = nullptr;
        MemoTest::TearDown();
    }
    // A key whose command raises reaches the application's handler, not the test.
    void Raised(TObject*, Exception* E) { errors += E->Message() + "; "; }

    // Undo and Redo go through Ctrl+Z and Ctrl+Shift+Z, the keys a user presses; UndoAll and
    // RedoAll call the memo directly.
    void Undo() { Key('Z', ssCtrl); }
    void Redo() { Key('Z', ssCtrl | ssShift); }
    // Each loop stops once nothing is left to undo, or after 10000 steps so a list that never
    // empties cannot hang the test; stopping at the guard is silent, and the text comparison that
    // follows shows the failure.
    void UndoAll() {
        for (int guard = 0; memo->UndoList()->CanUndo() && guard < 10000; ++guard) memo->Undo();
    }
    void RedoAll() {
        // The redo list is asked through the same CanUndo member as the undo list.
        for (int guard = 0; memo->RedoList()->CanUndo() && guard < 10000; ++guard) memo->Redo();
    }
    // Another program's text: plain text only, no block of the editor's own.
    void OfferPlainText(const char* utf8) { backend->SetData({{"text/plain", utf8}}); }
    // The selection-mode commands, as the user gives them.
    void ChooseMode(TTeSelectionMode Mode) {
        // Any mode that is neither column nor line is given as Ctrl+Shift+N.
        Key(Mode == smColumn ? 'C' : Mode == smLine ? 'L' : 'N', ssCtrl | ssShift);
    }
    // Insert is pressed before and after the typing, so the text goes in overwrite mode and the
    // editor is back in insert mode afterwards; this expects it to start in insert mode.
    void Overwrite(const char* utf8) {
        Key(VK_INSERT);
        Type(utf8);
        Key(VK_INSERT);
    }

    // Writes the caret as "(char,line)" and, when a block is selected, its ends, for example
    // "(3,1)[1,1-3,1]"; the random runs use it in their logs.
    std::string Where() const {
        std::ostringstream s;
        TBufferCoord c = memo->CaretXY(), a = memo->BlockBegin(), b = memo->BlockEnd();
        s << "(" << c.Char << "," << c.Line << ")";
        if (memo->SelAvail()) s << "[" << a.Char << "," << a.Line << "-" << b.Char << "," << b.Line << "]";
        return s.str();
    }

    // Shared with the clipboard, so OfferPlainText sets exactly what the next paste reads.
    std::shared_ptr<TMemoryClipboardBackend> backend;
    // Messages from Raised, each followed by "; "; the tests clear it between cases so each check
    // sees only its own case.
    AnsiString errors;
};

// One named run: a start text, the edits, then undo and redo keys with the
// text expected after each.
TEST_F(UndoRedoTest, NamedRunsAlternateBetweenTheTwoTexts) {
    // A start text, the edit made on it, and the text that edit must produce before any undo.
    struct Case {
        const char* name;
        const char* start;
        std::function<void()> edit;
        const char* end;
    };
    // In SetCaretAndSelection the first coordinate is the caret and the other two are the block's
    // ends, the end char excluded: (1,1) to (6,1) selects "hello".
    const Case cases[] = {
        {"typing at the start", "alpha",
         [this] {
             memo->SetCaretXY(BufferCoord(1, 1));
             Type("bc");
         },
         "bcalpha"},
        {"overwrite one char", "one",
         [this] {
             memo->SetCaretXY(BufferCoord(1, 1));
             Overwrite("a");
         },
         "ane"},
        {"overwrite past the end", "ab",
         [this] {
             memo->SetCaretXY(BufferCoord(3, 1));
             Overwrite("c");
         },
         "abc"},
        {"overwrite beyond the end pads", "ab",
         [this] {
             // "ab" has two chars, so putting the caret at char 5 adds blanks at chars 3 and 4
             // before "c" goes in, giving "ab  c"; undo must remove the blanks with the letter.
             memo->SetCaretXY(BufferCoord(5, 1));
             Overwrite("c");
         },
         "ab  c"},
        {"overwrite over the line end", "abc",
         [this] {
             memo->SetCaretXY(BufferCoord(2, 1));
             // "X" and "Y" replace "b" and "c"; once the line end is reached, "Z" and "W" are
             // added rather than replacing anything.
             Overwrite("XYZW");
         },
         "aXYZW"},
        {"typing over a selection", "hello world",
         [this] {
             memo->SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(6, 1));
             Type("X");
         },
         "X world"},
        {"plain paste right after typing", "alpha",
         [this] {
             memo->SetCaretXY(BufferCoord(1, 1));
             Type("X");
             OfferPlainText("QQ");
             // The typed "X" and the paste are separate undo steps, as the single-key test below
             // shows.
             Key('V', ssCtrl);
         },
         "XQQalpha"},
        {"plain paste by Shift+Insert after typing", "alpha",
         [this] {
             memo->SetCaretXY(BufferCoord(3, 1));
             Type("X");
             // The pasted "\n" is stored as "\r\n", so redo must bring back the converted line
             // break.
             OfferPlainText("Q\nR");
             Key(VK_INSERT, ssShift);
         },
         "alXQ\r\nRpha"},
        {"WM_PASTE after typing", "alpha",
         [this] {
             memo->SetCaretXY(BufferCoord(2, 1));
             Type("X");
             OfferPlainText("QQ");
             // WM_PASTE reaches the paste through the window message, not a key.
             SendMessage(memo->Handle(), WM_PASTE, 0, 0);
         },
         "aXQQlpha"},
        {"replacing the selection with undo after typing", "alpha",
         [this] {
             memo->SetCaretXY(BufferCoord(1, 1));
             Type("X");
             static const char kText[] = "QQ";
             // A wParam of 1 in EM_REPLACESEL asks for a replacement that can be undone.
             SendMessage(memo->Handle(), EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(kText));
         },
         "XQQalpha"},
        {"editor paste over a selection", "one two",
         [this] {
             // Copies "one" from the editor itself, then selects "two" (chars 5 to 7) and pastes
             // over it.
             memo->SetCaretAndSelection(BufferCoord(4, 1), BufferCoord(1, 1), BufferCoord(4, 1));
             Key('C', ssCtrl);
             memo->SetCaretAndSelection(BufferCoord(8, 1), BufferCoord(5, 1), BufferCoord(8, 1));
             Key('V', ssCtrl);
         },
         "one one"},
        {"editor paste beyond the line end", "alpha beta\r\n  gamma",
         [this] {
             // The block runs from (4,1) to (4,2), "ha beta\r\n  g"; "  gamma" has seven chars, so
             // pasting at char 10 first adds two blanks.
             memo->SetCaretAndSelection(BufferCoord(4, 2), BufferCoord(4, 1), BufferCoord(4, 2));
             Key('C', ssCtrl);
             memo->SetCaretXY(BufferCoord(10, 2));
             Key('V', ssCtrl);
         },
         "alpha beta\r\n  gamma  ha beta\r\n  g"},
        {"plain paste beyond the line end", "ab",
         [this] {
             // As with the editor's own block, a plain paste at char 5 of "ab" first pads chars 3
             // and 4.
             memo->SetCaretXY(BufferCoord(5, 1));
             OfferPlainText("QQ");
             Key('V', ssCtrl);
         },
         "ab  QQ"},
        {"tab beyond the line end", "ab\r\ncd",
         [this] {
             memo->SetWantTabs(true);
             // Tab at char 5 of "cd" first pads to the caret; the blanks of both the padding and
             // the tab stay in the text and must all go on undo.
             memo->SetCaretXY(BufferCoord(5, 2));
             Key(VK_TAB);
         },
         "ab\r\ncd      "},
        {"delete past the line end joins the next line", "ab\r\ncd",
         [this] {
             // Delete past the end of "ab" fills chars 3 and 4 with blanks and then joins "cd"
             // onto the line, giving "ab  cd".
             memo->SetCaretXY(BufferCoord(5, 1));
             Key(VK_DELETE);
         },
         "ab  cd"},
        {"shift+tab past the line end after a tab above", "ab\r\ncd",
         [this] {
             memo->SetWantTabs(true);
             memo->SetCaretXY(BufferCoord(1, 1));
             Key(VK_TAB);
             // Down keeps the column the tab reached, which lies past the end of "cd"; the
             // expected text shows that Shift+Tab there leaves "cd" as it is.
             Key(VK_DOWN);
             Key(VK_TAB, ssShift);
         },
         "        ab\r\ncd"},
        {"drag-move to a later line", "alpha\r\nbeta",
         [this] {
             memo->SetCaretAndSelection(BufferCoord(3, 1), BufferCoord(1, 1), BufferCoord(3, 1));
             DragSelectionTo(BufferCoord(3, 2));
         },
         "pha\r\nbealta"},
        {"drag-move on the same line", "alpha beta",
         [this] {
             memo->SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(6, 1));
             // Char 11 is the end of the ten-char line; after "alpha" is taken out, the drop lands
             // at the new end, giving " betaalpha".
             DragSelectionTo(BufferCoord(11, 1));
         },
         " betaalpha"},
        {"drag-move of two lines onto the second", "alpha\r\nbeta gamma",
         [this] {
             // "pha\r\nbe" is taken out, which joins "al" with "ta gamma", and goes back in before
             // "gamma", the spot the target named before the move.
             memo->SetCaretAndSelection(BufferCoord(3, 2), BufferCoord(3, 1), BufferCoord(3, 2));
             DragSelectionTo(BufferCoord(6, 2));
         },
         "alta pha\r\nbegamma"},
        {"block indent", "one\r\ntwo\r\nthree",
         [this] {
             // The block ends at char 1 of "three", so only the first two lines are indented.
             memo->SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 1), BufferCoord(1, 3));
             Key('I', ssCtrl | ssShift);
         },
         "        one\r\n        two\r\nthree"},
        {"block unindent of lines with and without blanks", "    one\r\ntwo\r\n  three\r\nfour",
         [this] {
             // Each line loses as many of its leading blanks as it has, up to the shown amount: "
             // one" loses four, "  three" two, and "two" keeps its text.
             memo->SetCaretAndSelection(BufferCoord(1, 4), BufferCoord(1, 1), BufferCoord(1, 4));
             Key('U', ssCtrl | ssShift);
         },
         "one\r\ntwo\r\nthree\r\nfour"},
        {"column block unindent", "ab    cd\r\nef  gh\r\nijkl",
         [this] {
             // In column mode the blanks are taken from the block's left column: "ab    cd" loses
             // its four blanks after "ab", "ef  gh" its two, and "ijkl" lies outside the block.
             ChooseMode(smColumn);
             memo->SetCaretAndSelection(BufferCoord(5, 2), BufferCoord(3, 1), BufferCoord(5, 2));
             Key('U', ssCtrl | ssShift);
         },
         "abcd\r\nefgh\r\nijkl"},
        {"column typing over the whole text after Enter", "alpha beta",
         [this] {
             memo->SetCaretXY(BufferCoord(3, 1));
             // Enter splits the line into "al" and "pha beta"; select-all in column mode and
             // typing "z" then leave "z\r\n", so one undo run has to reverse both the column
             // replacement and the line break.
             Key(VK_RETURN);
             ChooseMode(smColumn);
             Key('A', ssCtrl);
             Type("z");
         },
         "z\r\n"},
        {"column delete over lines shorter than the block", "abcdef\r\nab\r\n\r\nabcdefgh",
         [this] {
             ChooseMode(smColumn);
             // The block covers chars 3 to 5 on all four lines: "abcdef" becomes "abf", "abcdefgh"
             // becomes "abfgh", and the short and empty lines have nothing in the block and stay
             // as they are.
             memo->SetCaretAndSelection(BufferCoord(6, 4), BufferCoord(3, 1), BufferCoord(6, 4));
             Key(VK_DELETE);
         },
         "abf\r\nab\r\n\r\nabfgh"},
        {"column block pasted beyond the line ends and the last line", "ab\r\ncdef\r\ng",
         [this] {
             ChooseMode(smColumn);
             memo->SetCaretAndSelection(BufferCoord(4, 2), BufferCoord(2, 1), BufferCoord(4, 2));
             Key('C', ssCtrl);
             ChooseMode(smNormal);
             memo->SetCaretXY(BufferCoord(4, 3));
             Key('V', ssCtrl);
         },
         "ab\r\ncdef\r\ng  b \r\n   de"},
        {"column paste of another program's lines", "abc\r\nd",
         [this] {
             ChooseMode(smColumn);
             // "X" goes into "abc" at char 3; "d" is padded to char 3 for "Y", and since no third
             // line exists one is added as "  Z".
             memo->SetCaretXY(BufferCoord(3, 1));
             OfferPlainText("X\nY\nZ");
             Key('V', ssCtrl);
         },
         "abXc\r\nd Y\r\n  Z"},
        {"replacing a column block by message", "abcd\r\nef\r\nghij",
         [this] {
             ChooseMode(smColumn);
             // The block covers chars 2 and 3 on three lines; "Q" is put only on the first line,
             // so "abcd" becomes "aQd" while "ef" and "ghij" just lose their chars, giving "e" and
             // "gj".
             memo->SetCaretAndSelection(BufferCoord(4, 3), BufferCoord(2, 1), BufferCoord(4, 3));
             static const char kText[] = "Q";
             SendMessage(memo->Handle(), EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(kText));
         },
         "aQd\r\ne\r\ngj"},
        {"line-mode paste of an empty clipboard after typing", "one",
         [this] {
             memo->SetCaretXY(BufferCoord(1, 1));
             Type("(");
             ChooseMode(smLine);
             OfferPlainText("");
             // The paste of an empty clipboard leaves the text "(one"; undo must still give back
             // the text from before the typed "(".
             Key('V', ssCtrl);
         },
         "(one"},
        {"drag-move of a line block left active", "alpha\r\nbeta\r\ngamma",
         [this] {
             memo->SetCaretAndSelection(BufferCoord(3, 1), BufferCoord(1, 1), BufferCoord(3, 1));
             memo->SetActiveSelectionMode(smLine);
             DragSelectionTo(BufferCoord(3, 3));
         },
         "beta\r\ngaalpha\r\nmma"},
        {"drag-move of a column block left active", "abcd\r\nefgh\r\nijkl",
         [this] {
             memo->SetCaretAndSelection(BufferCoord(3, 2), BufferCoord(2, 1), BufferCoord(3, 2));
             // The column block is "b" and "f"; the expected text shows it dropped as the two
             // lines "b" and "f", splitting "ijkl" into "ijb" and "fkl".
             memo->SetActiveSelectionMode(smColumn);
             DragSelectionTo(BufferCoord(3, 3));
         },
         "acd\r\negh\r\nijb\r\nfkl"},
        {"enter, backspace and delete", "abc\r\ndef",
         [this] {
             memo->SetCaretXY(BufferCoord(2, 1));
             Key(VK_RETURN);
             Key(VK_DELETE);
             memo->SetCaretXY(BufferCoord(1, 3));
             Key(VK_BACK);
         },
         "a\r\ncdef"},
    };
    for (const Case& c : cases) {
        // The mode is reset for every case, since earlier cases choose column or line mode.
        ChooseMode(smNormal);
        memo->SetText(c.start);
        c.edit();
        // A wrong edit stops the test here, because the undo and redo checks would compare against
        // a text that was never made.
        ASSERT_EQ(memo->GetText(), c.end) << c.name;
        // Three rounds check that undo-all and redo-all keep giving the two texts back however
        // often they alternate, not only once.
        for (int round = 0; round < 3; ++round) {
            UndoAll();
            EXPECT_EQ(memo->GetText(), c.start) << c.name << ", undo round " << round;
            RedoAll();
            EXPECT_EQ(memo->GetText(), c.end) << c.name << ", redo round " << round;
        }
        // The errors are checked and cleared for each case, so a message is blamed on the case
        // that raised it.
        EXPECT_EQ(errors, "") << c.name;
        errors.clear();
    }
}

// With trailing blanks trimmed, a delete after a column unindent trims the
// blanks the unindent left, which undo does not put back: the line is then
// shorter than the column the unindent took its blanks from. Undo puts the
// blanks back at the line's end, and redo takes them from there again.
TEST_F(UndoRedoTest, ColumnUnindentRedoneOnALineTrimmedSinceTakesFromTheLineEnd) {
    memo->SetOptions(TTeEditorOptions(kTeDefaultOptions).Include(eoTrimTrailingSpaces));
    memo->SetText("a         \r\nbcdefghi  jk");  // "a" and nine blanks
    ChooseMode(smColumn);
    memo->SetCaretAndSelection(BufferCoord(10, 2), BufferCoord(9, 1), BufferCoord(10, 2));
    Key('U', ssCtrl | ssShift);
    ASSERT_EQ(memo->GetText(), "a       \r\nbcdefghijk");
    ChooseMode(smNormal);
    Key(VK_HOME, ssCtrl);
    Key(VK_DELETE);
    ASSERT_EQ(memo->GetText(), "\r\nbcdefghijk");
    Undo();
    // The first undo gives back the "a" alone; the seven trimmed blanks do not return.
    EXPECT_EQ(memo->GetText(), "a\r\nbcdefghijk");
    Undo();
    // The second undo adds the two unindented blanks at the line's end, "a  ", rather than at char
    // 9, which the one-char line no longer reaches.
    EXPECT_EQ(memo->GetText(), "a  \r\nbcdefghi  jk");
    Redo();
    EXPECT_EQ(memo->GetText(), "a\r\nbcdefghijk");
    Redo();
    EXPECT_EQ(memo->GetText(), "\r\nbcdefghijk");
    EXPECT_EQ(errors, "");
}

// Every short run of the keys that move the caret past a line end and then
// put text there or break the line: undo-all and redo-all give the two texts
// back exactly, blanks included, however often they alternate.
TEST_F(UndoRedoTest, ShortRunsPastLineEndsUndoAndRedoExactly) {
    // A key and the label that names it in a failure report.
    struct Command {
        const char* name;
        std::function<void()> press;
    };
    const Command commands[] = {
        {"\",\"", [this] { Type(","); }},
        {"Enter", [this] { Key(VK_RETURN); }},
        {"Tab", [this] { Key(VK_TAB); }},
        {"End", [this] { Key(VK_END); }},
        {"Right", [this] { Key(VK_RIGHT); }},
        {"Ctrl+T", [this] { Key('T', ssCtrl); }},
        {"Ctrl+N", [this] { Key('N', ssCtrl); }},
        {"Up", [this] { Key(VK_UP); }},
    };
    // Eight commands, so runs of one to four keys number 8 + 64 + 512 + 4096 = 4680 for each start
    // text.
    const int kCommands = static_cast<int>(std::size(commands));
    const char* const starts[] = {"", "a", "ab\r\ncd"};
    // With tabs wanted, Tab edits the text as in the named tab cases instead of leaving it alone.
    memo->SetWantTabs(true);
    int failing = 0;
    std::ostringstream examples;
    for (const char* start : starts) {
        for (int length = 1; length <= 4; ++length) {
            int runs = 1;
            // runs is kCommands raised to the power length, one run for each sequence of that
            // length.
            for (int i = 0; i < length; ++i) runs *= kCommands;
            for (int run = 0; run < runs; ++run) {
                memo->SetText(start);
                memo->SetCaretXY(BufferCoord(1, 1));
                std::string names;
                // The run number is read as digits in base 8, lowest first: run 10 of length 2
                // presses commands[2] and then commands[1], that is Tab, Enter.
                for (int i = 0, code = run; i < length; ++i, code /= kCommands) {
                    const Command& c = commands[code % kCommands];
                    names += std::string(i > 0 ? ", " : "") + c.name;
                    c.press();
                }
                // The end text is taken before any undo, so the redo rounds have a fixed text to
                // return to.
                const AnsiString end = memo->GetText();
                AnsiString undone[2], redone[2];
                for (int round = 0; round < 2; ++round) {
                    UndoAll();
                    undone[round] = memo->GetText();
                    RedoAll();
                    redone[round] = memo->GetText();
                }
                // A run passes only if both rounds give both texts back and nothing raised.
                if (undone[0] == start && undone[1] == start && redone[0] == end && redone[1] == end &&
                    errors.empty())
                    continue;
                // Every failing run is counted, but only the first ten are written out, so the
                // report stays short when many fail.
                if (++failing <= 10)
                    examples << "from \"" << start << "\": " << names << " -> \"" << end << "\"; undone \""
                             << undone[0] << "\", \"" << undone[1] << "\"; redone \"" << redone[0] << "\", \""
                             << redone[1] << "\"; raised \"" << errors << "\"\n";
                // Errors are cleared after each failing run so they are not blamed on the next
                // one; a passing run has none to clear.
                errors.clear();
            }
        }
    }
    EXPECT_EQ(failing, 0) << "runs whose undo or redo differs, the first ones:\n" << examples.str();
}

// Undo and redo may leave the restored text selected, but extending that
// selection with Shift and the arrows, and typing over it, follow the mode the
// user has chosen since.
TEST_F(UndoRedoTest, SelectionAfterUndoAndRedoFollowsTheChosenMode) {
    // A starting edit, the mode the user picks before undoing, whether a redo follows, and the
    // texts expected after the undo or redo and after extending the block and typing.
    struct Case {
        const char* name;
        std::function<void()> edit;
        TTeSelectionMode chosen;  // the mode the user turns to before undoing
        bool redo;
        const char* afterUndoOrRedo;
        const char* afterExtendingAndTyping;  // Shift+Down, Shift+Right, "Y"
    };
    auto selectColumnBlock = [this] {
        ChooseMode(smColumn);
        memo->SetCaretAndSelection(BufferCoord(4, 3), BufferCoord(2, 1), BufferCoord(4, 3));
    };
    // With normal mode chosen, the restored block (2,1)-(4,3) grows by Shift+Down to (4,4) and by
    // Shift+Right to (5,4), the end of the text, so "Y" replaces everything after "a".
    const Case cases[] = {
        {"undo of column typing, normal chosen", [&] { selectColumnBlock(); Type("X"); }, smNormal, false,
         "abcd\r\nefgh\r\nijkl\r\nmnop", "aY"},
        {"undo of a column delete, normal chosen", [&] { selectColumnBlock(); Key(VK_DELETE); }, smNormal, false,
         "abcd\r\nefgh\r\nijkl\r\nmnop", "aY"},
        {"undo of column typing, column kept", [&] { selectColumnBlock(); Type("X"); }, smColumn, false,
         "abcd\r\nefgh\r\nijkl\r\nmnop", "aY\r\ne\r\ni\r\nm"},
        {"undo of a column delete, line chosen", [&] { selectColumnBlock(); Key(VK_DELETE); }, smLine, false,
         "abcd\r\nefgh\r\nijkl\r\nmnop", "Y"},
        {"redo of column typing, normal chosen", [&] { selectColumnBlock(); Type("X"); }, smNormal, true,
         "aXd\r\neh\r\nil\r\nmnop", "aXd\r\neh\r\nilYp"},
        // The restored block's ends share a char, which in column mode selects
        // nothing: Shift+Down starts a new block from the caret.
        {"undo of normal typing, column chosen",
         [&] {
             // A normal block from (2,1) to (2,2), "bcd\r\ne", is replaced by "X"; after undo in
             // column mode the block's ends both sit at char 2, so the new block covers "f" and
             // "j", leaving "eYgh" and "ikl".
             memo->SetCaretAndSelection(BufferCoord(2, 2), BufferCoord(2, 1), BufferCoord(2, 2));
             Type("X");
         },
         smColumn, false, "abcd\r\nefgh\r\nijkl\r\nmnop", "abcd\r\neYgh\r\nikl\r\nmnop"},
    };
    for (const Case& c : cases) {
        ChooseMode(smNormal);
        memo->SetText("abcd\r\nefgh\r\nijkl\r\nmnop");
        c.edit();
        // The mode is chosen after the edit and before the undo, so it is the mode the undo must
        // leave active.
        ChooseMode(c.chosen);
        Undo();
        if (c.redo) Redo();
        EXPECT_EQ(memo->GetText(), c.afterUndoOrRedo) << c.name;
        // Undo and redo may restore a block, but the active mode they leave has to be the one
        // chosen.
        EXPECT_EQ(static_cast<int>(memo->ActiveSelectionMode()), static_cast<int>(c.chosen)) << c.name;
        Key(VK_DOWN, ssShift);
        Key(VK_RIGHT, ssShift);
        Type("Y");
        EXPECT_EQ(memo->GetText(), c.afterExtendingAndTyping) << c.name;
    }
}

TEST_F(UndoRedoTest, EachKeyUndoesAndRedoesOneStep) {
    // "alpha", type "bc" at the start: undo, redo, undo, redo by the keys.
    memo->SetText("alpha");
    memo->SetCaretXY(BufferCoord(1, 1));
    Type("bc");
    // Typing "bc" is one undo step, so every key toggles between the two whole texts; the list
    // starts with "alpha" because an undo comes first.
    const char* expected[] = {"alpha", "bcalpha", "alpha", "bcalpha", "alpha", "bcalpha"};
    for (int i = 0; i < 6; ++i) {
        // Even keys undo and odd keys redo.
        if (i % 2 == 0) Undo();
        else Redo();
        EXPECT_EQ(memo->GetText(), expected[i]) << "key " << i;
    }
    // Overwrite "a" over "one": undo and redo replace, never insert.
    memo->SetText("one");
    memo->SetCaretXY(BufferCoord(1, 1));
    Overwrite("a");
    const char* overwritten[] = {"one", "ane", "one", "ane"};
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0) Undo();
        else Redo();
        EXPECT_EQ(memo->GetText(), overwritten[i]) << "overwrite key " << i;
    }
    // A paste right after typing: two undos give the start text back, the
    // user's own letters included.
    memo->SetText("alpha");
    memo->SetCaretXY(BufferCoord(1, 1));
    Type("X");
    OfferPlainText("QQ");
    Key('V', ssCtrl);
    EXPECT_EQ(memo->GetText(), "XQQalpha");
    Undo();
    EXPECT_EQ(memo->GetText(), "Xalpha");
    Undo();
    EXPECT_EQ(memo->GetText(), "alpha");
    // The pad that overwrite typing added beyond the end goes with its letter.
    memo->SetText("ab");
    memo->SetCaretXY(BufferCoord(3, 1));
    Overwrite("c");
    EXPECT_EQ(memo->GetText(), "abc");
    Undo();
    EXPECT_EQ(memo->GetText(), "ab");
    // One undo of a drag-move gives the text back in its place, once.
    memo->SetText("alpha\r\nbeta");
    memo->SetCaretAndSelection(BufferCoord(3, 1), BufferCoord(1, 1), BufferCoord(3, 1));
    DragSelectionTo(BufferCoord(3, 2));
    EXPECT_EQ(memo->GetText(), "pha\r\nbealta");
    Undo();
    EXPECT_EQ(memo->GetText(), "alpha\r\nbeta");
    Redo();
    EXPECT_EQ(memo->GetText(), "pha\r\nbealta");
}

// Random runs over the whole command set, with selections in each of the
// three modes. A run is replayed from its seed; a failure is reported for the
// shortest failing prefix of the run, with the positions and texts of each
// command.
class RandomUndoRedoTest : public UndoRedoTest {
protected:
    // What one run made: the start and end texts, the text after each of two undo-all and redo-all
    // rounds, the raised messages, and the log.
    struct Outcome {
        AnsiString start, end, afterUndo[2], afterRedo[2], errors;
        std::string log;
        // True only if both rounds give both texts back and nothing was raised.
        bool Inverse() const {
            return afterUndo[0] == start && afterUndo[1] == start && afterRedo[0] == end && afterRedo[1] == end &&
                   errors.empty();
        }
    };

    // Uses the selection mode's value as an index into "NLC"; when the active mode differs, a
    // second letter follows a slash, as in " N/C".
    std::string Mode() const {
        static const char kLetters[] = "NLC";
        std::string s = " ";
        s += kLetters[memo->SelectionMode()];
        if (memo->ActiveSelectionMode() != memo->SelectionMode()) s += std::string("/") + kLetters[memo->ActiveSelectionMode()];
        return s;
    }

    // The run is fixed by its seed: every draw, from the start text and step count to each
    // command, comes from rng in the same order whatever StepLimit and Logging are, so a shorter
    // limit replays exactly the first commands of the full run.
    Outcome Run(unsigned Seed, int StepLimit, int& Steps, bool Logging) {
        static const char* const kWords[] = {"a", "xy", "  q", "Tab", "zz z"};
        static const char* const kPastes[] = {"", "P", "QQ", "one\ntwo", "\nline\n", "  lead", "a\r\n\r\nb c\r\n"};
        std::mt19937 rng(Seed);
        // pick(n) gives 0 to n - 1, so n must be at least 1; the position helpers take the larger
        // of the line count and 1 to keep it so.
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        auto anyMode = [&pick] { return static_cast<TTeSelectionMode>(pick(3)); };
        // Takes a 1-based line and gives 0 for a line past the last one.
        auto lineLength = [this](int line) {
            return line <= memo->Lines()->Count() ? static_cast<int>(memo->Lines()->Strings(line - 1).size()) : 0;
        };
        // Beyond the end of a line too, where typing and pasting pad.
        auto anyPos = [&]() {
            // On "one" a line length of 3 gives pick(6), so chars 1 to 6: char 4 is just after the
            // end, and 5 and 6 lie past it.
            int line = 1 + pick(std::max(memo->Lines()->Count(), 1));
            return BufferCoord(1 + pick(lineLength(line) + 3), line);
        };
        auto inTextPos = [&]() {
            int line = 1 + pick(std::max(memo->Lines()->Count(), 1));
            // Gives chars 1 to length + 1, so the position never lies past the line end.
            return BufferCoord(1 + pick(lineLength(line) + 1), line);
        };
        // The user picks a mode and makes a block (column blocks may reach past
        // line ends, now and then everything is selected); now and then the
        // block shows in another mode than the chosen one, as one left by an
        // undo or set by a program.
        auto select = [&]() {
            const TTeSelectionMode mode = anyMode();
            memo->SetSelectionMode(mode);
            // One time in eight the whole text is selected.
            if (pick(8) == 0) {
                memo->SelectAll();
            } else {
                // Only column blocks draw their ends from past the line ends; normal and line
                // blocks stay inside the text.
                TBufferCoord a = mode == smColumn ? anyPos() : inTextPos();
                TBufferCoord b = mode == smColumn ? anyPos() : inTextPos();
                // The caret is put at the second end, b.
                memo->SetCaretAndSelection(b, a, b);
            }
            // One time in six the active mode is drawn again, apart from the chosen one.
            if (pick(6) == 0) memo->SetActiveSelectionMode(anyMode());
        };
        auto caretTo = [&](const TBufferCoord& p) {
            memo->SetCaretXY(p);
            // The mode is drawn after the caret is placed, so the next paste or typing also meets
            // a random chosen mode.
            memo->SetSelectionMode(anyMode());
        };
        memo->SetSelectionMode(smNormal);
        // One of two start texts: four lines with leading blanks and an empty line, or a single
        // word.
        memo->SetText(pick(2) ? "alpha beta\r\n  gamma\r\n\r\ndelta" : "one");
        memo->SetCaretXY(BufferCoord(1, 1));
        errors.clear();
        Outcome out;
        out.start = memo->GetText();
        // The log is written only for a run that is being reported.
        std::ostringstream log, none;
        // The bad bit makes writes to none do nothing, so note() can always be streamed into
        // whether or not logging is on.
        none.setstate(std::ios::badbit);
        // Each log entry starts with the position and the mode from just before the command.
        auto note = [&]() -> std::ostream& {
            if (!Logging) return none;
            return log << Where() << Mode();
        };
        // The step count is drawn before the limit applies, so the draws match between the full
        // run and each shorter replay.
        Steps = 1 + pick(12);
        for (int s = 0; s < std::min(Steps, StepLimit); ++s) {
            // Fifteen cases; pick gives 14 for the default.
            switch (pick(15)) {
                case 0:
                    caretTo(anyPos());
                    note() << " type";
                    Type(kWords[pick(5)]);
                    break;
                case 1:
                    if (pick(2)) caretTo(anyPos());
                    else select();
                    note() << " enter";
                    Key(VK_RETURN);
                    break;
                case 2:
                    caretTo(inTextPos());
                    note() << " backspace";
                    Key(VK_BACK);
                    break;
                case 3:
                    caretTo(inTextPos());
                    note() << " delete";
                    Key(VK_DELETE);
                    break;
                case 4: {
                    if (pick(2)) caretTo(anyPos());
                    else select();
                    // kPastes has seven entries, so pick(7) can give each of them, the empty one
                    // included.
                    const char* text = kPastes[pick(7)];
                    note() << " plain paste of \"" << text << "\"";
                    OfferPlainText(text);
                    Key('V', ssCtrl);
                    break;
                }
                case 5:
                    select();
                    // This entry is finished by the note() call after the caret or block for the
                    // paste is set, so both positions end up on one log line.
                    note() << " copy, paste at ";
                    Key('C', ssCtrl);
                    if (pick(2)) caretTo(anyPos());
                    else select();
                    note();
                    Key('V', ssCtrl);
                    break;
                case 6:
                    caretTo(anyPos());
                    note() << " overwrite";
                    Overwrite(kWords[pick(5)]);
                    break;
                case 7:
                    select();
                    note() << " type over the selection";
                    Type(kWords[pick(5)]);
                    break;
                case 8:
                    select();
                    note() << " block indent";
                    Key('I', ssCtrl | ssShift);
                    break;
                case 9: {
                    select();
                    TBufferCoord to = inTextPos();
                    note() << " drag-move to (" << to.Char << "," << to.Line << ")";
                    // Without a block there is nothing to drag, so the step changes no text.
                    if (memo->SelAvail()) DragSelectionTo(to);
                    break;
                }
                case 10:
                    select();
                    note() << " backspace over the selection";
                    Key(VK_BACK);
                    break;
                case 11:
                    select();
                    note() << " cut";
                    Key('X', ssCtrl);
                    break;
                case 12: {
                    // This case places the caret directly instead of through caretTo, so the
                    // column mode set on the next line is the one the paste sees.
                    memo->SetCaretXY(anyPos());
                    memo->SetSelectionMode(smColumn);
                    const char* text = kPastes[pick(7)];
                    note() << " column paste of \"" << text << "\"";
                    OfferPlainText(text);
                    Key('V', ssCtrl);
                    break;
                }
                case 13:
                    select();
                    note() << " tab over the selection";
                    Key(VK_TAB);
                    break;
                default:
                    // Typing after the undo leaves nothing to redo.
                    note() << " undo, type at ";
                    // Undoing one step and then typing drops whatever the undo could have redone,
                    // so the final redo-all must go only as far as the new typing.
                    Undo();
                    caretTo(anyPos());
                    note();
                    Type(kWords[pick(5)]);
                    break;
            }
            // The text after each command, which lets a report show where the texts began to
            // differ.
            if (Logging) log << " -> \"" << memo->GetText() << "\"\n";
        }
        out.end = memo->GetText();
        // Two rounds, as in the named runs, to catch an undo that works once but not after a redo.
        for (int round = 0; round < 2; ++round) {
            UndoAll();
            out.afterUndo[round] = memo->GetText();
            RedoAll();
            out.afterRedo[round] = memo->GetText();
        }
        out.errors = errors;
        out.log = log.str();
        return out;
    }
};

TEST_F(RandomUndoRedoTest, UndoAllGivesTheStartAndRedoAllTheEnd) {
    // Ten thousand seeds, each a full random run.
    const unsigned kFirstSeed = 1, kLastSeed = 10000;
    memo->SetWantTabs(true);
    int failed = 0;
    // The search stops after ten failing seeds.
    for (unsigned seed = kFirstSeed; seed <= kLastSeed && failed < 10; ++seed) {
        int steps = 0;
        // The first pass runs without logging, and only a failing seed is replayed.
        if (Run(seed, INT_MAX, steps, false).Inverse()) continue;
        ++failed;
        // Prefixes are replayed from one command up and the first that fails is reported; since
        // the run is fixed by its seed, the prefix of full length fails if no shorter one does.
        for (int limit = 1; limit <= steps; ++limit) {
            // The replay draws the same step count, which is already known.
            int ignored = 0;
            const Outcome out = Run(seed, limit, ignored, true);
            if (out.Inverse()) continue;
            ADD_FAILURE() << "seed " << seed << ", first " << limit << " commands:\n"
                          << out.log << "start \"" << out.start << "\", undone \"" << out.afterUndo[0] << "\", \""
                          << out.afterUndo[1] << "\"; end \"" << out.end << "\", redone \"" << out.afterRedo[0]
                          << "\", \"" << out.afterRedo[1] << "\"; raised \"" << out.errors << "\"";
            // Only the shortest failing prefix of each seed is reported.
            break;
        }
    }
}
