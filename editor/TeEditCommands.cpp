// The editing commands: the command processor, the text primitives (delete
// the selection, insert in normal, line or column mode), the selected text,
// the clipboard with its private format, drag-and-drop editing and bookmarks
// by command.
#include <algorithm>
#include <climits>
#include <cstring>

#include "editor/TeEdit.h"
#include "editor/TeEditGuards.h"
#include "editor/TeEditWordWrap.h"
#include "platform/gui/Clipboard.h"

namespace {
// The format is registered on the first call only, through a function-local static, and that
// handle is returned on every later call; ClipboardWrite and PasteFromClipboard both go through
// here, so the writer and the reader use the same private format.
TClipboardFormat EditorClipboardFormat() {
    static const TClipboardFormat format = RegisterClipboardFormat("TeEdit Control Block Type");
    return format;
}

// Only spaces and tabs are stripped from the end; other control characters stay. Example: "ab \t "
// gives "ab", and an all-blank string gives "".
AnsiString TrimTrailing(const AnsiString& s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return s.substr(0, n);
}
}  // namespace

void TCustomTeEdit::BeginUndoBlock() { undoList_->BeginBlock(); }
void TCustomTeEdit::EndUndoBlock() { undoList_->EndBlock(); }
// The undo and redo lists are locked together and must be unlocked together by UnlockUndo.
// DragDrop brackets SetSelText with this pair and then adds its own insert record.
void TCustomTeEdit::LockUndo() {
    undoList_->Lock();
    redoList_->Lock();
}
void TCustomTeEdit::UnlockUndo() {
    undoList_->Unlock();
    redoList_->Unlock();
}

// ---------------------------------------------------------------------------
// Measures

int TCustomTeEdit::LeftSpaces(const AnsiString& Line) const {
    // Without eoAutoIndent the indent width is zero, so DoLineBreak and DoBackspace carry no
    // indentation over from neighbouring lines.
    if (!options_.Contains(eoAutoIndent)) return 0;
    int w = 0;
    // Counts leading characters with codes 1 to 32 (controls and space), with a tab worth
    // tabWidth_ columns. Example: with tabWidth_ 4, "\t  x" gives 6.
    for (char c : Line) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 1 || u > 32) break;
        w += c == '\t' ? tabWidth_ : 1;
    }
    return w;
}

// Tabs are used only when asked for, allowed by the options, and the width reaches one tab.
// Example: CharCount 10 with tabWidth_ 4 gives two tabs and two spaces. A width below one tab
// gives spaces only, and a negative count gives an empty string.
AnsiString TCustomTeEdit::GetLeftSpacing(int CharCount, bool WantTabs) const {
    if (WantTabs && !options_.Contains(eoTabsToSpaces) && CharCount >= tabWidth_)
        return AnsiString(static_cast<size_t>(CharCount / tabWidth_), '\t') +
               AnsiString(static_cast<size_t>(CharCount % tabWidth_), ' ');
    return AnsiString(static_cast<size_t>(std::max(CharCount, 0)), ' ');
}

// Line writes that should respect eoTrimTrailingSpaces go through here; the direct SetStrings
// calls elsewhere in this file keep trailing blanks.
void TCustomTeEdit::SetLineWithTrim(int Index0, const AnsiString& S) {
    lines_->SetStrings(Index0, options_.Contains(eoTrimTrailingSpaces) ? TrimTrailing(S) : S);
}

// ---------------------------------------------------------------------------
// Selected text

AnsiString TCustomTeEdit::SelText() {
    // Lines and chars are 1-based, so each index into a string subtracts one. Without a selection
    // the result is empty.
    if (!SelAvail()) return "";
    TBufferCoord bb = BlockBegin(), be = BlockEnd();
    AnsiString result;
    switch (activeSelectionMode_) {
        case smNormal: {
            // On a single line the slice runs from bb.Char for be.Char - bb.Char chars; substr
            // clamps the length at the line's end. Example: "hello" with chars 2 to 4 gives "el".
            // A block that starts beyond the line's end gives "".
            if (bb.Line == be.Line) {
                AnsiString s = lines_->Strings(bb.Line - 1);
                if (bb.Char <= static_cast<int>(s.size()))
                    result = s.substr(static_cast<size_t>(bb.Char - 1), static_cast<size_t>(be.Char - bb.Char));
                return result;
            }
            // A block over several lines joins its parts with CRLF: the first line from bb.Char
            // on, every middle line whole, and the last line up to be.Char - 1, clamped to its
            // length.
            AnsiString first = lines_->Strings(bb.Line - 1);
            if (bb.Char <= static_cast<int>(first.size())) result = first.substr(static_cast<size_t>(bb.Char - 1));
            for (int l = bb.Line + 1; l < be.Line; ++l) result += "\r\n" + lines_->Strings(l - 1);
            AnsiString last = lines_->Strings(be.Line - 1);
            result += "\r\n" + last.substr(0, std::min(static_cast<size_t>(be.Char - 1), last.size()));
            return result;
        }
        // In line mode every line is taken whole. A CRLF follows each line except the text's very
        // last line, so a block that reaches the end has no trailing break.
        case smLine:
            for (int l = bb.Line; l <= be.Line; ++l) {
                result += lines_->Strings(l - 1);
                if (l < lines_->Count()) result += "\r\n";
            }
            return result;
        case smColumn: {
            // The two corners of a column block can be in either order, so the left and right
            // edges come from min and max.
            int lo = std::min(bb.Char, be.Char), hi = std::max(bb.Char, be.Char);
            for (int l = bb.Line; l <= be.Line; ++l) {
                AnsiString s = lines_->Strings(l - 1);
                AnsiString piece;
                if (lo <= static_cast<int>(s.size())) piece = s.substr(static_cast<size_t>(lo - 1), static_cast<size_t>(hi - lo));
                // Without trimming, every row is padded with spaces to the full block width, so a
                // copied column stays rectangular. Example: with edges 3 and 6, a line "ab" gives
                // three spaces.
                if (!options_.Contains(eoTrimTrailingSpaces) && static_cast<int>(piece.size()) < hi - lo)
                    piece.append(static_cast<size_t>(hi - lo) - piece.size(), ' ');
                if (l > bb.Line) result += "\r\n";
                result += piece;
            }
            return result;
        }
    }
    return result;
}

// With no selection, the block is collapsed at the caret and the mode is reset to selectionMode_,
// so Value goes in at the caret. The deletion is recorded first, while the old text can still be
// read. The insert is recorded after the primitive. When whole lines are recorded, the primitive
// records everything itself.
void TCustomTeEdit::SetSelText(const AnsiString& Value) {
    TTeUndoBlock block(this);
    if (!SelAvail()) {
        activeSelectionMode_ = selectionMode_;
        blockBegin_ = blockEnd_ = CaretXY();
    }
    const bool wholeLines = RecordBlockReplaced(activeSelectionMode_, Value);
    // The start is captured before the primitive collapses the block onto the caret, because the
    // insert record needs it.
    TBufferCoord start = BlockBegin();
    TBufferCoord end = BlockEnd();
    blockBegin_ = start;
    blockEnd_ = end;
    SetSelTextPrimitive(Value);
    // After the primitive, blockEnd_ is the caret just after the new text, so the record spans
    // exactly what went in. Nothing is recorded for an empty Value.
    if (!Value.empty() && !wholeLines) undoList_->AddChange(urInsert, start, blockEnd_, "", smNormal);
}

void TCustomTeEdit::SetSelTextPrimitive(const AnsiString& Value) {
    // The active selection mode doubles as the paste mode, and the change is recorded in the undo
    // list.
    SetSelTextPrimitiveEx(activeSelectionMode_, Value.c_str(), true);
}

// BB and BE come in as the block's begin and end. Every mode here changes the lines and moves the
// caret, but records nothing in the undo list; the callers do that.
void TCustomTeEdit::DeleteSelection(const TBufferCoord& BB, const TBufferCoord& BE) {
    switch (activeSelectionMode_) {
        case smNormal:
            if (lines_->Count() > 0) {
                AnsiString first = lines_->Strings(BB.Line - 1);
                AnsiString last = lines_->Strings(BE.Line - 1);
                // The head of the first line is padded with spaces up to BB.Char - 1 when the
                // block starts beyond that line's end. The tail is what follows BE.Char - 1 on the
                // last line.
                AnsiString head = first.substr(0, std::min(static_cast<size_t>(BB.Char - 1), first.size()));
                if (static_cast<int>(head.size()) < BB.Char - 1) head.append(static_cast<size_t>(BB.Char - 1) - head.size(), ' ');
                AnsiString tail = BE.Char - 1 < static_cast<int>(last.size()) ? last.substr(static_cast<size_t>(BE.Char - 1)) : "";
                AnsiString joined = head + tail;
                if (BE.Line > BB.Line) lines_->DeleteLines(BB.Line, BE.Line - BB.Line);
                if (options_.Contains(eoScrollPastEol) && options_.Contains(eoTrimTrailingSpaces))
                    joined = TrimTrailing(joined);
                lines_->SetStrings(BB.Line - 1, joined);
            }
            InternalSetCaretXY(BB);
            // Marks and plugins learn of the lines removed. A deletion within one line passes a
            // count of zero, which DoLinesDeleted ignores.
            DoLinesDeleted(BB.Line, BE.Line - BB.Line);
            break;
        case smColumn: {
            // Each line loses the chars from lo to hi - 1 where it reaches lo; shorter lines keep
            // their text. The line count does not change, so no deletion is reported, and the
            // caret goes to the left edge on the last line.
            int lo = std::min(BB.Char, BE.Char), hi = std::max(BB.Char, BE.Char);
            for (int l = BB.Line; l <= BE.Line; ++l) {
                AnsiString s = lines_->Strings(l - 1);
                if (lo <= static_cast<int>(s.size()))
                    s.erase(static_cast<size_t>(lo - 1), static_cast<size_t>(hi - lo));
                SetLineWithTrim(l - 1, s);
            }
            InternalSetCaretXY(BufferCoord(lo, BE.Line));
            break;
        }
        case smLine:
            if (BE.Line == lines_->Count()) {
                lines_->SetStrings(BE.Line - 1, "");
                if (BE.Line > BB.Line) lines_->DeleteLines(BB.Line - 1, BE.Line - BB.Line);
            } else {
                lines_->DeleteLines(BB.Line - 1, BE.Line - BB.Line + 1);
            }
            InternalSetCaretXY(BufferCoord(1, BB.Line));
            DoLinesDeleted(BB.Line, BE.Line - BB.Line + 1);
            break;
    }
}

// Text put in beyond a line's end is preceded by blanks up to its column;
// undo takes them away with the text.
void TCustomTeEdit::RecordPadding(const TBufferCoord& At) {
    // Lines outside the text are ignored. A point at len + 1 sits right after the end and needs no
    // record. Example: on a line of length 3, a point at char 7 records spaces added from char 4
    // to char 6.
    if (At.Line < 1 || At.Line > lines_->Count()) return;
    const int len = LengthOfLine(At.Line);
    if (At.Char > len + 1)
        undoList_->AddChange(urSpacesAdded, BufferCoord(len + 1, At.Line), BufferCoord(At.Char - 1, At.Line), "",
                             smNormal);
}

