#pragma once
// TfrmProgress: the small window a long pass over many rows shows, always on
// top: the row being processed and a gauge. Closing it sets Closed, which the
// pass reads after each row to stop there. A close of the main window taken
// while the pass runs (the program ends after it) is told under the row.
#include <chrono>
#include <memory>

#include "platform/gui/Forms.h"
#include "platform/gui/Gauges.h"
#include "platform/gui/StdCtrls.h"

class TfrmProgress : public TForm {
    TESK_CLASS(TfrmProgress, TForm)
public:
    explicit TfrmProgress(TComponent* AOwner);

    TLabel* lblProgress = nullptr;
    TGauge* pbRecord = nullptr;

    bool Closed = false;
    // The line under the row once the main window's close waits for the pass.
    AnsiString ClosingNote = "Closing when this ends";

    // Paints the row's text and the gauge as they stand now and lets the
    // message loop run, where a close of the window sets Closed.
    void ShowAndPump();

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    // Adds the closing note to the row's text when it is due and missing;
    // answers whether it did.
    bool ShowClosingNote();
};

// A long command's progress window, shown once the command has run for a
// moment (at once for a long count), so that no command holds the window
// without it. The message loop runs some ten times a second, not after each
// step, so the command stays fast; the window's commands are off meanwhile
// (the command's guard) and a box the command writes back when it ends is
// read-only. Closing the window asks the command to stop at its next step.
// Steps that are no items (reading the page, putting the rest back in the
// box) show their own words and show the window again after a stop.
class TProgressPass {
public:
    // Items names what is counted ("spy reports"); Box may be null.
    TProgressPass(AnsiString Items, AnsiString ClosingNote, TCustomEdit* Box = nullptr);
    ~TProgressPass();
    TProgressPass(const TProgressPass&) = delete;
    TProgressPass& operator=(const TProgressPass&) = delete;

    // The count of items, once known: a count above ShownAbove shows the window at once.
    void Begin(int Count, int ShownAbove = 200);
    // After each item: the count done.
    void Done(int Done);
    // Between the pieces of a step that is no item; Long shows the window
    // at once (a text of megabytes).
    void Working(const AnsiString& What, bool Long = false);
    bool Stopped() const { return form_ && form_->Closed; }
    // A box asked meanwhile is not covered by the window, which stays on
    // top; the next step shows it again.
    void MakeWayForBox();
    // The window's own caption ("Busy importing..." as designed).
    void SetCaption(const AnsiString& Caption) { caption_ = Caption; }
    bool Shown() const { return form_ != nullptr; }

private:
    using Clock = std::chrono::steady_clock;
    void Show();
    bool Due() const;
    void Pump();

    AnsiString items_, closingNote_, caption_, text_;
    TCustomEdit* box_;
    struct FormFree {
        void operator()(TObject* Form) const { FreeObject(Form); }
    };
    std::unique_ptr<TfrmProgress, FormFree> form_;
    int count_ = 0, done_ = 0;
    bool wasReadOnly_ = false;
    Clock::time_point showAt_, nextPump_;
};
