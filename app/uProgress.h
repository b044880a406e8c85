#pragma once
// TfrmProgress: the small window a long pass over many rows shows, always on
// top: the row being processed and a gauge. Closing it sets Closed, which the
// pass reads after each row to stop there. A close of the main window taken
// while the pass runs (the program ends after it) is told under the row.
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