// Returns the number of line breaks in Value, which equals the lines added. The caret is moved to
// just after the inserted text, at its own original line offset. pieces[0] is used unguarded, so
// SplitLines is relied on to return at least one piece. Example: "abcd" with the caret at 3 and
// Value "X\r\nY" gives "abX" and "Ycd", with the caret at char 2 of the new line.
int TCustomTeEdit::InsertNormal(const AnsiString& Value, TBufferCoord& Caret) {
    std::vector<AnsiString> pieces = SplitLines(Value);
    if (lines_->Count() == 0) lines_->Add("");
    // A caret below the last line gets just one empty line appended, and the caret is pulled onto
    // it however far down it was.
    if (Caret.Line > lines_->Count()) {
        lines_->Add("");
        Caret.Line = lines_->Count();
    }
    AnsiString line = lines_->Strings(Caret.Line - 1);
    AnsiString left = line.substr(0, std::min(static_cast<size_t>(Caret.Char - 1), line.size()));
    // A caret beyond the line's end is reached by padding the left part with spaces.
    // RecordPadding, called before this, records those same blanks for undo.
    if (static_cast<int>(left.size()) < Caret.Char - 1) left.append(static_cast<size_t>(Caret.Char - 1) - left.size(), ' ');
    AnsiString right = Caret.Char - 1 < static_cast<int>(line.size()) ? line.substr(static_cast<size_t>(Caret.Char - 1)) : "";
    int breaks = static_cast<int>(pieces.size()) - 1;
    if (breaks == 0) {
        lines_->SetStrings(Caret.Line - 1, left + pieces[0] + right);
    } else {
        // Several pieces: the first piece ends the caret line, blank lines are inserted after it,
        // and each is filled in turn. The part that was right of the caret follows the last piece.
        lines_->SetStrings(Caret.Line - 1, left + pieces[0]);
        lines_->InsertLines(Caret.Line, breaks);
        for (int i = 1; i <= breaks; ++i) {
            ++Caret.Line;
            StatusChanged(scCaretY);
            AnsiString s = pieces[static_cast<size_t>(i)];
            if (i == breaks) s += right;
            lines_->SetStrings(Caret.Line - 1, s);
        }
    }
    AnsiString lastLine = lines_->Strings(Caret.Line - 1);
    // The caret ends just before the carried-over right part. Example: a last line "Ycd" with
    // right part "cd" gives 3 + 1 - 2 = 2. With trimming, the right part's length without its
    // trailing blanks is used. With no right part, the line's expanded length plus one is used.
    if (options_.Contains(eoTrimTrailingSpaces)) {
        if (!right.empty())
            Caret.Char = static_cast<int>(lastLine.size()) + 1 - static_cast<int>(TrimTrailing(right).size());
        else
            Caret.Char = lines_->GetExpandedStringLength(Caret.Line - 1) + 1;
    } else {
        Caret.Char = static_cast<int>(lastLine.size()) + 1 - static_cast<int>(right.size());
    }
    StatusChanged(scCaretX);
    return breaks;
}

int TCustomTeEdit::InsertLine(const AnsiString& Value, TBufferCoord& Caret) {
    std::vector<AnsiString> pieces = SplitLines(Value);
    Caret.Char = 1;
    int count = 0;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        lines_->Insert(Caret.Line - 1, pieces[i]);
        ++Caret.Line;
        ++count;
        StatusChanged(scCaretY);
    }
    const AnsiString& last = pieces.back();
    if (Caret.Line > lines_->Count()) {
        lines_->Add(last);
    } else {
        AnsiString s = last + lines_->Strings(Caret.Line - 1);
        SetLineWithTrim(Caret.Line - 1, s);
    }
    // The caret is left just after the last piece on the line it joined.
    Caret.Char = static_cast<int>(last.size()) + 1;
    return count;
}

// Each piece goes in at the same column insertPos on successive lines, so a block keeps its shape.
// Returns the count of lines appended below the text's end. The caret ends right after the last
// piece.
int TCustomTeEdit::InsertColumn(const AnsiString& Value, TBufferCoord& Caret, bool AddToUndoList) {
    std::vector<AnsiString> pieces = SplitLines(Value);
    int insertPos = Caret.Char;
    int added = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const AnsiString& piece = pieces[i];
        if (i > 0) {
            ++Caret.Line;
            StatusChanged(scCaretY);
        }
        if (Caret.Line > lines_->Count()) {
            // With recording on, a line break at the end of the current last line is recorded
            // before each appended line, so undo can remove the lines that were added.
            if (AddToUndoList && lines_->Count() > 0) {
                TBufferCoord eol = BufferCoord(LengthOfLine(lines_->Count()) + 1, lines_->Count());
                undoList_->AddChange(urLineBreak, eol, eol, "", smNormal);
            }
            // An appended line gets insertPos - 1 leading spaces and then goes through
            // SetLineWithTrim, so a blank piece can trim down to an empty line.
            lines_->Add(AnsiString(static_cast<size_t>(insertPos - 1), ' ') + piece);
            SetLineWithTrim(Caret.Line - 1, lines_->Strings(Caret.Line - 1));
            ++added;
        } else {
            AnsiString s = lines_->Strings(Caret.Line - 1);
            // On an existing line that is too short, the blanks needed to reach insertPos are
            // recorded before the line is padded.
            if (AddToUndoList) RecordPadding(BufferCoord(insertPos, Caret.Line));
            if (static_cast<int>(s.size()) < insertPos - 1) {
                s.append(static_cast<size_t>(insertPos - 1) - s.size(), ' ');
                s += piece;
            } else {
                s.insert(static_cast<size_t>(insertPos - 1), piece);
            }
            SetLineWithTrim(Caret.Line - 1, s);
        }
        // One paste record per line covers the piece's width at insertPos; an empty piece gives a
        // record with equal ends.
        if (AddToUndoList)
            undoList_->AddChange(urPaste, BufferCoord(insertPos, Caret.Line),
                                 BufferCoord(insertPos + static_cast<int>(piece.size()), Caret.Line), "",
                                 activeSelectionMode_);
    }
    Caret.Char = insertPos + static_cast<int>(pieces.back().size());
    StatusChanged(scCaretX);
    return added;
}

bool TCustomTeEdit::RecordsWholeLines(TTeSelectionMode PasteMode, const AnsiString& Value) const {
    // True when a line or column selection is to be replaced, or when a non-empty text goes in in
    // line or column mode; the change is then recorded as whole lines. Examples: a normal
    // selection with a normal paste gives false. No selection with a column paste of "x" gives
    // true. A line paste of "" with no selection gives false.
    return (SelAvail() && activeSelectionMode_ != smNormal) || (PasteMode != smNormal && !Value.empty());
}

bool TCustomTeEdit::RecordBlockReplaced(TTeSelectionMode PasteMode, const AnsiString& Value) {
    const bool wholeLines = RecordsWholeLines(PasteMode, Value);
    // The selection's text is recorded as deleted only in the part-recording case. This must run
    // before the primitive changes the block, because SelText reads it.
    if (SelAvail() && !wholeLines)
        undoList_->AddChange(urDelete, blockBegin_, blockEnd_, SelText(), activeSelectionMode_);
    return wholeLines;
}

void TCustomTeEdit::DeleteBlockRecorded() {
    // With an empty text, the whole-lines case arises only for a line or column selection; the
    // primitive then records the change itself.
    if (RecordsWholeLines(activeSelectionMode_, "")) {
        SetSelTextPrimitive("");
        return;
    }
    TBufferCoord anchor = blockBegin_, end = blockEnd_;
    AnsiString text = SelText();
    // The record kind shows which way the block was made: its anchor is at or after its end when
    // it was built backwards.
    bool afterCaret = anchor.Line > end.Line || (anchor.Line == end.Line && anchor.Char >= end.Char);
    SetSelTextPrimitive("");
    undoList_->AddChange(afterCaret ? urDeleteAfterCaret : urDelete, anchor, end, text, activeSelectionMode_);
}

// Steps run in order under a paint lock and a lines update lock: capture the lines if whole lines
// are recorded, delete the selection, collapse the block at the caret, insert by mode, report
// inserted lines, set the caret, and finally record the captured lines against the result. A null
// Value counts as empty.
void TCustomTeEdit::SetSelTextPrimitiveEx(TTeSelectionMode PasteMode, const char* Value, bool AddToUndoList) {
    TTePaintLock lock(this);
    TUpdateLock update(lines_);
    AnsiString text = Value ? Value : "";
    // A column or line block is cut out and put in line by line, padding here
    // and there; undo restores the lines it touched as they were, so those
    // lines are what gets recorded.
    TWholeLines whole;
    const bool wholeLines = AddToUndoList && RecordsWholeLines(PasteMode, text);
    if (wholeLines) {
        // Nothing below the block's last line plus the lines of the text is
        // touched: the lines after it only move.
        const int last = (SelAvail() ? BlockEnd().Line : caretY_) + 1 +
                         static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }));
        whole = CaptureLines(SelAvail() ? BlockBegin().Line : caretY_, last);
    }
    // Parts are recorded only when recording is on and the change is not recorded as whole lines.
    // RecordPadding and InsertColumn then add their own records.
    const bool recordParts = AddToUndoList && !wholeLines;
    TBufferCoord bb = BlockBegin(), be = BlockEnd();
    if (SelAvail()) {
        DeleteSelection(bb, be);
        // What replaces a column block starts at its left edge, whichever
        // corner the block was made from.
        if (activeSelectionMode_ == smColumn) bb.Char = std::min(bb.Char, be.Char);
        InternalSetCaretXY(bb);
    }
    // From here on SelAvail is false, so the insert functions see a collapsed block at the caret.
    blockBegin_ = blockEnd_ = CaretXY();
    if (!text.empty()) {
        // An empty text has its one empty line, so that blanks put in before
        // the text are recorded on it.
        if (lines_->Count() == 0) lines_->Add("");
        TBufferCoord caret = CaretXY();
        // Padding is recorded for normal mode only, before InsertNormal fills the gap. Column mode
        // records its own padding per line.
        if (recordParts && PasteMode == smNormal) RecordPadding(caret);
        int startLine = caret.Line;
        bool afterColumnOne = caret.Char > 1;
        int added = 0;
        switch (PasteMode) {
            case smNormal: added = InsertNormal(text, caret); break;
            case smLine: added = InsertLine(text, caret); break;
            case smColumn: added = InsertColumn(text, caret, recordParts); break;
        }
        caretX_ = caret.Char;
        caretY_ = caret.Line;
        if (added > 0) {
            // A normal insert after column 1 leaves the caret line in place and adds lines below
            // it, so marks move from the next line on. At column 1 the caret line's text moves
            // down too. Example: caret (5,10) with 2 breaks reports (11,2), and caret (1,10)
            // reports (10,2).
            DoLinesInserted(startLine + (PasteMode == smNormal && afterColumnOne ? 1 : 0), added);
        }
        {
            // The caret is set with eoScrollPastEol on, so it is not pulled back to a line end,
            // for example after a column paste that ends on a short line.
            TTeOptionOn pastEol(this, eoScrollPastEol);
            InternalSetCaretXY(caret);
        }
    }
    if (caretY_ < 1) InternalSetCaretXY(BufferCoord(caretX_, 1));
    blockBegin_ = blockEnd_ = CaretXY();
    // This runs last, because it compares the captured lines with the lines as they are now.
    if (wholeLines) RecordLinesReplaced(whole);
}

