// The spy-report paste page ("Paste Spy Reports" tab): the reports handed to
// the spy-report import (on its button, on Enter, and the owner previewed on
// leaving the box), the player and alliance boxes, the rating and what to
// keep.
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uPasteBox.h"
#include "app/uProgress.h"
#include "app/uSpyReportImport.h"
#include "data/uDatamodule.h"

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
    // Refill reads the box's list anew; it is asked once, for a name the
    // list lacks (an alliance made since the list was read).
    explicit NamedEntries(TComboBox* Box, std::function<void()> Refill = {}) : box_(Box), refill_(std::move(Refill)) {}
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
        if (i < 0 && !name_.empty() && refill_) {
            refill_();
            refill_ = nullptr;
            count_ = -1;
            i = IndexOf(name_);
        }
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
    std::function<void()> refill_;
};

// A long paste shows the progress window with the count of reports done and
// keeps the main window painted. The message loop runs some ten times a
// second, not after each report, so the paste stays fast; the window's
// commands are off meanwhile and the paste box is read-only, since the paste
// writes it back when it ends. Closing the progress window stops the paste
// before the next report. A paste of fewer reports shows the window once it
// has run for a moment (long reports, a slow disk), so that no paste holds
// the window without it.
class PasteProgress {
public:
    explicit PasteProgress(TMemo* Box) : box_(Box) {}
    ~PasteProgress() {
        if (form_) box_->SetReadOnly(wasReadOnly_);
    }
    PasteProgress(const PasteProgress&) = delete;
    PasteProgress& operator=(const PasteProgress&) = delete;

    void Begin(int Count) {
        count_ = Count;
        showAt_ = Clock::now() + kShownAfter;
        if (Count > kShownAbove) Show(0);
    }
    void Done(int Done) {
        if (!form_) {
            if (Done < count_ && Clock::now() >= showAt_) Show(Done);
            return;
        }
        if (Clock::now() < nextPump_) return;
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
    static constexpr std::chrono::milliseconds kShownAfter{300};
    static constexpr std::chrono::milliseconds kPumpEvery{100};

    void Show(int Done) {
        form_.reset(CreateForm<TfrmProgress>(nullptr));
        form_->ClosingNote = "Closing when the paste ends";
        form_->pbRecord->SetMaxValue(count_);
        wasReadOnly_ = box_->ReadOnly();
        box_->SetReadOnly(true);
        ShowDone(Done);
        form_->Show();
        Pump();
    }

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
    Clock::time_point showAt_, nextPump_;
};

// The page's text is the box's, or a copy the watcher hands over: that one
// reaches the box only as the import leaves it, after what the box held, or
// whole before a box asks something about it.
class SpyPage : public ISpyReportPage, public TWindowImportHost {
public:
    explicit SpyPage(TfrmMain* Form, const AnsiString* Copy = nullptr)
        : TWindowImportHost(Form),
          box_(Form->memSpy, Copy),
          players_(Form->cmbPlayer),
          alliances_(Form->cmbAlliance, [Form] { Form->FillAllianceCombo(); }),
          progress_(Form->memSpy) {}
    AnsiString ReportText() const override { return box_.Text(); }
    void SetReportText(const AnsiString& Text) override { box_.Leave(Text); }
    AnsiString PlayerText() const override { return players_.Text(); }
    AnsiString AllianceText() const override { return alliances_.Text(); }
    void SelectPlayer(const AnsiString& Name, bool AddWhenMissing) override { players_.Choose(Name, AddWhenMissing); }
    void SelectAlliance(const AnsiString& Name) override { alliances_.Choose(Name, false); }
    void ClearOwnerSelection() override {
        players_.Choose("", false);
        alliances_.Choose("", false);
    }
    void MakeWayForBox() override {
        players_.Apply();
        alliances_.Apply();
        if (box_.FromCopy()) box_.Leave(box_.Text());
        TWindowImportHost::MakeWayForBox();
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
    TPasteBox box_;
    mutable NamedEntries players_, alliances_;
    PasteProgress progress_;
};

void RunSpyPaste(TfrmMain* Form, const AnsiString* Copy) {
    if (CommandRunning()) return;
    TCommandGuard guard(Form->alMain);
    LogBatch batch(Form);
    SpyPage page(Form, Copy);
    ProcessSpyReports(dmMain, page);
}

}  // namespace

void TfrmMain::actProcessSpyReportExecute(TObject*) { RunSpyPaste(this, nullptr); }

// As the page's command would run, were it asked.
void TfrmMain::ProcessSpyReportCopy(const AnsiString& Text) {
    if (actProcessSpyReport->Enabled()) RunSpyPaste(this, &Text);
}

void TfrmMain::memSpyExit(TObject*) {
    if (CommandRunning()) return;
    SpyPage page(this);
    PreviewSpyReportOwner(dmMain, page);
}

void TfrmMain::memSpyKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) actProcessSpyReport->Execute();
}

