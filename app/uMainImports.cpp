// The import commands of the main window: each paste page's controls handed
// to its importer, the Enter key and the Paste command of the paste pages,
// and the clipboard watcher. While an import runs the window's commands are
// disabled and clipboard notices are ignored: a modal question inside the
// import's transaction and a long paste's progress window pump the message
// loop, and a second import must not start inside the first.
#include <chrono>
#include <map>
#include <memory>

#include "app/uClipboardImport.h"
#include "app/uCombatReportImport.h"
#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uProgress.h"
#include "app/uSpyReportImport.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Messages.h"
#include "text/uHtmlClipbrd.h"

namespace {

// The log lines of a command are laid out together (see TfrmMain::BeginLogBatch).
class LogBatch {
public:
    explicit LogBatch(TfrmMain* Form) : form_(Form) { form_->BeginLogBatch(); }
    ~LogBatch() { form_->EndLogBatch(); }
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

private:
    TfrmMain* form_;
};

// A box's entries by name (without regard to case), each name looked up once
// while its list stays as it is. A paste selects the owner of every report
// and clears it again; the box takes only the last choice, when its text is
// read, before a box is shown and when the import ends.
class NamedEntries {
public:
    explicit NamedEntries(TComboBox* Box) : box_(Box) {}
    ~NamedEntries() { Apply(); }
    NamedEntries(const NamedEntries&) = delete;
    NamedEntries& operator=(const NamedEntries&) = delete;

    void Choose(const AnsiString& Name, bool AddWhenMissing) {
        pending_ = true;
        name_ = Name;
        add_ = AddWhenMissing;
    }
    void Apply() {
        if (!pending_) return;
        pending_ = false;
        int i = IndexOf(name_);
        if (i < 0 && add_) {
            i = box_->Items()->Add(name_);
            found_.clear();
        }
        box_->SetItemIndex(i);
        if (i < 0) box_->SetText("");
    }
    AnsiString Text() {
        Apply();
        return box_->Text();
    }

private:
    int IndexOf(const AnsiString& Name) {
        TStrings* items = box_->Items();
        if (items->Count() != count_) {
            found_.clear();
            count_ = items->Count();
        }
        auto known = found_.find(Name);
        if (known != found_.end() && (known->second < 0 || AnsiSameText(items->Strings(known->second), Name)))
            return known->second;
        int index = -1;
        for (int i = 0; i < count_ && index < 0; ++i)
            if (AnsiSameText(items->Strings(i), Name)) index = i;
        found_[Name] = index;
        return index;
    }
    TComboBox* box_;
    int count_ = -1;
    std::map<AnsiString, int> found_;
    bool pending_ = false, add_ = false;
    AnsiString name_;
};

// A long paste shows the progress window with the count of reports done and
// keeps the main window painted. The message loop runs some ten times a
// second, not after each report, so the paste stays fast; the window's
// commands are off meanwhile and the paste box is read-only, since the paste
// writes it back when it ends. Closing the progress window stops the paste
// before the next report.
class PasteProgress {
public:
    explicit PasteProgress(TMemo* Box) : box_(Box) {}
    ~PasteProgress() {
        if (form_) box_->SetReadOnly(wasReadOnly_);
    }
    PasteProgress(const PasteProgress&) = delete;
    PasteProgress& operator=(const PasteProgress&) = delete;