// The lines from First to Last (or the text's end), with the caret and the
// block as they stand before a change that touches no line after Last.
TCustomTeEdit::TWholeLines TCustomTeEdit::CaptureLines(int First, int Last) const {
    // First is clamped to 1 through the line count, or to 1 when the text is empty. Old stays
    // empty when First lies past Last. LineCount is kept so the replacement can tell how many
    // lines the change added or removed.
    TWholeLines w;
    w.First = MinMax(First, 1, std::max(lines_->Count(), 1));
    w.LineCount = lines_->Count();
    for (int l = w.First; l <= std::min(Last, lines_->Count()); ++l) w.Old.push_back(lines_->Strings(l - 1));
    w.Anchor = blockBegin_;
    w.End = blockEnd_;
    w.Caret = CaretXY();
    w.Mode = activeSelectionMode_;
    return w;
}

// Records a change as the replacement of the lines from W.First on, leaving
// out the trailing lines it did not change, in normal mode: undo then gives
// the lines back letter for letter. The caret and the block come back too.
void TCustomTeEdit::RecordLinesReplaced(const TWholeLines& W) {
    // The captured lines as they stand now: as many more or fewer as the text has.
    const int last = W.First + static_cast<int>(W.Old.size()) - 1 + lines_->Count() - W.LineCount;
    // Example: with First 4, three captured lines and two lines added, last is 4 + 3 - 1 + 2 = 8,
    // so five lines are read.
    std::vector<AnsiString> now;
    for (int l = W.First; l <= std::min(last, lines_->Count()); ++l) now.push_back(lines_->Strings(l - 1));
    // Each side counts as at least one line, so an empty capture stands for one empty line. Equal
    // trailing lines are then dropped in pairs while both sides keep more than one. Example: Old
    // "ab","cd","ef" against now "aXb","cd","ef" shrinks to one line each.
    size_t oldCount = std::max<size_t>(W.Old.size(), 1), newCount = std::max<size_t>(now.size(), 1);
    auto line = [](const std::vector<AnsiString>& v, size_t i) { return i < v.size() ? v[i] : AnsiString(); };
    while (oldCount > 1 && newCount > 1 && line(W.Old, oldCount - 1) == line(now, newCount - 1)) {
        --oldCount;
        --newCount;
    }
    auto join = [&line](const std::vector<AnsiString>& v, size_t n) {
        AnsiString s;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) s += "\r\n";
            s += line(v, i);
        }
        return s;
    };
    const int lastOld = W.First + static_cast<int>(oldCount) - 1, lastNew = W.First + static_cast<int>(newCount) - 1;
    const TBufferCoord start = BufferCoord(1, W.First);
    // The four records form one undo block, in this order: selection, caret, the deletion of the
    // old lines with their text, and the insertion of the new ones. Each end is one char past the
    // last kept line's length, in normal mode.
    TTeUndoBlock block(this);
    undoList_->AddChange(urSelection, W.Anchor, W.End, "", W.Mode);
    undoList_->AddChange(urCaret, W.Caret, W.Caret, "", W.Mode);
    undoList_->AddChange(urDelete, start,
                         BufferCoord(static_cast<int>(line(W.Old, oldCount - 1).size()) + 1, lastOld),
                         join(W.Old, oldCount), smNormal);
    undoList_->AddChange(urInsert, start, BufferCoord(static_cast<int>(line(now, newCount - 1).size()) + 1, lastNew),
                         "", smNormal);
}

void TCustomTeEdit::DoLinesInserted(int FirstLine, int Count) {
    // Marks on or after FirstLine move down by Count, and plugins are told. Example: marks at 9,
    // 10 and 12 with FirstLine 10 and Count 2 become 9, 12 and 14.
    for (int i = 0; i < marks_->Count(); ++i) {
        TTeEditMark* m = marks_->Items(i);
        if (m->Line() >= FirstLine) m->SetLine(m->Line() + Count);
    }
    for (TTeEditPlugin* p : plugins_) p->LinesInserted(FirstLine, Count);
}

void TCustomTeEdit::DoLinesDeleted(int FirstLine, int Count) {
    // Marks after the removed range move up by Count. Marks inside it, after FirstLine, fall back
    // onto FirstLine, and a mark on FirstLine stays. Example: FirstLine 5 and Count 3 move a mark
    // on 9 to 6 and a mark on 7 to 5.
    if (Count <= 0) return;
    for (int i = 0; i < marks_->Count(); ++i) {
        TTeEditMark* m = marks_->Items(i);
        if (m->Line() >= FirstLine + Count) m->SetLine(m->Line() - Count);
        else if (m->Line() > FirstLine) m->SetLine(FirstLine);
    }
    for (TTeEditPlugin* p : plugins_) p->LinesDeleted(FirstLine, Count);
}

// ---------------------------------------------------------------------------
// Command processor

void TCustomTeEdit::CommandProcessor(TTeEditorCommand Command, char AChar, void* Data) {
    // The order is: the pre-command event, hooked handlers before, built-in execution, hooked
    // handlers after, and the post-command event. Only commands below ecUserFirst reach
    // ExecuteCommand, so user commands are seen by handlers and events alone.
    DoOnProcessCommand(Command, AChar, Data);
    if (Command == ecNone) return;
    NotifyHookedCommandHandlers(false, Command, AChar, Data);
    if (Command != ecNone && Command < ecUserFirst) ExecuteCommand(Command, AChar, Data);
    if (Command != ecNone) NotifyHookedCommandHandlers(true, Command, AChar, Data);
    DoOnCommandProcessed(Command, AChar, Data);
}

void TCustomTeEdit::MoveCaretAndSelection(const TBufferCoord& ptBefore, const TBufferCoord& ptAfter,
                                          bool SelectionCommand) {
    // With eoGroupUndo, a group break is added at each caret move once there is something to undo,
    // so edits on either side of a move stay apart.
    if (options_.Contains(eoGroupUndo) && undoList_->CanUndo()) undoList_->AddGroupBreak();
    TTePaintLock lock(this);
    if (SelectionCommand) {
        // A column block whose ends share a char selects nothing yet; when the
        // keys are building it, it goes on from its anchor.
        const bool columnUnderWay = activeSelectionMode_ == smColumn && !(blockBegin_ == blockEnd_) &&
                                    blockBegin_ == keyBlockBegin_ && blockEnd_ == keyBlockEnd_ &&
                                    blockEnd_ == ptBefore;
        // A selecting move starts a block at the old caret only when none exists, unless a column
        // block is being built by keys; otherwise the existing block's end is moved.
        if (!SelAvail() && !columnUnderWay) SetBlockBegin(ptBefore);
        SetBlockEnd(ptAfter);
        // The block is remembered here, so the next selecting move can recognise a column block
        // under construction by keys.
        keyBlockBegin_ = blockBegin_;
        keyBlockEnd_ = blockEnd_;
    } else {
        // A plain move puts the anchor at the destination.
        SetBlockBegin(ptAfter);
    }
    InternalSetCaretXY(ptAfter);
}

void TCustomTeEdit::MoveCaretHorz(int DX, bool SelectionCommand) {
    TBufferCoord ptO = CaretXY(), ptDst = ptO;
    int len = LengthOfLine(ptO.Line);
    bool pastEol = options_.Contains(eoScrollPastEol);
    // Without eoScrollPastEol, moving left at column 1 wraps to the end of the previous line, and
    // moving right past the end wraps to the next line's start. Example: on a line of length 5
    // with the caret at 6, Right goes to char 1 of the next line, unless the line is the last.
    if (!pastEol && DX == -1 && ptO.Char == 1 && ptO.Line > 1) {
        ptDst = BufferCoord(LengthOfLine(ptO.Line - 1) + 1, ptO.Line - 1);
    } else if (!pastEol && DX == 1 && ptO.Char > len && ptO.Line < lines_->Count()) {
        ptDst = BufferCoord(1, ptO.Line + 1);
    } else {
        // Otherwise the column is clamped to at least 1. Without past-EOL, moves to the right stop
        // at len + 1, which also caps page moves of charsInWindow_.
        ptDst.Char = std::max(1, ptO.Char + DX);
        if (DX > 0 && !pastEol) ptDst.Char = std::min(ptDst.Char, len + 1);
    }
    MoveCaretAndSelection(ptO, ptDst, SelectionCommand);
}

void TCustomTeEdit::MoveCaretVert(int DY, bool SelectionCommand) {
    TDisplayCoord ptO = DisplayXY();
    TDisplayCoord ptDst = ptO;
    // Moves count display rows, so wrapped lines are stepped row by row, and the target is clamped
    // to the row range.
    ptDst.Row = MinMax(ptDst.Row + DY, 1, std::max(DisplayLineCount(), 1));
    // lastCaretX_ is saved and put back after the move, so a run of vertical moves keeps aiming at
    // one column even across short lines.
    int saveLastCaretX = lastCaretX_;
    if (options_.Contains(eoKeepCaretX) && ptDst.Row != ptO.Row) ptDst.Column = lastCaretX_;
    TBufferCoord vDst = DisplayToBufferPos(ptDst);
    TBufferCoord vSrc = CaretXY();
    TTePaintLock lock(this);
    MoveCaretAndSelection(vSrc, vDst, SelectionCommand);
    lastCaretX_ = saveLastCaretX;
}

void TCustomTeEdit::DoHomeKey(bool Selection) {
    TBufferCoord old = CaretXY();
    int target = 1;
    // The enhanced Home key finds the first non-blank char; a line that is all blank uses column
    // 1. Example: "    x" has its first at 5. Caret 9 goes to 5, caret 5 goes to 1, caret 1 goes
    // to 5, and caret 3 goes to 1.
    if (options_.Contains(eoEnhanceHomeKey)) {
        AnsiString s = LineText();
        int first = 1;
        while (first <= static_cast<int>(s.size()) && (s[static_cast<size_t>(first - 1)] == ' ' || s[static_cast<size_t>(first - 1)] == '\t'))
            ++first;
        if (first > static_cast<int>(s.size())) first = 1;
        target = (caretX_ > first || caretX_ == 1) ? first : 1;
    }
    MoveCaretAndSelection(old, BufferCoord(target, caretY_), Selection);
}

