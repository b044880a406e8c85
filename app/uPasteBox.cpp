/*
 * TPasteBox decides what an import reads and where the text it did not store ends up: either the
 * box itself, replaced by what is left, or a watcher's copy whose leftover is added after the text
 * the box held when the TPasteBox was made. TLeftInBox is given the read text once, then told of
 * each piece in order as taken or left, and builds the box's new text in one of two forms. Its Put
 * writes that text at most once.
 */
#include "app/uPasteBox.h"

#include <algorithm>
#include <utility>

#include "app/uGameText.h"

TPasteBox::TPasteBox(TControl* Box, const AnsiString* Copy) : box_(Box), copy_(Copy) {
    if (copy_) kept_ = box_->Text();
}

TPasteBox::~TPasteBox() {
    if (copy_ && !leftSet_) Leave(*copy_);
}

AnsiString TPasteBox::Text() const {
    if (!copy_) return box_->Text();
    return leftSet_ ? left_ : *copy_;
}

// Each call rebuilds from kept_, so a later call replaces an earlier one: with the box holding
// "a", Leave("b") then Leave("c") give "a\r\nc".
void TPasteBox::Leave(const AnsiString& Left) {
    if (!copy_) {
        Put(Left);
        return;
    }
    left_ = Left;
    leftSet_ = true;
    Put(KeptThenLeft(kept_, Left));
}

void TPasteBox::Put(const AnsiString& Text) {
    if (put_)
        put_(Text);
    else
        box_->SetText(Text);
}

AnsiString TPasteBox::KeptThenLeft(const AnsiString& Kept, const AnsiString& Left) {
    if (Kept.empty()) return Left;
    if (Left.empty()) return Kept;
    const bool lineEnded = Kept.back() == '\n' || Kept.back() == '\r';
    // "x" and "y" give "x\r\ny"; "x\r\n" and "y" give the same text, with no doubled break.
    return Kept + (lineEnded ? "" : "\r\n") + Left;
}

// ---------------------------------------------------------------- what stays

namespace {

// Each line of Text[From, To) made plain and trimmed, after Out on a line of
// its own; blank lines go.
void AppendPlainLines(AnsiString& Out, const AnsiString& Text, size_t From, size_t To) {
    while (From <= To) {
        const size_t lineEnd = std::min(Text.find("\r\n", From), To);
        const AnsiString line = Trim(NormaliseGameText(Text.substr(From, lineEnd - From)));
        if (!line.empty()) Out += (Out.empty() ? "" : "\r\n") + line;
        // This skips the "\r\n"; once a line ends at To, From passes To and the loop stops, so
        // "a\r\nb" over [0,4) gives "a", then "b".
        From = lineEnd + 2;
    }
}

}  // namespace

TLeftInBox::TLeftInBox(TForm Form, std::function<void(const AnsiString&)> Put) : form_(Form), put_(std::move(Put)) {}

const AnsiString& TLeftInBox::Read(AnsiString Text, bool InBox) {
    text_ = std::move(Text);
    read_ = true;
    shown_ = InBox;
    return text_;
}

void TLeftInBox::Show() {
    put_(text_);
    shown_ = true;
}

// Only the end counts: pieces are told in order, so everything before To is accounted for.
void TLeftInBox::Taken(size_t, size_t To) {
    reached_ = To;
    taken_ = true;
    shown_ = false;
}

void TLeftInBox::Leave(size_t From, size_t To, const AnsiString& Why) {
    pieces_.push_back({Kept(From, To), Why});
    reached_ = To;
    shown_ = false;
}

void TLeftInBox::Undone() {
    undone_ = true;
    shown_ = false;
}

AnsiString TLeftInBox::Kept(size_t From, size_t To) const {
    if (form_ == lfAsCut) return text_.substr(From, To - From);
    AnsiString lines;
    AppendPlainLines(lines, text_, From, To);
    return lines;
}

AnsiString TLeftInBox::Text() const {
    if (form_ == lfAsCut) {
        if (undone_ || !taken_) return text_;
        // Made in one buffer of its size and trimmed in place: the rest of a
        // paste of megabytes after a stop is no freeze of its own.
        const size_t from = std::min(reached_, text_.size());
        // With "R1 R2 R3", Taken(0,3) then Leave(3,6) give the piece "R2 " plus the unreached
        // "R3", which is "R2 R3".
        size_t size = text_.size() - from;
        for (const TPiece& piece : pieces_) size += piece.Text.size();
        AnsiString kept;
        kept.reserve(size);
        for (const TPiece& piece : pieces_) kept += piece.Text;
        kept.append(text_, from, AnsiString::npos);
        while (!kept.empty() && static_cast<unsigned char>(kept.back()) <= ' ') kept.pop_back();
        size_t lead = 0;
        while (lead < kept.size() && static_cast<unsigned char>(kept[lead]) <= ' ') ++lead;
        kept.erase(0, lead);
        return kept;
    }
    if (undone_) return NormaliseGameText(text_);
    AnsiString kept;
    for (const TPiece& piece : pieces_)
        if (!piece.Text.empty()) kept += (kept.empty() ? "" : "\r\n") + piece.Text;
    if (reached_ < text_.size()) AppendPlainLines(kept, text_, reached_, text_.size());
    return kept;
}

void TLeftInBox::Put() {
    if (done_ || !read_) return;
    done_ = true;
    // This is skipped when the box already shows this text, because it was read with InBox or
    // shown by Show and no piece was told since.
    if (!shown_) put_(Text());
}