    void Begin(int Count) {
        if (Count <= kShownAbove) return;
        count_ = Count;
        form_.reset(CreateForm<TfrmProgress>(nullptr));
        form_->pbRecord->SetMaxValue(Count);
        wasReadOnly_ = box_->ReadOnly();
        box_->SetReadOnly(true);
        ShowDone(0);
        form_->Show();
        Pump();
    }
    void Done(int Done) {
        if (!form_ || Clock::now() < nextPump_) return;
        ShowDone(Done);
        if (!form_->Closed && !form_->Visible()) form_->Show();
        Pump();
    }
    bool Stopped() const { return form_ && form_->Closed; }
    // A box asked during the paste is not covered by the progress window,
    // which stays on top; the next report shows it again.
    void MakeWayForBox() {
        if (form_) form_->Hide();
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kShownAbove = 200;
    static constexpr std::chrono::milliseconds kPumpEvery{100};

    void ShowDone(int Done) {
        form_->lblProgress->SetCaption(Format("%d of %d spy reports", {Done, count_}));
        form_->pbRecord->SetProgress(Done);
    }
    void Pump() {
        form_->ShowAndPump();
        // From the end of the pump: however long the paint took, the
        // paste gets the next tenth of a second.
        nextPump_ = Clock::now() + kPumpEvery;
    }

    TMemo* box_;
    std::unique_ptr<TfrmProgress, TFormFree> form_;
    int count_ = 0;
    bool wasReadOnly_ = false;
    Clock::time_point nextPump_;
};

class SpyPage : public ISpyReportPage, public TWindowImportHost {
public:
    explicit SpyPage(TfrmMain* Form)
        : TWindowImportHost(Form), players_(Form->cmbPlayer), alliances_(Form->cmbAlliance), progress_(Form->memSpy) {}
    AnsiString ReportText() const override { return form_->memSpy->Text(); }
    void SetReportText(const AnsiString& Text) override { form_->memSpy->SetText(Text); }
    AnsiString PlayerText() const override { return players_.Text(); }
    AnsiString AllianceText() const override { return alliances_.Text(); }
    void SelectPlayer(const AnsiString& Name, bool AddWhenMissing) override { players_.Choose(Name, AddWhenMissing); }
    void SelectAlliance(const AnsiString& Name) override { alliances_.Choose(Name, false); }
    void ClearOwnerSelection() override {
        players_.Choose("", false);
        alliances_.Choose("", false);
    }
    void ShowHeldLog() override {
        players_.Apply();
        alliances_.Apply();
        TWindowImportHost::ShowHeldLog();
        progress_.MakeWayForBox();
    }
    int Rating() const override { return form_->grpRating->ItemIndex(); }
    void SetRating(int Index) override { form_->grpRating->SetItemIndex(Index); }
    bool KeepTech() const override { return form_->cbxKeepTech->Checked(); }
    bool KeepDefences() const override { return form_->cbxKeepDefs->Checked(); }
    bool KeepBuildings() const override { return form_->cbxKeepBuilds->Checked(); }
    void ShowPlanetFound(bool Found) override {
        TLabel* l = form_->lblPlanetFound;
        l->SetTop(Found ? 25 : 18);
        l->Font()->SetSize(Found ? 8 : 14);
        l->Font()->SetColor(Found ? clWindowText : clRed);
        l->SetCaption(Found ? "found" : "not found");
    }
    void BeginReports(int Count) override { progress_.Begin(Count); }
    void ReportsDone(int Done) override { progress_.Done(Done); }
    bool StopRequested() override { return progress_.Stopped(); }

private:
    mutable NamedEntries players_, alliances_;
    PasteProgress progress_;
};

class CombatPage : public ICombatReportPage, public TWindowImportHost {
public:
    using TWindowImportHost::TWindowImportHost;
    AnsiString CombatText() const override { return form_->memCombat->Text(); }
    void SetCombatText(const AnsiString& Text) override { form_->memCombat->SetText(Text); }
    AnsiString PlayerName() const override { return form_->edtPlayerName->Text(); }
    bool SubtractResources() const override { return form_->cbxSubstractResources->Checked(); }
    bool SubtractDefences() const override { return form_->cbxSubstractDefences->Checked(); }
    bool SubtractFleet() const override { return form_->cbxSubstractFleet->Checked(); }
};

class AlliancePage : public IAlliancePage, public TWindowImportHost {
public:
    using TWindowImportHost::TWindowImportHost;
    AnsiString AllianceText() const override { return form_->memAlliance->Text(); }
    void SetAllianceText(const AnsiString& Text) override { form_->memAlliance->SetText(Text); }
    void RefillAlliances() override { form_->FillAllianceCombo(); }
};

class Watcher : public IClipboardWindow, public TWindowImportHost {
public:
    using TWindowImportHost::TWindowImportHost;
    bool WatchClipboard() const override { return form_->mnuWatchClipboard->Checked(); }
    bool Busy() const override { return CommandRunning(); }
    void StartSpyReport(const AnsiString& Text) override {
        form_->pcMain->SetActivePage(form_->tsProcessSpyReports);
        form_->memSpy->Clear();
        form_->memSpy->SetText(Text);
        form_->actProcessSpyReport->Execute();
    }
    void StartSolarSystem(const AnsiString& Text) override {
        form_->pcMain->SetActivePage(form_->tsSolarSystem);
        form_->memSolarSystem->Clear();
        form_->memSolarSystem->SetText(Text);
        form_->actProcessSolarSystem->Execute();
    }
    void StartCombatReport(const AnsiString& Text) override {
        form_->pcMain->SetActivePage(form_->tsProcessCombatReports);
        form_->memCombat->Clear();
        form_->memCombat->SetText(Text);
        form_->actProcessCombatReport->Execute();
    }
};

}  // namespace

void TfrmMain::actProcessSpyReportExecute(TObject*) {
    if (CommandRunning()) return;
    TCommandGuard guard(alMain);
    LogBatch batch(this);
    SpyPage page(this);
    ProcessSpyReports(dmMain, page);
}

void TfrmMain::memSpyExit(TObject*) {
    if (CommandRunning()) return;
    SpyPage page(this);
    PreviewSpyReportOwner(dmMain, page);
}

void TfrmMain::actProcessCombatReportExecute(TObject*) {
    if (CommandRunning()) return;
    TCommandGuard guard(alMain);
    CombatPage page(this);
    ProcessCombatReport(dmMain, page);
}

void TfrmMain::actProcessAlliancesExecute(TObject*) {
    if (CommandRunning()) return;
    TCommandGuard guard(alMain);
    AlliancePage page(this);
    ProcessAlliances(dmMain, page);
}

void TfrmMain::memSpyKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) actProcessSpyReport->Execute();
}
void TfrmMain::memCombatKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) actProcessCombatReport->Execute();
}
void TfrmMain::memAllianceKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) actProcessAlliances->Execute();
}