void TCustomTeEdit::DoEndKey(bool Selection) {
    TBufferCoord old = CaretXY();
    AnsiString s = LineText();
    int target = static_cast<int>(s.size()) + 1;
    // The enhanced End key goes to just after the last non-blank char, or to the real end when the
    // caret is already there. Example: "ab  " with the caret at 1 goes to 3, and from 3 goes to 5.
    if (options_.Contains(eoEnhanceEndKey)) {
        int lastNonBlank = static_cast<int>(TrimTrailing(s).size()) + 1;
        if (caretX_ != lastNonBlank) target = lastNonBlank;
    }
    MoveCaretAndSelection(old, BufferCoord(target, caretY_), Selection);
}

void TCustomTeEdit::DoScrollLine(int Delta) {
    int row = DisplayY();
    // A caret outside the window is only scrolled into view. Otherwise the view scrolls, and a
    // caret pushed out is moved to the nearest visible row. Example: top 10, 20 rows and caret row
    // 10 with Delta 1 gives top 11, so the caret moves down one row.
    if (row < topLine_ || row >= topLine_ + linesInWindow_) {
        EnsureCursorPosVisible();
        return;
    }
    SetTopLine(topLine_ + Delta);
    row = DisplayY();
    if (row >= topLine_ + linesInWindow_) MoveCaretVert(topLine_ + linesInWindow_ - 1 - row, false);
    else if (row < topLine_) MoveCaretVert(topLine_ - row, false);
    EnsureCursorPosVisible();
    Update();
}

void TCustomTeEdit::ExecuteCommand(TTeEditorCommand Command, char AChar, void* Data) {
    TTePaintLock lock(this);
    // Selecting variants are the base command plus ecSelection, for bases from ecLeft to ecGotoXY.
    // The read-only flag is checked only by editing commands, so moves, copy and mode changes
    // still work.
    bool sel = Command >= ecSelection + ecLeft && Command <= ecSelection + ecGotoXY;
    TTeEditorCommand base = sel ? static_cast<TTeEditorCommand>(Command - ecSelection) : Command;
    bool ro = ReadOnly();
    switch (base) {
        case ecLeft: MoveCaretHorz(-1, sel); return;
        case ecRight: MoveCaretHorz(1, sel); return;
        case ecPageLeft: MoveCaretHorz(-charsInWindow_, sel); return;
        case ecPageRight: MoveCaretHorz(charsInWindow_, sel); return;
        case ecUp:
            MoveCaretVert(-1, sel);
            Update();
            return;
        case ecDown:
            MoveCaretVert(1, sel);
            Update();
            return;
        case ecPageUp:
        case ecPageDown: {
            // Example: a 30-line window with half-page and one-less scrolling gives 14. The view
            // and the caret move by the same count.
            int n = linesInWindow_;
            if (options_.Contains(eoHalfPageScroll)) n /= 2;
            if (options_.Contains(eoScrollByOneLess)) --n;
            if (base == ecPageUp) n = -n;
            SetTopLine(topLine_ + n);
            MoveCaretVert(n, sel);
            Update();
            return;
        }
        case ecWordLeft: MoveCaretAndSelection(CaretXY(), PrevWordPos(), sel); return;
        case ecWordRight: MoveCaretAndSelection(CaretXY(), NextWordPos(), sel); return;
        case ecLineStart: DoHomeKey(sel); return;
        case ecLineEnd: DoEndKey(sel); return;
        case ecPageTop:
        case ecPageBottom: {
            int row = base == ecPageTop ? topLine_ : topLine_ + linesInWindow_ - 1;
            MoveCaretAndSelection(CaretXY(), DisplayToBufferPos(DisplayCoord(DisplayX(), row)), sel);
            Update();
            return;
        }
        case ecEditorTop:
            MoveCaretAndSelection(CaretXY(), BufferCoord(1, 1), sel);
            Update();
            return;
        case ecEditorBottom: {
            TBufferCoord dst = lines_->Count() > 0 ? BufferCoord(LengthOfLine(lines_->Count()) + 1, lines_->Count())
                                                   : BufferCoord(1, 0);
            MoveCaretAndSelection(CaretXY(), dst, sel);
            Update();
            return;
        }
        case ecGotoXY:
            // Data must point to a TBufferCoord. A null Data skips the move but still updates.
            if (Data) MoveCaretAndSelection(CaretXY(), *static_cast<TBufferCoord*>(Data), sel);
            Update();
            return;
        default: break;
    }
    // Commands not taken by the movement switch are matched here by their full code.
    switch (Command) {
        case ecSelectAll: SelectAll(); break;
        case ecCopy: CopyToClipboard(); break;
        case ecScrollUp: DoScrollLine(-1); break;
        case ecScrollDown: DoScrollLine(1); break;
        case ecScrollLeft:
            SetLeftChar(leftChar_ - 1);
            Update();
            break;
        case ecScrollRight:
            SetLeftChar(leftChar_ + 1);
            Update();
            break;
        case ecInsertMode: SetInsertMode(true); break;
        case ecOverwriteMode: SetInsertMode(false); break;
        case ecToggleMode: SetInsertMode(!inserting_); break;
        case ecNormalSelect: SetSelectionMode(smNormal); break;
        case ecColumnSelect: SetSelectionMode(smColumn); break;
        case ecLineSelect: SetSelectionMode(smLine); break;
        case ecMatchBracket: FindMatchingBracket(); break;
        case ecContextHelp:
            if (OnContextHelp) OnContextHelp(this, WordAtCursor());
            break;
        case ecClearAll:
            if (!ro) ClearAll();
            break;
        case ecUndo:
            if (!ro) Undo();
            break;
        case ecRedo:
            if (!ro) Redo();
            break;
        case ecCut:
            // Cut needs a selection as well as write access; copy, above, works read-only.
            if (!ro && SelAvail()) CutToClipboard();
            break;
        case ecPaste:
            if (!ro) PasteFromClipboard();
            break;
        case ecDeleteLastChar:
            if (!ro) DoBackspace(Command);
            break;
        case ecDeleteChar:
            if (!ro) DoDeleteChar();
            break;
        case ecDeleteWord:
        case ecDeleteEOL:
            if (!ro) DoDeleteForward(Command);
            break;
        case ecDeleteLastWord:
        case ecDeleteBOL:
            if (!ro) DoDeleteBackward(Command);
            break;
        case ecDeleteLine:
            if (!ro) DoDeleteLine();
            break;
        case ecLineBreak:
        case ecInsertLine:
            if (!ro) DoLineBreak(Command);
            break;
        case ecChar:
            if (!ro) DoTypeChar(AChar);
            break;
        case ecImeStr:
            if (!ro && Data) DoImeString(*static_cast<AnsiString*>(Data));
            break;
        case ecBlockIndent:
            if (!ro) DoBlockIndent();
            break;
        case ecBlockUnindent:
            if (!ro) DoBlockUnindent();
            break;
        case ecTab:
            if (!ro) DoTabKey();
            break;
        case ecShiftTab:
            if (!ro) DoShiftTabKey();
            break;
        case TeEditCaseCommands::ecUpperCase:
        case TeEditCaseCommands::ecLowerCase:
        case ecToggleCase:
        case ecTitleCase:
        case ecUpperCaseBlock:
        case ecLowerCaseBlock:
        case ecToggleCaseBlock:
            if (!ro) DoCaseChange(Command);
            break;
        default:
            // The bookmark number is the offset from the first marker command. Both ranges are
            // ignored unless bookmark keys are enabled.
            if (Command >= ecGotoMarker0 && Command <= ecGotoMarker9) {
                if (bookMarkOpt_->EnableKeys()) GotoBookMark(Command - ecGotoMarker0);
            } else if (Command >= ecSetMarker0 && Command <= ecSetMarker9) {
                if (bookMarkOpt_->EnableKeys()) DoSetMarker(Command - ecSetMarker0, Data);
            }
            break;
    }
}

void TCustomTeEdit::DoSetMarker(int N, void* Data) {
    // Data, when given, is the position; otherwise the caret is used. A mark already in slot N is
    // cleared and set again only when it was on another line, so the command toggles a mark on the
    // same line and moves one from elsewhere.
    TBufferCoord pos = Data ? *static_cast<TBufferCoord*>(Data) : CaretXY();
    if (TTeEditMark* m = BookmarkSlot(N)) {
        bool otherLine = m->Line() != pos.Line;
        ClearBookMark(N);
        if (otherLine) SetBookMark(N, pos.Char, pos.Line);
    } else {
        SetBookMark(N, pos.Char, pos.Line);
    }
}

// ---------------------------------------------------------------------------
// Typing

void TCustomTeEdit::DoTypeChar(char AChar) {
    unsigned char u = static_cast<unsigned char>(AChar);
    // Control chars below 32 and DEL are ignored.
    if (u < 32 || u == 127) return;
    if (SelAvail()) {
        TTeUndoBlock block(this);
        // Replacing a selection with the char runs as one undo block: the deletion, the primitive,
        // then the insert.
        const bool wholeLines = RecordBlockReplaced(activeSelectionMode_, AnsiString(1, AChar));
        TBufferCoord start = BlockBegin();
        SetSelTextPrimitive(AnsiString(1, AChar));
        if (!wholeLines) undoList_->AddChange(urInsert, start, blockEnd_, "", smNormal);
    } else {
        TTeOptionOn pastEol(this, eoScrollPastEol);
        // In insert mode, without word wrap or eoAutoSizeMaxScrollWidth, a caret beyond both
        // maxScrollWidth_ and just past the line's end refuses the char.
        if (inserting_ && !wordWrap_ && !options_.Contains(eoAutoSizeMaxScrollWidth) && caretX_ > std::max(maxScrollWidth_, LengthOfLine(caretY_) + 1))
            return;
        if (lines_->Count() == 0) lines_->Add("");
        // A caret below the text is pulled up onto the last line.
        if (caretY_ > lines_->Count()) caretY_ = lines_->Count();
        AnsiString line = LineText();
        const int len = static_cast<int>(line.size());
        // A char typed beyond the line's end needs the gap filled first, in
        // either mode; a char right after the end needs nothing.
        const int padColumns = caretX_ > len + 1 ? caretX_ - len - 1 : 0;
        if (padColumns > 0)
            line += len > 0 ? AnsiString(static_cast<size_t>(padColumns), ' ') : GetLeftSpacing(padColumns, true);
        const int padChars = static_cast<int>(line.size()) - len;
        // Tabs in the pad make the char's index differ from the caret column.
        const size_t at = padChars > 0 ? line.size() : static_cast<size_t>(caretX_ - 1);
        const TBufferCoord charStart = BufferCoord(static_cast<int>(at) + 1, caretY_);
        AnsiString replaced;
        int newX;
        if (inserting_) {
            line.insert(at, 1, AChar);
            // With trimming, a blank typed on an otherwise blank line trims away when stored, so
            // the caret is placed from the line's expanded width instead.
            if (options_.Contains(eoTrimTrailingSpaces) && (AChar == ' ' || AChar == '\t') && TrimTrailing(line).empty())
                newX = GetExpandedLength(line, tabWidth_) + 1;
            else if (len == 0 && padChars > 0)
                newX = static_cast<int>(line.size()) + 1;
            else
                newX = caretX_ + 1;
        } else {
            // Overwrite keeps the char it replaces for undo; at or past the end it appends
            // instead.
            if (at < line.size()) {
                replaced = line.substr(at, 1);
                line[at] = AChar;
            } else {
                line += AChar;
            }
            newX = len == 0 && padChars > 0 ? static_cast<int>(line.size()) + 1 : caretX_ + 1;
        }
        SetLineWithTrim(caretY_ - 1, line);
        InternalSetCaretXY(BufferCoord(newX, caretY_));
        const TBufferCoord charEnd = BufferCoord(charStart.Char + 1, caretY_);
        // Without padding, one insert record holds any replaced char. With padding, the spaces and
        // the char are recorded in one block, so one undo removes both. Example: length 3 and
        // caret 7 record spaces 4 to 6 and the char at 7.
        if (padChars == 0) {
            undoList_->AddChange(urInsert, charStart, charEnd, replaced, smNormal);
        } else {
            TTeUndoBlock block(this);
            undoList_->AddChange(urSpacesAdded, BufferCoord(len + 1, caretY_), BufferCoord(len + padChars, caretY_), "",
                                 smNormal);
            undoList_->AddChange(urInsert, charStart, charEnd, replaced, smNormal);
        }
    }
    // When the caret reaches the right edge, the view scrolls right by the window width minus one,
    // at most 25 columns. Example: an 80-column window scrolls by 25.
    if (caretX_ >= leftChar_ + charsInWindow_ && charsInWindow_ > 0)
        SetLeftChar(leftChar_ + std::min(charsInWindow_ - 1, 25));
}

