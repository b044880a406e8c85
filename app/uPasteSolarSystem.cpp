// The solar-system paste page ("Paste Solar System" tab): the page's HTML or
// text handed to the solar-system import, on its button and on Enter.
#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uPasteBox.h"
#include "app/uSolarSystemImport.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"

namespace {

class SolarSystemPage : public ISolarSystemPage, public TWindowImportHost {
public:
    explicit SolarSystemPage(TfrmMain* Form, const AnsiString* Copy = nullptr)
        : TWindowImportHost(Form, "positions", nullptr), box_(Form->memSolarSystem, Copy) {}
    AnsiString SolarSystemText() const override { return box_.Text(); }
    // Through the control's text, as the other boxes: a text the editor
    // holds already is not written again, which would drop the line break
    // Enter typed at its end, the caret's place and the undo history.
    void SetSolarSystemText(const AnsiString& Text) override { box_.Leave(Text); }
    bool DeletePlanets() const override { return form_->cbxDeletePlanets->Checked(); }

private:
    TPasteBox box_;
};

void RunSolarSystemPaste(TfrmMain* Form, const AnsiString* Copy) {
    if (CommandRunning()) return;
    TCommandGuard guard(Form->alMain);
    SolarSystemPage page(Form, Copy);
    ProcessSolarSystem(dmMain, page);
}

}  // namespace

void TfrmMain::actProcessSolarSystemExecute(TObject*) { RunSolarSystemPaste(this, nullptr); }

// As the page's command would run, were it asked.
void TfrmMain::ProcessSolarSystemCopy(const AnsiString& Text) {
    if (actProcessSolarSystem->Enabled()) RunSolarSystemPaste(this, &Text);
}

void TfrmMain::memSolarSystemKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) actProcessSolarSystem->Execute();
}

void TfrmMain::ApplyLanguageToSolarSystemPage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{tsSolarSystem, "iPSSName", "Paste Solar System"},
                            {cbxDeletePlanets, "iPSSClear", "Delete planets which do not longer exist"},
                            {actProcessSolarSystem, "iPSSProcess", "Process &solar system"}});
}

TESK_PUBLISHED_RUN(TfrmMain, TSolarSystemPageMembers) {
    TESK_FIELDS(tsSolarSystem, memSolarSystem, cbxDeletePlanets, btnProcessSolarSystem);
    TESK_HANDLERS(actProcessSolarSystemExecute, memSolarSystemKeyUp);
}

// ---------------------------------------------------------------- settings
namespace {

const TCheckSettingKey SolarSystemChecks[] = {{"DeleteNonExistingPlanets", &TfrmMain::cbxDeletePlanets}};

}  // namespace

void ReadSolarSystemSettings(TfrmMain& W, TMyIniFile& Ini) {
    ReadCheckKeys(W, Ini, "ProcessSolarSystem", SolarSystemChecks);
}

void WriteSolarSystemSettings(TfrmMain& W, TIniFile& Ini) {
    WriteCheckKeys(W, Ini, "ProcessSolarSystem", SolarSystemChecks);
}
