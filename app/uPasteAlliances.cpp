// The alliance paste page ("Paste Alliances" tab): the game's alliance
// statistics handed to the alliance import, on its button and on Enter.
#include "app/uPasteAlliances.h"

#include "app/uClipboardImport.h"
#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uPasteBox.h"
#include "data/uDatamodule.h"

namespace {

// Adapts the form's alliance box to the alliance import for one run; its TPasteBox has no copy, so
// the import reads and rewrites the box's own text.
class AlliancePage : public IAlliancePage, public TWindowImportHost {
public:
    explicit AlliancePage(TfrmMain* Form)
        : TWindowImportHost(Form, "statistics lines", Form->memAlliance), box_(Form->memAlliance) {
        // What the import leaves goes in through SetBoxText, with a label for that step, instead
        // of the box's plain SetText.
        box_.SetPut([this](const AnsiString& Text) {
            SetBoxText(form_->memAlliance, Text, "Putting the lines not stored back in the box");
        });
    }
    AnsiString AllianceText() const override {
        return ReadBox(box_, form_->memAlliance, "Reading the alliance statistics");
    }
    // With no copy, Leave replaces the whole box with Text.
    void SetAllianceText(const AnsiString& Text) override { box_.Leave(Text); }
    void RefillAlliances() override { form_->FillAllianceCombo(); }

private:
    TPasteBox box_;
};

}  // namespace

// Does nothing while another command runs; the guard and the page last exactly as long as the
// import.
void TPasteAlliancesPage::actProcessAlliancesExecute(TObject*) {
    if (CommandRunning()) return;
    TCommandGuard guard(Form().alMain);
    AlliancePage page(&Form());
    ProcessAlliances(dmMain, page);
}

// Enter starts the import through the page's action; other keys are ignored.
void TPasteAlliancesPage::memAllianceKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) Form().actProcessAlliances->Execute();
}

void TPasteAlliancesPage::ApplyLanguage(TMyIniFile& Ini) {
    TfrmMain& W = Form();
    ApplyControlTexts(Ini, {{W.tsParseAlliances, "iPAllianceName", "Paste Alliances"},
                            {W.actProcessAlliances, "iPAllianceProcess", "&Process alliances"}});
}

TESK_PUBLISHED_RUN(TfrmMain, TPasteAlliancesMembers) {
    TESK_FIELDS(memAlliance, btnProcessAlliances);
    TESK_HANDLERS(actProcessAlliancesExecute, memAllianceKeyUp);
}

// Sets no Takes kind, unlike the report pages.
TPageDescription TPasteAlliancesPage::Description() {
    return {.Sheet = Form().tsParseAlliances, .Focus = memAlliance, .OptionsPanel = btnProcessAlliances->Parent()};
}