// Into the solar-system editor goes the whole HTML form, header included, so
// that the import finds the table; an edit control pastes as it always does,
// and so does the editor of a grid's cell being edited (the active control
// then, or the grid while its editor is shown).
void TfrmMain::actPasteExecute(TObject*) {
    TWinControl* active = ActiveControl();
    if (!active) return;
    auto* cellEditor = dynamic_cast<TInplaceEdit*>(active);
    if (auto* grid = dynamic_cast<TCustomGrid*>(active); grid && grid->EditorMode()) cellEditor = grid->InplaceEditor();
    if (cellEditor) {
        if (cellEditor->HandleAllocated()) SendMessage(cellEditor->Handle(), WM_PASTE, 0, 0);
        return;
    }
    if (active == memSolarSystem) {
        if (!Clipboard) return;
        AnsiString page = Clipboard->AsHTML();
        if (IsValidUtf8(page)) page = Utf8ToAnsi(page);
        // A copy without an HTML form still holds the page as text, which the
        // import reads too; replacing the editor's text by nothing would only
        // lose what was there.
        if (page.empty()) page = Clipboard->AsText();
        if (page.empty()) return;
        memSolarSystem->SetText(page);
        // Typing goes on after the pasted text, as in the other paste boxes.
        memSolarSystem->ExecuteCommand(ecEditorBottom, '\0', nullptr);
    } else if (dynamic_cast<TCustomEdit*>(active)) {
        SendMessage(active->Handle(), WM_PASTE, 0, 0);
    }
}

void TfrmMain::ClipboardChanged(TObject*) {
    if (!Clipboard) return;
    Watcher watcher(this);
    // The clipboard's forms are read only when the change will be looked at.
    if (!WantsClipboardNotice(watcher)) return;
    ::ClipboardChanged(watcher, Clipboard->AsHTML(), Clipboard->AsText());
}