void TCustomTeEdit::DoImeString(const AnsiString& S) {
    // A selection is replaced as a whole in one undo block, as when typing, and the whole gutter
    // is redrawn.
    if (SelAvail()) {
        TTeUndoBlock block(this);
        const bool wholeLines = RecordBlockReplaced(activeSelectionMode_, S);
        TBufferCoord start = BlockBegin();
        SetSelTextPrimitive(S);
        if (!wholeLines && !S.empty()) undoList_->AddChange(urInsert, start, blockEnd_, "", smNormal);
        InvalidateGutterLines(-1, -1);
        return;
    }
    if (lines_->Count() == 0) lines_->Add("");
    TTeOptionOn pastEol(this, eoScrollPastEol);
    AnsiString line = LineText();
    TTeUndoBlock block(this);
    // Padding to the caret is recorded first, then the line is padded with spaces to reach it.
    RecordPadding(CaretXY());
    if (static_cast<int>(line.size()) < caretX_ - 1) line.append(static_cast<size_t>(caretX_ - 1) - line.size(), ' ');
    AnsiString replaced;
    if (!inserting_) {
        // Overwrite removes as many chars as S holds, or fewer near the line's end; they are kept
        // for undo.
        replaced = line.substr(static_cast<size_t>(caretX_ - 1), S.size());
        line.erase(static_cast<size_t>(caretX_ - 1), S.size());
    }
    line.insert(static_cast<size_t>(caretX_ - 1), S);
    TBufferCoord start = CaretXY();
    SetLineWithTrim(caretY_ - 1, line);
    InternalSetCaretXY(BufferCoord(caretX_ + static_cast<int>(S.size()), caretY_));
    // The record spans from the caret to just after S and carries the replaced text.
    undoList_->AddChange(urInsert, start, CaretXY(), replaced, smNormal);
    if (caretX_ >= leftChar_ + charsInWindow_ && charsInWindow_ > 0)
        SetLeftChar(leftChar_ + std::min(charsInWindow_ - 1, 25));
}

// ---------------------------------------------------------------------------
// Line break

void TCustomTeEdit::DoLineBreak(TTeEditorCommand Command) {
    // The whole break is one undo block; a selection is removed first, with its deletion recorded.
    TTeUndoBlock block(this);
    if (SelAvail()) {
        RecordBlockReplaced(activeSelectionMode_, "");
        SetSelTextPrimitive("");
    }
    // ecLineBreak moves the caret onto the new line; ecInsertLine leaves it in place.
    bool move = Command == ecLineBreak;
    TBufferCoord caret = CaretXY();
    if (lines_->Count() == 0) lines_->Add("");
    if (caret.Line > lines_->Count()) caret.Line = lines_->Count();
    AnsiString t = lines_->Strings(caret.Line - 1);
    int insertedAt = caret.Line;
    // An empty line takes its indent width from the nearest non-empty line at or above it. The new
    // caret column sits past the end of the new empty line, and no blanks are added.
    if (t.empty()) {
        int w = 0;
        for (int l = caret.Line; l >= 1; --l) {
            AnsiString s = lines_->Strings(l - 1);
            if (!s.empty()) {
                w = LeftSpaces(s);
                break;
            }
        }
        lines_->Insert(caret.Line - 1, "");
        // The break is recorded where the line ends: undo pads a shorter line up to it.
        const TBufferCoord lineEnd = BufferCoord(1, caret.Line);
        undoList_->AddChange(urLineBreak, lineEnd, lineEnd, "", smNormal);
        if (move) InternalSetCaretXY(BufferCoord(w + 1, caret.Line + 1));
    } else if (caret.Char > static_cast<int>(t.size())) {
        int w = 0;
        if (options_.Contains(eoAutoIndent)) {
            while (w < static_cast<int>(t.size()) && static_cast<unsigned char>(t[static_cast<size_t>(w)]) >= 1 &&
                   static_cast<unsigned char>(t[static_cast<size_t>(w)]) <= 32)
                ++w;
        }
        lines_->Insert(caret.Line, move ? t.substr(0, static_cast<size_t>(w)) : AnsiString());
        const TBufferCoord lineEnd = BufferCoord(static_cast<int>(t.size()) + 1, caret.Line);
        undoList_->AddChange(urLineBreak, lineEnd, lineEnd, "", smNormal);
        if (move) InternalSetCaretXY(BufferCoord(w + 1, caret.Line + 1));
    } else if (caret.Char == 1) {
        lines_->Insert(caret.Line - 1, "");
        undoList_->AddChange(urLineBreak, caret, caret, t, smNormal);
        insertedAt = caret.Line - 1;
        if (move) InternalSetCaretXY(BufferCoord(1, caret.Line + 1));
    } else {
        // In the middle, the line is split. The right part gets the indent width of the left
        // part's leading blanks; without auto-indent that width is zero. Example: "  abcd" split
        // at 5 with auto-indent gives "  ab" and "  cd", with the caret at char 3.
        AnsiString left = t.substr(0, static_cast<size_t>(caret.Char - 1));
        AnsiString right = t.substr(static_cast<size_t>(caret.Char - 1));
        AnsiString indent = GetLeftSpacing(LeftSpaces(left), true);
        lines_->Insert(caret.Line, indent + right);
        SetLineWithTrim(caret.Line - 1, left);
        undoList_->AddChange(urLineBreak, caret, caret, right, smNormal);
        if (move) InternalSetCaretXY(BufferCoord(static_cast<int>(indent.size()) + 1, caret.Line + 1));
    }
    // Marks move for the added line, the block collapses at the caret, and lastCaretX_ follows the
    // new display column.
    DoLinesInserted(insertedAt, 1);
    SetBlockBegin(CaretXY());
    EnsureCursorPosVisible();
    lastCaretX_ = DisplayX();
}

// ---------------------------------------------------------------------------
// Deleting

void TCustomTeEdit::DoBackspace(TTeEditorCommand) {
    if (SelAvail()) {
        DeleteBlockRecorded();
        return;
    }
    TBufferCoord old = CaretXY();
    AnsiString removed;
    // With no line at the caret, only the caret moves left; nothing is recorded.
    if (lines_->Count() == 0 || caretY_ > lines_->Count()) {
        if (caretX_ > 1) InternalSetCaretXY(BufferCoord(caretX_ - 1, caretY_));
        EnsureCursorPosVisible();
        return;
    }
    AnsiString t = LineText();
    int n = static_cast<int>(t.size());
    int leading = 0;
    while (leading < n && (t[static_cast<size_t>(leading)] == ' ' || t[static_cast<size_t>(leading)] == '\t')) ++leading;
    auto leadingWidthOnce = [](const AnsiString& s) {
        int w = 0;
        while (w < static_cast<int>(s.size()) && (s[static_cast<size_t>(w)] == ' ' || s[static_cast<size_t>(w)] == '\t'))
            ++w;
        return w;
    };
    // Past the line's end, only the caret moves, and nothing is recorded. Without smart tab delete
    // it goes back one column. With it, the caret goes to the line's end on a line with text. On a
    // blank line it goes to the leading width of the nearest line above that is narrower than the
    // caret. Example: caret 9, and a line above indented 4, gives 5.
    if (caretX_ > n + 1) {
        TTeOptionOn pastEol(this, eoScrollPastEol);
        if (!options_.Contains(eoSmartTabDelete)) {
            InternalSetCaretXY(BufferCoord(caretX_ - 1, caretY_));
        } else if (n > 0) {
            InternalSetCaretXY(BufferCoord(n + 1, caretY_));
        } else {
            int target = 1;
            for (int l = caretY_ - 1; l >= 1; --l) {
                int w = leadingWidthOnce(lines_->Strings(l - 1));
                if (w < caretX_ - 1) {
                    target = w + 1;
                    break;
                }
            }
            InternalSetCaretXY(BufferCoord(target, caretY_));
        }
        EnsureCursorPosVisible();
        return;
    }
    if (caretX_ > 1) {
        // A caret right after the leading blanks removes indentation; anywhere else, one char
        // before the caret goes.
        bool afterLeading = caretX_ - 1 == leading && leading > 0;
        if (!afterLeading) {
            removed = t.substr(static_cast<size_t>(caretX_ - 2), 1);
            t.erase(static_cast<size_t>(caretX_ - 2), 1);
            SetLineWithTrim(caretY_ - 1, t);
            InternalSetCaretXY(BufferCoord(caretX_ - 1, caretY_));
        } else {
            int keep = 0;
            // Smart tab delete keeps the leading width of the nearest non-empty line above with
            // fewer leading blanks; when none is found, all blanks go.
            if (options_.Contains(eoSmartTabDelete)) {
                int current = leadingWidthOnce(t);
                for (int l = caretY_ - 1; l >= 1; --l) {
                    AnsiString s = lines_->Strings(l - 1);
                    if (s.empty()) continue;
                    int w = leadingWidthOnce(s);
                    if (w < current) {
                        keep = w;
                        break;
                    }
                }
            } else {
                // Otherwise the blanks go back to the previous tab stop in expanded columns.
                // Example with tabWidth_ 4: six spaces keep 4 and remove 2. A tab plus two spaces
                // has width 6 and stop 4, so it keeps the tab only.
                int col = GetExpandedLength(t.substr(0, static_cast<size_t>(leading)), tabWidth_);
                int stop = ((col - 1) / tabWidth_) * tabWidth_;
                keep = leading;
                while (keep > 0 && GetExpandedLength(t.substr(0, static_cast<size_t>(keep)), tabWidth_) > stop) --keep;
            }
            removed = t.substr(static_cast<size_t>(keep), static_cast<size_t>(leading - keep));
            t.erase(static_cast<size_t>(keep), static_cast<size_t>(leading - keep));
            SetLineWithTrim(caretY_ - 1, t);
            InternalSetCaretXY(BufferCoord(keep + 1, caretY_));
        }
    } else if (caretY_ > 1) {
        // At column 1 the line joins the previous one, removed becomes a line break, and marks
        // below move up.
        AnsiString prev = lines_->Strings(caretY_ - 2);
        int prevLen = static_cast<int>(prev.size());
        AnsiString joined = prev + t;
        if (options_.Contains(eoTrimTrailingSpaces)) joined = TrimTrailing(joined);
        lines_->BeginUpdate();
        lines_->SetStrings(caretY_ - 2, joined);
        lines_->Delete(caretY_ - 1);
        lines_->EndUpdate();
        int line = caretY_;
        removed = "\r\n";
        InternalSetCaretXY(BufferCoord(prevLen + 1, caretY_ - 1));
        DoLinesDeleted(line, 1);
    }
    // One silent-delete record covers every case that moved the caret, from its new place to its
    // old one, with the removed text.
    if (!(CaretXY() == old)) undoList_->AddChange(urSilentDelete, CaretXY(), old, removed, smNormal);
    EnsureCursorPosVisible();
}

