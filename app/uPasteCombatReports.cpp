// The combat-report paste page ("Paste Combat Reports" tab): the report handed
// to the combat-report import, on its button and on Enter, with the player's
// name and what to take off the planet's last known values.
#include "app/uPasteCombatReports.h"

#include "app/uCombatReportImport.h"
#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uPasteBox.h"
#include "data/uDatamodule.h"

namespace {

// Adapts the combat box, the player name and the three subtract boxes to the combat-report import
// for one run; with Copy, the import reads the watcher's copy instead of the box.
class CombatPage : public ICombatReportPage, public TWindowImportHost {
public:
    explicit CombatPage(TfrmMain* Form, const AnsiString* Copy = nullptr)
        : TWindowImportHost(Form, "combat reports", Form->memCombat), box_(Form->memCombat, Copy) {
        // Leftover text goes into the box through SetBoxText, labelled for that step.
        box_.SetPut([this](const AnsiString& Text) {
            SetBoxText(form_->memCombat, Text, "Putting the combat report back in the box");
        });
    }
    AnsiString CombatText() const override { return ReadBox(box_, form_->memCombat, "Reading the combat report"); }
    // With a copy, the box keeps what it held and gets this text after it; without one, the box
    // becomes this text.
    void SetCombatText(const AnsiString& Text) override { box_.Leave(Text); }
    // The options are read from the controls at each call, so they are the values shown while the
    // import runs.
    AnsiString PlayerName() const override { return form_->edtPlayerName->Text(); }
    bool SubtractResources() const override { return form_->cbxSubstractResources->Checked(); }
    bool SubtractDefences() const override { return form_->cbxSubstractDefences->Checked(); }
    bool SubtractFleet() const override { return form_->cbxSubstractFleet->Checked(); }

private:
    TPasteBox box_;
};

// The button and the watcher both come here, and nothing happens while another command runs. The
// page is destroyed before the guard, so a copy that was never left is added to the box while the
// guard still holds.
void RunCombatPaste(TfrmMain* Form, const AnsiString* Copy) {
    if (CommandRunning()) return;
    TCommandGuard guard(Form->alMain);
    CombatPage page(Form, Copy);
    ProcessCombatReport(dmMain, page);
}

}  // namespace

// A null copy means the import reads and rewrites the box itself.
void TPasteCombatReportsPage::actProcessCombatReportExecute(TObject*) { RunCombatPaste(&Form(), nullptr); }

// As the page's command would run, were it asked.
void TPasteCombatReportsPage::ImportCopy(const AnsiString& Text) {
    // While the action is disabled, the copy is dropped, neither imported nor put in the box; Text
    // is only borrowed for the call.
    if (Form().actProcessCombatReport->Enabled()) RunCombatPaste(&Form(), &Text);
}

// Enter starts the import through the page's action.
void TPasteCombatReportsPage::memCombatKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) Form().actProcessCombatReport->Execute();
}

void TPasteCombatReportsPage::ApplyLanguage(TMyIniFile& Ini) {
    TfrmMain& W = Form();
    ApplyControlTexts(
        Ini, {{W.tsProcessCombatReports, "iPCombatName", "Paste Combat Reports"},
              {cbxSubstractResources, "iPCombatSubRes",
               "Substract raided resources from last known values (if you have won)"},
              {cbxSubstractDefences, "iPCombatSubDefs", "Substract 25% of last known defences (if you have won)"},
              {cbxSubstractFleet, "iPCombatSubFleet", "Substract 100% of last known fleet (if you have won)"},
              {lblPlayerName, "iPCombatPlayerName", "Your ingame name"},
              {W.actProcessCombatReport, "iPCombatProcess", "Process c&ombat report"}});
}

TESK_PUBLISHED_RUN(TfrmMain, TPasteCombatReportsMembers) {
    TESK_FIELDS(memCombat, lblPlayerName, edtPlayerName, cbxSubstractResources,
                cbxSubstractDefences, cbxSubstractFleet, btnProcessCombatReport);
    TESK_HANDLERS(actProcessCombatReportExecute, memCombatKeyUp);
}

// ---------------------------------------------------------------- settings
namespace {

// Each ini key in section ProcessCombatReport is paired with the check box whose state it stores.
const TCheckSettingKey CombatPasteChecks[] = {{"SubstractRaidedRes", &TfrmMain::cbxSubstractResources},
                                              {"SubstractDestroyedDef", &TfrmMain::cbxSubstractDefences},
                                              {"SubstractDestroyedFleet", &TfrmMain::cbxSubstractFleet}};

}  // namespace

std::vector<TSettingsKeys> TPasteCombatReportsPage::SettingsKeys() {
    TfrmMain& W = Form();
    // The lambdas hold the form by reference, so they must not outlive it.
    return {{40, [&W](TMyIniFile& Ini) { ReadCheckKeys(W, Ini, "ProcessCombatReport", CombatPasteChecks); },
             [&W](TIniFile& Ini) { WriteCheckKeys(W, Ini, "ProcessCombatReport", CombatPasteChecks); }}};
}

// ---------------------------------------------------------------- the page
// The group's user is the player whose side a combat report is read from.
void TPasteCombatReportsPage::GroupChosen() { edtPlayerName->SetText(GroupUser); }

TPageDescription TPasteCombatReportsPage::Description() {
    return {.Sheet = Form().tsProcessCombatReports,
            .Focus = memCombat,
            .OptionsPanel = btnProcessCombatReport->Parent(),
            .Takes = TCopyKind::CombatReport};
}
