#pragma once
// What a paste page's box holds across one import. The box may hold text the
// user still needs (what a stopped paste left, reports refused, lines told
// and kept, what was typed), so the program never replaces it: a copy the
// clipboard watcher hands over is imported on its own, and what of it is not
// stored is added after the box's text; an import of the box's own text
// leaves in it what it did not store. Every paste page reads and writes its
// box through this one rule (TPasteBox), and every import says what of its
// text it did not store through one collector (TLeftInBox), which makes the
// text the page's box is given.
#include <functional>
#include <vector>

#include "platform/gui/Controls.h"

class TPasteBox {
public:
    // Copy: the watcher's copy (it must outlive this), or null when the
    // import reads the box itself.
    explicit TPasteBox(TControl* Box, const AnsiString* Copy = nullptr);
    // A copy the import never wrote back (refused before it began) is left
    // whole after the box's text.
    ~TPasteBox();
    TPasteBox(const TPasteBox&) = delete;
    TPasteBox& operator=(const TPasteBox&) = delete;

    bool FromCopy() const { return copy_ != nullptr; }
    // What the import reads: the box's text, or the copy as the import last
    // left it.
    AnsiString Text() const;
    // What of the text the import did not store, to be kept in the box.
    void Leave(const AnsiString& Left);

    // How the text goes into the box (a long one a piece at a time); by
    // default the box's SetText.
    void SetPut(std::function<void(const AnsiString&)> Put) { put_ = std::move(Put); }

    // Kept, then Left on a line of its own; either may be empty.
    static AnsiString KeptThenLeft(const AnsiString& Kept, const AnsiString& Left);

private:
    TControl* box_;
    const AnsiString* copy_;
    AnsiString kept_, left_;
    bool leftSet_ = false;
    std::function<void(const AnsiString&)> put_;
    void Put(const AnsiString& Text);
};

// What of the text an import read stays in its box: the pieces it did not
// store (refused, failed, or not reached when the user stopped or an error
// ended the run), in the text's order. An import tells each piece it
// reached, in order, as taken or left; whatever follows the last one told
// was not reached and stays. How the pieces make the box's text is decided
// here, once for every import.
class TLeftInBox {
public:
    enum TForm {
        // Parts of the text as they stand (reports, a whole page), one after
        // the other, the whole trimmed; what lies before the first part told
        // is no piece. While no piece was taken the text stays as it stands,
        // so the box keeps the line break Enter typed, the caret and the undo
        // history.
        lfAsCut,
        // Lines, each made plain and trimmed, one to a line; blank lines go.
        lfLines,
    };
    struct TPiece {
        AnsiString Text, Why;
    };

    // Put: how a text goes into the box (the page's setter).
    TLeftInBox(TForm Form, std::function<void(const AnsiString&)> Put);
    TLeftInBox(const TLeftInBox&) = delete;
    TLeftInBox& operator=(const TLeftInBox&) = delete;

    // The text the import reads, kept here: from now on the box keeps what
    // of it the import does not store. InBox: the box shows it already.
    const AnsiString& Read(AnsiString Text, bool InBox = false);
    const AnsiString& Whole() const { return text_; }
    // The box shows the whole text now, before any question about it.
    void Show();

    // The next piece, From..To (0-based, To past its end), was stored or
    // used up: nothing of it stays.
    void Taken(size_t From, size_t To);
    void TakenAll() { Taken(0, text_.size()); }
    // The next piece was not stored: it stays, Why says what kept it.
    void Leave(size_t From, size_t To, const AnsiString& Why = AnsiString());
    // What the import wrote was rolled back: the whole text stays (made
    // plain, in lines).
    void Undone();

    // The pieces left, as they stay, with their reasons.
    const std::vector<TPiece>& Pieces() const { return pieces_; }
    // What stays in the box.
    AnsiString Text() const;
    // At the import's end, however it ended: what stays goes into the box,
    // unless it shows it already or nothing was read. Once: later calls
    // change nothing.
    void Put();

private:
    TForm form_;
    std::function<void(const AnsiString&)> put_;
    AnsiString text_;
    std::vector<TPiece> pieces_;
    size_t reached_ = 0;
    bool read_ = false, taken_ = false, undone_ = false, shown_ = false, done_ = false;
    AnsiString Kept(size_t From, size_t To) const;
};