void TCustomTeEdit::DoDeleteChar() {
    if (SelAvail()) {
        DeleteBlockRecorded();
        return;
    }
    if (lines_->Count() == 0 || caretY_ > lines_->Count()) return;
    AnsiString t = LineText();
    int n = static_cast<int>(t.size());
    AnsiString removed;
    TBufferCoord endPos;
    // Inside the line, the char under the caret goes; at or past the end, the next line is joined,
    // and on the last line nothing happens.
    if (caretX_ <= n) {
        removed = t.substr(static_cast<size_t>(caretX_ - 1), 1);
        t.erase(static_cast<size_t>(caretX_ - 1), 1);
        SetLineWithTrim(caretY_ - 1, t);
        endPos = BufferCoord(caretX_ + 1, caretY_);
    } else if (caretY_ < lines_->Count()) {
        // Past the line's end the join fills the line up to the caret; the two
        // lines are recorded whole, so that undo takes the blanks away too.
        const bool padded = static_cast<int>(t.size()) < caretX_ - 1;
        TWholeLines whole;
        if (padded) {
            whole = CaptureLines(caretY_, caretY_ + 1);
            t.append(static_cast<size_t>(caretX_ - 1) - t.size(), ' ');
        }
        lines_->BeginUpdate();
        lines_->SetStrings(caretY_ - 1, t + lines_->Strings(caretY_));
        lines_->Delete(caretY_);
        lines_->EndUpdate();
        // The line that was joined into the caret line is reported as deleted.
        DoLinesDeleted(caretY_ + 1, 1);
        if (padded) {
            RecordLinesReplaced(whole);
            return;
        }
        removed = "\r\n";
        endPos = BufferCoord(1, caretY_ + 1);
    } else {
        return;
    }
    // The record runs from the caret to one char further, or to the next line's start for a join.
    undoList_->AddChange(urSilentDeleteAfterCaret, CaretXY(), endPos, removed, smNormal);
}

void TCustomTeEdit::DoDeleteForward(TTeEditorCommand Command) {
    if (lines_->Count() == 0 || caretY_ > lines_->Count()) return;
    DoOnPaintTransient(ttBefore);
    // The target is the line's end for ecDeleteEOL, otherwise the end of the word.
    TBufferCoord wp = Command == ecDeleteEOL ? BufferCoord(LengthOfLine(caretY_) + 1, caretY_) : WordEnd();
    // When the target is not right of the caret, it steps to the next line's start at the line's
    // end, or one past a non-blank char. It then skips spaces on the target line.
    if (wp.Char <= caretX_) {
        AnsiString t = LineText();
        if (wp.Char > static_cast<int>(t.size())) {
            if (caretY_ < lines_->Count()) wp = BufferCoord(1, caretY_ + 1);
        } else if (t[static_cast<size_t>(wp.Char - 1)] != ' ') {
            ++wp.Char;
        }
        if (wp.Line <= lines_->Count()) {
            AnsiString s = lines_->Strings(wp.Line - 1);
            while (wp.Char <= static_cast<int>(s.size()) && s[static_cast<size_t>(wp.Char - 1)] == ' ') ++wp.Char;
        }
    }
    TBufferCoord caret = CaretXY();
    if (!(wp == caret)) {
        // Past the line's end the delete also fills the line up to the caret;
        // the lines are recorded whole, so that undo takes the blanks away too.
        const bool pastEnd = caret.Char > LengthOfLine(caret.Line) + 1;
        TWholeLines whole;
        if (pastEnd) whole = CaptureLines(std::min(caret.Line, wp.Line), std::max(caret.Line, wp.Line));
        TBufferCoord begin = MinPoint(caret, wp);
        TBufferCoord end = begin == caret ? wp : caret;
        TTeSelectionMode mode = activeSelectionMode_;
        // The mode is set to normal for the moment, so the range is read and removed as a stream;
        // it is restored right after.
        activeSelectionMode_ = smNormal;
        blockBegin_ = begin;
        blockEnd_ = end;
        AnsiString text = SelText();
        // fill counts blanks put back in place of the removed range. It is non-zero only when the
        // range starts before the caret on the caret's line and the caret is beyond that line's
        // end.
        int fill = std::max(0, caret.Char - 1 - LengthOfLine(begin.Line)) > 0 && begin.Line == caret.Line
                       ? caret.Char - begin.Char
                       : 0;
        SetSelTextPrimitive(AnsiString(static_cast<size_t>(std::max(fill, 0)), ' '));
        activeSelectionMode_ = mode;
        // Past the end, the captured lines are recorded whole; otherwise one silent-delete record
        // holds the removed text.
        if (pastEnd) RecordLinesReplaced(whole);
        else undoList_->AddChange(urSilentDeleteAfterCaret, caret, wp, text, smNormal);
        InternalSetCaretXY(begin);
    }
    DoOnPaintTransient(ttAfter);
}

void TCustomTeEdit::DoDeleteBackward(TTeEditorCommand Command) {
    DoOnPaintTransient(ttBefore);
    // The target is column 1 for ecDeleteBOL, otherwise the previous word's start. The range is
    // removed in normal mode and recorded from the target to the old caret, and the caret ends at
    // the target.
    TBufferCoord wp = Command == ecDeleteBOL ? BufferCoord(1, caretY_) : PrevWordPos();
    TBufferCoord caret = CaretXY();
    if (!(wp == caret)) {
        TTeSelectionMode mode = activeSelectionMode_;
        activeSelectionMode_ = smNormal;
        TBufferCoord begin = MinPoint(caret, wp);
        TBufferCoord end = begin == caret ? wp : caret;
        blockBegin_ = begin;
        blockEnd_ = end;
        AnsiString text = SelText();
        SetSelTextPrimitive("");
        activeSelectionMode_ = mode;
        undoList_->AddChange(urSilentDelete, wp, caret, text, smNormal);
        InternalSetCaretXY(wp);
    }
    DoOnPaintTransient(ttAfter);
}

void TCustomTeEdit::DoDeleteLine() {
    if (lines_->Count() == 0) return;
    // Nothing is done on an empty text, or on an empty line at or below the last line.
    if (caretY_ >= lines_->Count() && LineText().empty()) return;
    // A selection collapses at the caret first.
    if (SelAvail()) SetBlockBegin(CaretXY());
    int line = std::min(caretY_, lines_->Count());
    AnsiString text = lines_->Strings(line - 1);
    // The last line is emptied rather than removed, so the text keeps a line; the record holds its
    // text. Any other line is removed, with its text plus a line break recorded.
    if (line == lines_->Count()) {
        lines_->SetStrings(line - 1, "");
        undoList_->AddChange(urSilentDeleteAfterCaret, BufferCoord(1, line),
                             BufferCoord(static_cast<int>(text.size()) + 1, line), text, smNormal);
    } else {
        lines_->Delete(line - 1);
        undoList_->AddChange(urSilentDeleteAfterCaret, BufferCoord(1, line), BufferCoord(1, line + 1), text + "\r\n",
                             smNormal);
        DoLinesDeleted(line - 1, 1);
    }
    InternalSetCaretXY(BufferCoord(1, line));
}

// ---------------------------------------------------------------------------
// Tabs and indentation

void TCustomTeEdit::DoTabKey() {
    TBufferCoord bb = BlockBegin(), be = BlockEnd();
    // With eoTabIndent, Tab indents the block when the selection spans lines (not column mode), or
    // covers one line from column 1 to past its end.
    if (options_.Contains(eoTabIndent) && SelAvail() &&
        ((bb.Line != be.Line && activeSelectionMode_ != smColumn) ||
         (bb.Char == 1 && be.Char > LengthOfLine(caretY_) && bb.Line == be.Line))) {
        DoBlockIndent();
        return;
    }
    TTeUndoBlock block(this);
    int i = 0;
    // Smart tabs look for the nearest line above that reaches the caret's display column. Counting
    // from that column over its non-blanks and then its blanks gives the width to the next word
    // below. Example: above "foo    bar" with the caret at column 1 gives 7. A run to that line's
    // end gives 0, the default width.
    if (options_.Contains(eoSmartTabs)) {
        int col = DisplayX();
        for (int l = caretY_ - 1; l >= 1; --l) {
            AnsiString above = lines_->GetExpandedString(l - 1);
            if (static_cast<int>(above.size()) < col) continue;
            int p = col - 1;
            while (p < static_cast<int>(above.size()) && above[static_cast<size_t>(p)] != ' ' &&
                   above[static_cast<size_t>(p)] != '\t')
                ++p, ++i;
            while (p < static_cast<int>(above.size()) && (above[static_cast<size_t>(p)] == ' ' ||
                                                          above[static_cast<size_t>(p)] == '\t'))
                ++p, ++i;
            if (p >= static_cast<int>(above.size())) i = 0;
            break;
        }
    }
    if (SelAvail()) {
        RecordBlockReplaced(activeSelectionMode_, "");
        SetSelTextPrimitive("");
    }
    TBufferCoord start = CaretXY();
    // The default width reaches the next tab stop when tabs become spaces. Example: tabWidth_ 4
    // and caret 6 give 4 - 5 % 4 = 3.
    if (i == 0) i = options_.Contains(eoTabsToSpaces) ? tabWidth_ - (caretX_ - 1) % tabWidth_ : tabWidth_;
    AnsiString text;
    int newX;
    if (options_.Contains(eoTabsToSpaces)) {
        text = AnsiString(static_cast<size_t>(i), ' ');
        newX = caretX_ + i;
    } else {
        text = "\t";
        newX = caretX_ + 1;
    }
    // In line or column mode with a non-empty text, the primitive records the change itself;
    // otherwise one insert record is added here.
    const bool wholeLines = RecordsWholeLines(activeSelectionMode_, text);
    SetSelTextPrimitive(text);
    if (!wholeLines) undoList_->AddChange(urInsert, start, CaretXY(), "", activeSelectionMode_);
    {
        // The caret is set to the column worked out before the insert, with past-EOL allowed.
        TTeOptionOn pastEol(this, eoScrollPastEol);
        SetCaretX(newX);
    }
    EnsureCursorPosVisible();
}

