/*
 * TfrmProgress paints the row text and gauge and lets the message loop run, where a close of the
 * window sets Closed. TProgressPass creates that form only when needed: from Done once 300 ms have
 * passed since construction, from Begin when the count is above ShownAbove, or from Working when
 * asked with Long. After that it pumps at most once per 100 ms. Begin should come before Done so
 * that count_ and the gauge's maximum are set. The form is freed through FreeObject, and a box's
 * read-only state is restored only if Show saved it.
 */
#include "app/uProgress.h"

#include <algorithm>

#include "app/uCommandGuard.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Resources.h"

TESK_PUBLISHED(TfrmProgress) {
    Field("lblProgress", &T::lblProgress);
    Field("pbRecord", &T::pbRecord);
    Handler("FormCreate", &T::FormCreate);
    Handler("FormClose", &T::FormClose);
}

TfrmProgress::TfrmProgress(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this); }

void TfrmProgress::ShowAndPump() {
    ShowClosingNote();
    lblProgress->Repaint();
    pbRecord->Repaint();
    Application->ProcessMessages();
    // A close taken in this pass of the loop is told now, not a row later.
    if (ShowClosingNote()) lblProgress->Repaint();
}

bool TfrmProgress::ShowClosingNote() {
    // Returns false while the main window's close is not waiting or the note is empty. The suffix
    // test keeps a caption that already ends with the note from getting it twice, but Pump resets
    // the caption from text_, so the note is added again on every pump.
    if (!CloseAwaitsCommand() || ClosingNote.empty()) return false;
    const AnsiString row = lblProgress->Caption(), note = "\r" + ClosingNote;
    if (row.size() >= note.size() && row.compare(row.size() - note.size(), note.size(), note) == 0) return false;
    lblProgress->SetCaption(row + note);
    return true;
}

void TfrmProgress::FormCreate(TObject*) { Closed = false; }
void TfrmProgress::FormClose(TObject*, TCloseAction&) { Closed = true; }

namespace {

// kShownAfter is measured from construction, not from Begin. kPumpEvery is the least gap between
// two pumps.
constexpr std::chrono::milliseconds kShownAfter{300};
constexpr std::chrono::milliseconds kPumpEvery{100};

}  // namespace

TProgressPass::TProgressPass(AnsiString Items, AnsiString ClosingNote, TCustomEdit* Box)
    : items_(std::move(Items)), closingNote_(std::move(ClosingNote)), box_(Box), showAt_(Clock::now() + kShownAfter) {}

TProgressPass::~TProgressPass() {
    if (form_ && box_) box_->SetReadOnly(wasReadOnly_);
}

// When a form is already up, Begin resizes the gauge and pumps at once. The std::max keeps the
// gauge's maximum at 1 or more, so a count of 0 still gives a valid range.
void TProgressPass::Begin(int Count, int ShownAbove) {
    count_ = Count;
    done_ = 0;
    text_ = Format("0 of %d %s", {Count, items_});
    if (form_) {
        form_->pbRecord->SetMaxValue(std::max(Count, 1));
        form_->pbRecord->SetProgress(0);
        Pump();
    } else if (Count > ShownAbove) {
        Show();
    }
}

void TProgressPass::Done(int Done) {
    done_ = Done;
    if (!form_) {
        // Before any form exists, a pass whose last call is Done(count_) never opens one, however
        // long it took. For example, Done(50) with count_ 50 shows nothing.
        if (Done < count_ && Clock::now() >= showAt_) {
            text_ = Format("%d of %d %s", {Done, count_, items_});
            Show();
        }
        return;
    }
    if (Clock::now() < nextPump_) return;
    text_ = Format("%d of %d %s", {Done, count_, items_});
    // A window the user closed is not reopened here, so Stopped keeps answering true.
    if (!form_->Closed && !form_->Visible()) form_->Show();
    Pump();
}

void TProgressPass::Working(const AnsiString& What, bool Long) {
    // A window closed by a stop shows again at once for what still runs.
    const bool hidden = form_ && !form_->Visible();
    // A hidden form passes even when not yet due, so it reappears after MakeWayForBox or a close.
    // This happens even if Closed is set.
    if (!Due() && !(Long && !form_) && !hidden) return;
    text_ = What;
    if (!form_) {
        Show();
        return;
    }
    if (!form_->Visible()) form_->Show();
    Pump();
}

bool TProgressPass::Due() const { return Clock::now() >= (form_ ? nextPump_ : showAt_); }

void TProgressPass::MakeWayForBox() {
    if (form_) form_->Hide();
}

void TProgressPass::Show() {
    form_.reset(CreateForm<TfrmProgress>(nullptr));
    form_->ClosingNote = closingNote_;
    if (!caption_.empty()) form_->SetCaption(caption_);
    form_->pbRecord->SetMaxValue(std::max(count_, 1));
    if (box_) {
        // The box's own state is saved before it is locked; the destructor writes it back.
        wasReadOnly_ = box_->ReadOnly();
        box_->SetReadOnly(true);
    }
    form_->Show();
    Pump();
}

void TProgressPass::Pump() {
    form_->lblProgress->SetCaption(text_);
    // The value is clamped to the gauge's maximum. With count_ 0 the maximum is 1 and done_ 0
    // shows 0.
    form_->pbRecord->SetProgress(std::min(done_, std::max(count_, 1)));
    form_->ShowAndPump();
    // From the end of the pump: however long the paint took, the command
    // gets the next tenth of a second.
    nextPump_ = Clock::now() + kPumpEvery;
}
