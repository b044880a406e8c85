// The Paste command of the main window's boxes and the clipboard watcher,
// which starts the import of the page a copied text belongs to.
#include <memory>

#include "app/uClipboardImport.h"
#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Messages.h"
#include "text/uHtmlClipbrd.h"

namespace {

class Watcher : public IClipboardWindow, public TWindowImportHost {
public:
    using TWindowImportHost::TWindowImportHost;
    bool WatchClipboard() const override { return form_->mnuWatchClipboard->Checked(); }
    bool Busy() const override { return CommandRunning(); }
    // Each page imports the copy on its own: what its box holds stays, and
    // what of the copy is not stored goes after it. The spy-report box lays
    // out a long copy at a cost that grows with its lines, so it takes only
    // what the import leaves.
    void StartSpyReport(const AnsiString& Text) override { Start(TCopyKind::SpyReport, Text); }
    void StartSolarSystem(const AnsiString& Text) override { Start(TCopyKind::SolarSystem, Text); }
    void StartCombatReport(const AnsiString& Text) override { Start(TCopyKind::CombatReport, Text); }

private:
    // The page that takes the kind is shown and imports the copy.
    void Start(TCopyKind Kind, const AnsiString& Text) {
        for (const auto& [page, description] : form_->DescribedPages())
            if (description.Takes == Kind) {
                form_->pcMain->SetActivePage(description.Sheet);
                page->ImportCopy(Text);
                return;
            }
    }
};

}  // namespace


// A page may paste into its box its own way (the solar-system editor takes
// the page's HTML); an edit control pastes as it always does, and so does the
// editor of a grid's cell being edited (the active control then, or the grid
// while its editor is shown).
void TfrmMain::actPasteExecute(TObject*) {
    TWinControl* active = ActiveControl();
    if (!active) return;
    auto* cellEditor = dynamic_cast<TInplaceEdit*>(active);
    if (auto* grid = dynamic_cast<TCustomGrid*>(active); grid && grid->EditorMode()) cellEditor = grid->InplaceEditor();
    if (cellEditor) {
        if (cellEditor->HandleAllocated()) SendMessage(cellEditor->Handle(), WM_PASTE, 0, 0);
        return;
    }
    for (TMainPage* page : Pages())
        if (page->Paste(active)) return;
    if (dynamic_cast<TCustomEdit*>(active)) SendMessage(active->Handle(), WM_PASTE, 0, 0);
}

void TfrmMain::ClipboardChanged(TObject*) {
    if (!Clipboard) return;
    Watcher watcher(this);
    // The clipboard's forms are read only when the change will be looked at.
    if (!watcher.WatchClipboard()) return;
    if (watcher.Busy()) {
        KeepCopyForLater();
        return;
    }
    if (!copyWhileBusy_) copyWhileBusy_ = std::make_shared<TCopyWhileBusy>();
    const AnsiString html = Clipboard->AsHTML(), text = Clipboard->AsText();
    TPastingCopy pasting(*copyWhileBusy_, html, text);
    ::ClipboardChanged(watcher, html, text);
}

// A game page copied while a command runs is started when it has ended.
// The save at a close waits for the same end: a copy noticed after the
// close is told before that save, so the log file keeps the line.
void TfrmMain::KeepCopyForLater() {
    if (!copyWhileBusy_) copyWhileBusy_ = std::make_shared<TCopyWhileBusy>();
    if (!KeepCopyWhileBusy(*copyWhileBusy_, Clipboard->AsHTML(), Clipboard->AsText())) return;
    if (closing_) {
        Watcher watcher(this);
        StartCopyMadeWhileBusy(watcher, *copyWhileBusy_, true);
        return;
    }
    if (copyLookAwaited_) return;
    copyLookAwaited_ = true;
    AfterCommand([this] {
        copyLookAwaited_ = false;
        Watcher watcher(this);
        StartCopyMadeWhileBusy(watcher, *copyWhileBusy_, closing_);
    });
}
