#include "app/uPasteBox.h"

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

void TPasteBox::Leave(const AnsiString& Left) {
    if (!copy_) {
        box_->SetText(Left);
        return;
    }
    left_ = Left;
    leftSet_ = true;
    box_->SetText(KeptThenLeft(kept_, Left));
}

AnsiString TPasteBox::KeptThenLeft(const AnsiString& Kept, const AnsiString& Left) {
    if (Kept.empty()) return Left;
    if (Left.empty()) return Kept;
    const bool lineEnded = Kept.back() == '\n' || Kept.back() == '\r';
    return Kept + (lineEnded ? "" : "\r\n") + Left;
}