void TfrmMain::FillPlayerCombo() {
    TADOQuery* q = dmMain->qryTmp;
    SetQueryStatement(q, {"select name from tblplayer order by name"});
    q->Open();
    cmbPlayer->Items()->Clear();
    for (q->First(); !q->Eof(); q->Next()) cmbPlayer->Items()->Add(q->Fields()->Fields(0)->AsString());
    q->Close();
}

void TfrmMain::FillAllianceCombo() {
    TADOQuery* v = dmMain->viewAlliance;
    v->Close();
    v->Open();
    cmbAlliance->Items()->Clear();
    for (v->First(); !v->Eof(); v->Next()) cmbAlliance->Items()->Add(v->FieldByName("Name")->AsString());
}

void TfrmMain::AddAlliance(TObject*, const AnsiString& AEntity) {
    if (cmbAlliance->Items()->IndexOf(AEntity) < 0) cmbAlliance->Items()->Add(AEntity);
}

void TfrmMain::AddPlayer(TObject*, const AnsiString& AEntity) {
    if (cmbPlayer->Items()->IndexOf(AEntity) < 0) cmbPlayer->Items()->Add(AEntity);
}

void TfrmMain::ApplyLanguageToSpyPastePage(TMyIniFile& Ini) {
    ApplyControlTexts(
        Ini, {{tsProcessSpyReports, "iPSpyName", "Paste Spy Reports"},
              {lblAlliance, "iPSpyAlliance", "Alliance"},
              {lblPlayer, "iPSpyPlayer", "Player"},
              {actProcessSpyReport, "iPSpyProcess", "Process s&py report"},
              {grpRating, "iPSpyPRate", "Rate planet:"},
              {cbxKeepTech, "iPSpyKeepTech", "Keep old techs if current spy report is incomplete"},
              {cbxKeepDefs, "iPSpyKeepDefs", "Keep old defences if current spy report is incomplete"},
              {cbxKeepBuilds, "iPSpyKeepBuilds", "Keep old buildings if current spy report is incomplete"}});
}

TESK_PUBLISHED_RUN(TfrmMain, TSpyPastePageMembers) {
    TESK_FIELDS(tsProcessSpyReports, memSpy, lblPlayer, cmbPlayer, lblAlliance, cmbAlliance, lblPlanetFound,
                grpRating, cbxKeepTech, cbxKeepDefs, cbxKeepBuilds, btnProcessSpyReport);
    TESK_HANDLERS(actProcessSpyReportExecute, memSpyExit, memSpyKeyUp, AddAlliance, AddPlayer);
}

// ---------------------------------------------------------------- settings
namespace {

const TCheckSettingKey SpyPasteChecks[] = {{"KeepOldTech", &TfrmMain::cbxKeepTech},
                                           {"KeepOldDefs", &TfrmMain::cbxKeepDefs},
                                           {"KeepOldBuildings", &TfrmMain::cbxKeepBuilds}};

}  // namespace

void ReadSpyPasteSettings(TfrmMain& W, TMyIniFile& Ini) { ReadCheckKeys(W, Ini, "ProcessSpyReport", SpyPasteChecks); }

void WriteSpyPasteSettings(TfrmMain& W, TIniFile& Ini) { WriteCheckKeys(W, Ini, "ProcessSpyReport", SpyPasteChecks); }