void TCustomTeEdit::DoShiftTabKey() {
    TBufferCoord bb = BlockBegin(), be = BlockEnd();
    // With eoTabIndent, Shift+Tab unindents a selection that spans lines or starts at column 1.
    if (options_.Contains(eoTabIndent) && SelAvail() && (bb.Line != be.Line || bb.Char == 1)) {
        DoBlockUnindent();
        return;
    }
    if (caretX_ <= 1) return;
    AnsiString t = LineText();
    // stop is the tab stop before the caret. Example: with tabWidth_ 4 and "ab    x" with the
    // caret at 7, stop is 5 and two spaces are removed.
    int stop = ((caretX_ - 2) / tabWidth_) * tabWidth_ + 1;
    const int length = static_cast<int>(t.size());
    int x = caretX_;
    // A tab right before the caret is removed alone.
    if (caretX_ - 1 <= length && caretX_ - 2 >= 0 && t[static_cast<size_t>(caretX_ - 2)] == '\t') {
        x = caretX_ - 1;
    } else {
        // Back over the spaces before the caret, and past the line's end over
        // the empty columns, never over a letter.
        while (x > stop && (x - 2 >= length || t[static_cast<size_t>(x - 2)] == ' ')) --x;
    }
    if (x == caretX_) return;
    TBufferCoord old = CaretXY();
    AnsiString removed;
    if (x - 1 < static_cast<int>(t.size())) {
        removed = t.substr(static_cast<size_t>(x - 1), static_cast<size_t>(std::min(caretX_, static_cast<int>(t.size()) + 1) - x));
        t.erase(static_cast<size_t>(x - 1), removed.size());
        SetLineWithTrim(caretY_ - 1, t);
    }
    // Past the line's end only the caret may move back: then there is nothing to undo.
    if (!removed.empty()) undoList_->AddChange(urSilentDelete, BufferCoord(x, caretY_), old, removed, smNormal);
    SetCaretX(x);
}

void TCustomTeEdit::DoBlockIndent() {
    // One unit, a tab or tabWidth_ spaces, goes in on each line at the same column. A block ending
    // at column 1 leaves its last line alone, and the whole indent is one undo block.
    if (!SelAvail()) return;
    TBufferCoord oldCaret = CaretXY();
    TBufferCoord bb = BlockBegin(), be = BlockEnd();
    int lastLine = be.Char == 1 ? be.Line - 1 : be.Line;
    if (lastLine < bb.Line) return;
    AnsiString unit = options_.Contains(eoTabsToSpaces) ? AnsiString(static_cast<size_t>(tabWidth_), ' ') : "\t";
    AnsiString text;
    for (int l = bb.Line; l <= lastLine; ++l) {
        if (l > bb.Line) text += "\r\n";
        text += unit;
    }
    TTeSelectionMode oldMode = activeSelectionMode_;
    // Column blocks indent at their left edge, other blocks at column 1.
    int at = activeSelectionMode_ == smColumn ? std::min(bb.Char, be.Char) : 1;
    TTeUndoBlock block(this);
    {
        TTePaintLock lock(this);
        TBufferCoord pos = BufferCoord(at, bb.Line);
        blockBegin_ = blockEnd_ = pos;
        caretX_ = pos.Char;
        caretY_ = pos.Line;
        lines_->BeginUpdate();
        activeSelectionMode_ = smColumn;
        TBufferCoord c = pos;
        // The unit text, joined with CRLF, goes in through InsertColumn in column mode with
        // recording on, so padding and any added lines are recorded.
        InsertColumn(text, c, true);
        lines_->EndUpdate();
        // Two indent records follow: the inserted range, and the block's new bounds.
        undoList_->AddChange(urIndent, pos, BufferCoord(at + static_cast<int>(unit.size()), lastLine), "", smColumn);
        int shift = static_cast<int>(unit.size());
        // The block and the caret move right by the unit's length; ends at column 1 stay there.
        TBufferCoord nb = BufferCoord(bb.Char > 1 || at > 1 ? bb.Char + shift : bb.Char, bb.Line);
        TBufferCoord ne = BufferCoord(be.Char == 1 ? 1 : be.Char + shift, be.Line);
        undoList_->AddChange(urIndent, nb, ne, "", smColumn);
        activeSelectionMode_ = oldMode;
        int newX = be.Char == 1 && oldCaret.Char == 1 ? 1 : oldCaret.Char + shift;
        InternalSetCaretXY(BufferCoord(newX, oldCaret.Line));
        blockBegin_ = nb;
        blockEnd_ = ne;
    }
    Invalidate();
}

void TCustomTeEdit::DoBlockUnindent() {
    if (!SelAvail()) return;
    TBufferCoord bb = BlockBegin(), be = BlockEnd();
    int lastLine = be.Char == 1 ? be.Line - 1 : be.Line;
    if (lastLine < bb.Line) return;
    // Column blocks unindent at their left edge, others at column 1.
    int at = activeSelectionMode_ == smColumn ? std::min(bb.Char, be.Char) : 1;
    std::vector<AnsiString> prefixes;
    bool any = false;
    for (int l = bb.Line; l <= lastLine; ++l) {
        AnsiString s = lines_->Strings(l - 1);
        AnsiString p;
        size_t i = static_cast<size_t>(at - 1);
        // Each line's removable prefix is a tab alone, or up to tabWidth_ spaces, plus a tab when
        // fewer spaces were found. Example with tabWidth_ 4: "  \tx" loses "  \t", and six spaces
        // lose four.
        if (i < s.size() && s[i] == '\t') {
            p = "\t";
        } else {
            size_t j = i;
            while (j < s.size() && s[j] == ' ' && static_cast<int>(j - i) < tabWidth_) ++j;
            if (static_cast<int>(j - i) < tabWidth_ && j < s.size() && s[j] == '\t') ++j;
            if (j > i) p = s.substr(i, j - i);
        }
        any = any || !p.empty();
        prefixes.push_back(p);
    }
    // When no line has anything to remove, nothing changes and nothing is recorded.
    if (!any) return;
    TTeSelectionMode oldMode = activeSelectionMode_;
    TTePaintLock lock(this);
    lines_->BeginUpdate();
    AnsiString all;
    for (int l = bb.Line; l <= lastLine; ++l) {
        const AnsiString& p = prefixes[static_cast<size_t>(l - bb.Line)];
        if (l > bb.Line) all += "\r\n";
        all += p;
        if (p.empty()) continue;
        AnsiString s = lines_->Strings(l - 1);
        s.erase(static_cast<size_t>(at - 1), p.size());
        lines_->SetStrings(l - 1, s);
    }
    lines_->EndUpdate();
    int caretPrefix = caretY_ >= bb.Line && caretY_ <= lastLine ? static_cast<int>(prefixes[static_cast<size_t>(caretY_ - bb.Line)].size()) : 0;
    // The removed prefixes, joined with CRLF, go into one unindent record, so undo can put each
    // line's prefix back.
    undoList_->AddChange(urUnindent, bb, be, all, activeSelectionMode_);
    int firstShift = static_cast<int>(prefixes.front().size());
    int lastShift = static_cast<int>(prefixes.back().size());
    // The block's ends move left by the prefixes of their own lines, and the caret moves by its
    // line's prefix, never below column 1.
    TBufferCoord nb = BufferCoord(std::max(1, bb.Char - firstShift), bb.Line);
    TBufferCoord ne = BufferCoord(be.Char == 1 ? 1 : std::max(1, be.Char - lastShift), be.Line);
    bool caretAtEnd = CaretXY() == be;
    {
        TTeOptionOn pastEol(this, eoScrollPastEol);
        InternalSetCaretXY(BufferCoord(std::max(1, caretX_ - caretPrefix), caretY_));
    }
    blockBegin_ = caretAtEnd ? nb : ne;
    blockEnd_ = caretAtEnd ? ne : nb;
    blockBegin_ = nb;
    blockEnd_ = ne;
    activeSelectionMode_ = oldMode;
    Invalidate();
}

void TCustomTeEdit::DoCaseChange(TTeEditorCommand Cmd) {
    TBufferCoord oldCaret = CaretXY();
    TBufferCoord oldBegin = blockBegin_, oldEnd = blockEnd_;
    bool hadSelection = SelAvail();
    // Word commands are the codes up to ecTitleCase. They take the word at the caret, or the
    // previous word when none is there.
    bool wordCmd = Cmd <= ecTitleCase;
    if (wordCmd) {
        SetWordBlock(CaretXY());
        if (!SelAvail()) {
            InternalSetCaretXY(PrevWordPos());
            SetWordBlock(CaretXY());
        }
    } else if (!hadSelection) {
        // A block command without a selection works on the char under the caret; at the line's end
        // it only moves the caret to the next line's start.
        if (caretX_ > LengthOfLine(caretY_)) {
            if (caretY_ < lines_->Count()) InternalSetCaretXY(BufferCoord(1, caretY_ + 1));
            return;
        }
        SetBlockBegin(CaretXY());
        SetBlockEnd(BufferCoord(caretX_ + 1, caretY_));
    }
    AnsiString w = SelText();
    // With nothing to convert, a word command puts the caret back and stops.
    if (w.empty()) {
        if (wordCmd) SetCaretXY(oldCaret);
        return;
    }
    AnsiString r = w;
    switch (Cmd) {
        case TeEditCaseCommands::ecUpperCase:
        case ecUpperCaseBlock: r = AnsiUpperCase(w); break;
        case TeEditCaseCommands::ecLowerCase:
        case ecLowerCaseBlock: r = AnsiLowerCase(w); break;
        case ecToggleCase:
        case ecToggleCaseBlock:
            for (char& c : r) {
                AnsiString one(1, c);
                // Toggle lowers a char whose upper form equals itself, and raises any other; chars
                // without case come out as they were.
                c = AnsiUpperCase(one) == one ? AnsiLowerCase(one)[0] : AnsiUpperCase(one)[0];
            }
            break;
        case ecTitleCase:
            // Title case lowers everything and raises only the first char. Example: "hELLO wORLD"
            // gives "Hello world".
            r = AnsiLowerCase(w);
            r[0] = AnsiUpperCase(r.substr(0, 1))[0];
            break;
        default: break;
    }
    {
        // The old selection and caret are recorded before the text is replaced, all in one undo
        // block, so undo puts them back as well.
        TTeUndoBlock block(this);
        if (hadSelection) undoList_->AddChange(urSelection, oldBegin, oldEnd, "", activeSelectionMode_);
        else undoList_->AddChange(urSelection, oldCaret, oldCaret, "", activeSelectionMode_);
        undoList_->AddChange(urCaret, oldCaret, oldCaret, "", activeSelectionMode_);
        SetSelText(r);
    }
    // The caret, and for a block command the old selection, are restored afterwards.
    if (!wordCmd) {
        if (hadSelection) SetCaretAndSelection(oldCaret, oldBegin, oldEnd);
    } else {
        SetCaretXY(oldCaret);
    }
}

