// The spy-report paste page ("Paste Spy Reports" tab): the reports handed to
// the spy-report import (on its button, on Enter, and the owner previewed on
// leaving the box), the player and alliance boxes, the rating and what to
// keep.
#include <functional>
#include <map>
#include <memory>

#include "app/uPasteSpyReports.h"

#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uPasteBox.h"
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

// The page's text is the box's, or a copy the watcher hands over: that one
// reaches the box only as the import leaves it, after what the box held, or
// whole before a box asks something about it.
class SpyPage : public ISpyReportPage, public TWindowImportHost {
public:
    explicit SpyPage(TfrmMain* Form, const AnsiString* Copy = nullptr)
        : TWindowImportHost(Form, "spy reports", Form->memSpy),
          box_(Form->memSpy, Copy),
          players_(Form->cmbPlayer),
          alliances_(Form->cmbAlliance, [Form] { Form->FillAllianceCombo(); }) {
        box_.SetPut([this](const AnsiString& Text) {
            SetBoxText(form_->memSpy, Text, "Putting the spy reports not stored back in the box");
        });
    }
    AnsiString ReportText() const override { return ReadBox(box_, form_->memSpy, "Reading the spy reports"); }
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
    void ClearPlanetFound() override { form_->lblPlanetFound->SetCaption(""); }

private:
    TPasteBox box_;
    mutable NamedEntries players_, alliances_;
};

void RunSpyPaste(TfrmMain* Form, const AnsiString* Copy) {
    if (CommandRunning()) return;
    TCommandGuard guard(Form->alMain);
    LogBatch batch(Form);
    SpyPage page(Form, Copy);
    ProcessSpyReports(dmMain, page);
}

}  // namespace

void TPasteSpyReportsPage::actProcessSpyReportExecute(TObject*) { RunSpyPaste(&Form(), nullptr); }

// As the page's command would run, were it asked.
void TPasteSpyReportsPage::ImportCopy(const AnsiString& Text) {
    if (Form().actProcessSpyReport->Enabled()) RunSpyPaste(&Form(), &Text);
}

void TPasteSpyReportsPage::memSpyExit(TObject*) {
    if (CommandRunning()) return;
    SpyPage page(&Form());
    PreviewSpyReportOwner(dmMain, page);
}

void TPasteSpyReportsPage::memSpyKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) Form().actProcessSpyReport->Execute();
}

void TPasteSpyReportsPage::FillPlayerCombo() {
    TADOQuery* q = dmMain->qryTmp;
    SetQueryStatement(q, {"select name from tblplayer order by name"});
    q->Open();
    // Into the box at once: a sorted box sorts once, not a name at a time.
    TStringList names;
    for (q->First(); !q->Eof(); q->Next()) names.Add(q->Fields()->Fields(0)->AsString());
    q->Close();
    cmbPlayer->Items()->Clear();
    cmbPlayer->Items()->AddStrings(&names);
}

void TPasteSpyReportsPage::FillAllianceCombo() {
    TADOQuery* v = dmMain->viewAlliance;
    v->Close();
    v->Open();
    TStringList names;
    TField* name = v->FieldByName("Name");
    for (v->First(); !v->Eof(); v->Next()) names.Add(name->AsString());
    cmbAlliance->Items()->Clear();
    cmbAlliance->Items()->AddStrings(&names);
}

void TPasteSpyReportsPage::AddAlliance(TObject*, const AnsiString& AEntity) {
    if (cmbAlliance->Items()->IndexOf(AEntity) < 0) cmbAlliance->Items()->Add(AEntity);
}

void TPasteSpyReportsPage::AddPlayer(TObject*, const AnsiString& AEntity) {
    if (cmbPlayer->Items()->IndexOf(AEntity) < 0) cmbPlayer->Items()->Add(AEntity);
}

void TPasteSpyReportsPage::ApplyLanguage(TMyIniFile& Ini) {
    TfrmMain& W = Form();
    ApplyControlTexts(
        Ini, {{W.tsProcessSpyReports, "iPSpyName", "Paste Spy Reports"},
              {lblAlliance, "iPSpyAlliance", "Alliance"},
              {lblPlayer, "iPSpyPlayer", "Player"},
              {W.actProcessSpyReport, "iPSpyProcess", "Process s&py report"},
              {grpRating, "iPSpyPRate", "Rate planet:"},
              {cbxKeepTech, "iPSpyKeepTech", "Keep old techs if current spy report is incomplete"},
              {cbxKeepDefs, "iPSpyKeepDefs", "Keep old defences if current spy report is incomplete"},
              {cbxKeepBuilds, "iPSpyKeepBuilds", "Keep old buildings if current spy report is incomplete"}});
    // The box's item index is the rating code.
    grpRating->Items()->Clear();
    for (int caption : {0, 1, 2, 4, 6}) grpRating->Items()->Add(dmMain->RatingCaptions[caption]);
    grpRating->SetItemIndex(-1);
}

TESK_PUBLISHED_RUN(TfrmMain, TPasteSpyReportsMembers) {
    TESK_FIELDS(memSpy, lblPlayer, cmbPlayer, lblAlliance, cmbAlliance, lblPlanetFound,
                grpRating, cbxKeepTech, cbxKeepDefs, cbxKeepBuilds, btnProcessSpyReport);
    TESK_HANDLERS(actProcessSpyReportExecute, memSpyExit, memSpyKeyUp, AddAlliance, AddPlayer);
}

// ---------------------------------------------------------------- settings
namespace {

const TCheckSettingKey SpyPasteChecks[] = {{"KeepOldTech", &TfrmMain::cbxKeepTech},
                                           {"KeepOldDefs", &TfrmMain::cbxKeepDefs},
                                           {"KeepOldBuildings", &TfrmMain::cbxKeepBuilds}};

}  // namespace

std::vector<TSettingsKeys> TPasteSpyReportsPage::SettingsKeys() {
    TfrmMain& W = Form();
    return {{30, [&W](TMyIniFile& Ini) { ReadCheckKeys(W, Ini, "ProcessSpyReport", SpyPasteChecks); },
             [&W](TIniFile& Ini) { WriteCheckKeys(W, Ini, "ProcessSpyReport", SpyPasteChecks); }}};
}

// ---------------------------------------------------------------- the page
// The owner boxes list the database's players and alliances, none chosen.
void TPasteSpyReportsPage::FirstShown() {
    FillAllianceCombo();
    FillPlayerCombo();
    cmbPlayer->SetItemIndex(-1);
    cmbAlliance->SetItemIndex(-1);
    grpRating->SetItemIndex(-1);
}

void TPasteSpyReportsPage::DatabaseCleared() {
    cmbPlayer->Items()->Clear();
    cmbAlliance->Items()->Clear();
}

void TPasteSpyReportsPage::DatabaseImported() {
    FillPlayerCombo();
    FillAllianceCombo();
}

TPageDescription TPasteSpyReportsPage::Description() {
    return {.Sheet = Form().tsProcessSpyReports,
            .Focus = memSpy,
            .OptionsPanel = btnProcessSpyReport->Parent(),
            .Takes = TCopyKind::SpyReport};
}
