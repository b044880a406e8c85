#pragma once
// What a paste page's box holds across one import. The box may hold text the
// user still needs (what a stopped paste left, reports refused, lines told
// and kept, what was typed), so the program never replaces it: a copy the
// clipboard watcher hands over is imported on its own, and what of it is not
// stored is added after the box's text; an import of the box's own text
// leaves in it what it did not store. Every paste page reads and writes its
// box through this one rule.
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

    // Kept, then Left on a line of its own; either may be empty.
    static AnsiString KeptThenLeft(const AnsiString& Kept, const AnsiString& Left);

private:
    TControl* box_;
    const AnsiString* copy_;
    AnsiString kept_, left_;
    bool leftSet_ = false;
};