void TCustomTeEdit::SetWordBlock(TBufferCoord Value) {
    // The line is clamped, and the char is clamped too, up to the past-EOL limit when that option
    // is on. An empty text stops here.
    Value.Line = MinMax(Value.Line, 1, lines_->Count());
    if (options_.Contains(eoScrollPastEol)) Value.Char = MinMax(Value.Char, 1, PastEolLastChar(Value.Line));
    else Value.Char = std::max(Value.Char, 1);
    if (lines_->Count() == 0) return;
    AnsiString s = lines_->Strings(Value.Line - 1);
    // A point past the line's end only moves the caret to the end, with no selection.
    if (Value.Char > static_cast<int>(s.size())) {
        InternalSetCaretXY(BufferCoord(static_cast<int>(s.size()) + 1, Value.Line));
        return;
    }
    // The block extends both ways over word chars, and the caret goes to its end. Example: "foo
    // bar" at char 6 selects chars 5 to 7 with the caret at 8.
    int a = Value.Char, b = Value.Char;
    while (a > 1 && IsWordChar(static_cast<unsigned char>(s[static_cast<size_t>(a - 2)]))) --a;
    while (b <= static_cast<int>(s.size()) && IsWordChar(static_cast<unsigned char>(s[static_cast<size_t>(b - 1)]))) ++b;
    SetCaretAndSelection(BufferCoord(b, Value.Line), BufferCoord(a, Value.Line), BufferCoord(b, Value.Line));
    InvalidateLine(Value.Line);
    StatusChanged(scSelection);
}

// ---------------------------------------------------------------------------
// Clipboard

void TCustomTeEdit::ClipboardWrite(const AnsiString& S) {
    // An empty string is not written. The text goes out twice: as plain text with its terminating
    // zero, and in the private format as one mode byte, then the text, then a zero.
    if (S.empty()) return;
    TClipboard* cb = Clipboard();
    cb->Open();
    bool ok = true;
    try {
        cb->Clear();
        cb->SetBuffer(CF_TEXT, S.c_str(), S.size() + 1);
        std::string block;
        block.push_back(static_cast<char>(activeSelectionMode_));
        block += S;
        block.push_back('\0');
        cb->SetBuffer(EditorClipboardFormat(), block.data(), block.size());
    } catch (...) {
        ok = false;
    }
    cb->Close();
    if (!ok) throw ETeEditError("Clipboard copy operation failed");
}

void TCustomTeEdit::CopyToClipboard() {
    if (!SelAvail()) return;
    // For a column copy, trimming is switched off while the text is read, so each row keeps its
    // full padded width. The scope guard switches it back even if SelText throws.
    if (activeSelectionMode_ == smColumn && options_.Contains(eoTrimTrailingSpaces)) {
        AnsiString s;
        {
            options_.Exclude(eoTrimTrailingSpaces);
            TScopeGuard restore([this] { options_.Include(eoTrimTrailingSpaces); });
            s = SelText();
        }
        ClipboardWrite(s);
    } else {
        ClipboardWrite(SelText());
    }
}

void TCustomTeEdit::CutToClipboard() {
    if (ReadOnly() || !SelAvail()) return;
    // Copy and delete form one undo block; if the copy throws, nothing is deleted.
    TTeUndoBlock block(this);
    CopyToClipboard();
    SetSelText("");
}

void TCustomTeEdit::PasteFromClipboard() {
    if (!CanPaste()) return;
    DoOnPaintTransient(ttBefore);
    TClipboard* cb = Clipboard();
    bool beginMarker = false;
    {
        TTeUndoBlock block(this);
        std::string data;
        cb->Open();
        // The guard closes the clipboard and adds the paste-end record after the paste-begin
        // record, on the way out, even if the paste throws.
        TScopeGuard close([&] {
            cb->Close();
            if (beginMarker) undoList_->AddChange(urPasteEnd, BlockBegin(), BlockEnd(), "", smNormal);
        });
        if (cb->GetBuffer(EditorClipboardFormat(), data)) {
            if (data.empty()) throw ETeEditError("Clipboard paste operation failed.");
            undoList_->AddChange(urPasteBegin, BlockBegin(), BlockEnd(), "", smNormal);
            beginMarker = true;
            // The first byte is the mode, with values above smColumn taken as smColumn; the text
            // runs from the next byte to the first zero.
            TTeSelectionMode pasteMode = static_cast<TTeSelectionMode>(std::min<int>(data[0], smColumn));
            AnsiString text(data.c_str() + 1);  // ends at the zero
            const bool wholeLines = RecordBlockReplaced(pasteMode, text);
            // The start is the block's begin, or the caret with no selection.
            TBufferCoord start = SelAvail() ? BlockBegin() : CaretXY();
            SetSelTextPrimitiveEx(pasteMode, text.c_str(), true);
            TBufferCoord endPos = BlockEnd();
            // Lines and columns are recorded by the text primitive; an empty
            // block puts nothing in.
            if (!wholeLines && pasteMode == smNormal)
                undoList_->AddChange(urPaste, start, endPos, SelText(), smNormal);
        } else if (cb->HasFormat(CF_TEXT)) {
            undoList_->AddChange(urPasteBegin, BlockBegin(), BlockEnd(), "", smNormal);
            beginMarker = true;
            // Plain text with no selection goes in using the configured selection mode.
            if (!SelAvail()) {
                activeSelectionMode_ = selectionMode_;
                // The anchor may still stand where typing began; the text goes in at the caret.
                blockBegin_ = blockEnd_ = CaretXY();
            }
            AnsiString text = cb->AsText();
            const bool wholeLines = RecordBlockReplaced(activeSelectionMode_, text);
            TBufferCoord start = BlockBegin();
            TBufferCoord end = BlockEnd();
            blockBegin_ = start;
            blockEnd_ = end;
            SetSelTextPrimitive(text);
            // An empty clipboard puts nothing in, so there is nothing to take out.
            if (!wholeLines && !text.empty()) undoList_->AddChange(urPaste, start, BlockEnd(), "", smNormal);
        }
    }
    if (options_.Contains(eoHideShowScrollbars)) {
        // paintLock_ is held at 0 while the scroll bars update, so they change now rather than
        // when the paint lock ends.
        TValueRestorer unlocked(paintLock_, 0);
        UpdateScrollBars();
    }
    EnsureCursorPosVisible();
    StatusChanged(scSelection);
    DoOnPaintTransient(ttAfter);
}

// ---------------------------------------------------------------------------
// Drag and drop editing

namespace {
// Where a drop point lies once the dragged block BB..BE, in Mode, was taken
// out of the same text: later text on the block's lines moves left, later
// lines move up by the lines taken out.
TBufferCoord PlaceAfterRemoval(TBufferCoord Drop, const TBufferCoord& BB, const TBufferCoord& BE,
                               TTeSelectionMode Mode, bool LastLineKept) {
    switch (Mode) {
        case smNormal:
            if (Drop.Line == BE.Line && Drop.Char >= BE.Char) {
                Drop.Char -= BE.Char - BB.Char;
                Drop.Line = BB.Line;
            } else if (Drop.Line > BE.Line) {
                Drop.Line -= BE.Line - BB.Line;
            }
            break;
        case smLine:
            // A line block removes BE.Line - BB.Line + 1 lines, one fewer when it reached the last
            // line, because that line is kept emptied.
            if (Drop.Line > BE.Line) Drop.Line -= BE.Line - BB.Line + (LastLineKept ? 0 : 1);
            break;
        case smColumn: {
            const int lo = std::min(BB.Char, BE.Char), hi = std::max(BB.Char, BE.Char);
            // Drops right of a column block, on its lines, move left by its width.
            if (Drop.Line >= BB.Line && Drop.Line <= BE.Line && Drop.Char >= hi) Drop.Char -= hi - lo;
            break;
        }
    }
    // The line is kept at 1 or more.
    Drop.Line = std::max(Drop.Line, 1);
    return Drop;
}
}  // namespace

void TCustomTeEdit::DragDrop(TObject* Source, int X, int Y) {
    auto* src = dynamic_cast<TCustomTeEdit*>(Source);
    // A drop that is read-only, not from an editor, or from an editor without a selection gets
    // only the default handling.
    if (ReadOnly() || !src || !src->SelAvail()) {
        TCustomControl::DragDrop(Source, X, Y);
        return;
    }
    TTePaintLock lock(this);
    TCustomControl::DragDrop(Source, X, Y);
    ComputeCaret(X, Y);
    TBufferCoord drop = CaretXY();
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool same = src == this;
    // Within one editor, a drop moves the text unless Ctrl is down; from another editor, it moves
    // only with Shift down.
    bool move = same ? !ctrl : shift;
    if (same) {
        bool inside = IsPointInSelection(drop);
        // A drop inside its own selection does nothing; a copy is refused at the block's edges
        // too.
        if (!move) inside = inside || drop == BlockBegin() || drop == BlockEnd();
        if (inside) return;
    }
    TTeUndoBlock block(this);
    // The text is read before the source removes it.
    AnsiString text = src->SelText();
    if (move) {
        TBufferCoord bb = src->BlockBegin(), be = src->BlockEnd();
        const TTeSelectionMode removedAs = src->ActiveSelectionMode();
        // Whether the source's last line stays is worked out before the removal changes its line
        // count.
        const bool lastLineKept = be.Line >= src->lines_->Count();
        src->SetSelText("");
        if (same) drop = PlaceAfterRemoval(drop, bb, be, removedAs, lastLineKept);
    }
    TTeOptionOn pastEol(this, eoScrollPastEol);
    SetCaretXY(drop);
    SetBlockBegin(drop);
    drop = CaretXY();
    // Line or column text is recorded whole by SetSelText. Normal text is put in with undo locked,
    // after its padding is recorded, and then one insert record covers it, marked as a drag-drop
    // insert within one editor.
    if (RecordsWholeLines(activeSelectionMode_, text)) {
        // Lines or columns go in as the chosen mode puts them and are recorded so.
        SetSelText(text);
    } else {
        RecordPadding(drop);
        LockUndo();
        SetSelText(text);
        UnlockUndo();
        undoList_->AddChange(same ? urDragDropInsert : urInsert, drop, BlockEnd(), "", activeSelectionMode_);
    }
    SetBlockEnd(CaretXY());
    // The selecting goto from the text's end back to the drop point goes through
    // MoveCaretAndSelection, so the caret and selection settle on the dropped text.
    CommandProcessor(ecSelGotoXY, '\0', &drop);
}
