// The solar-system paste page ("Paste Solar System" tab): the page's HTML or
// text handed to the solar-system import, on its button and on Enter.
#include "app/uPasteSolarSystem.h"

#include "app/uCommandGuard.h"
#include "app/uMainPages.h"
#include "app/uPasteBox.h"
#include "app/uSolarSystemImport.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "text/uHtmlClipbrd.h"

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

void TPasteSolarSystemPage::actProcessSolarSystemExecute(TObject*) { RunSolarSystemPaste(&Form(), nullptr); }

// As the page's command would run, were it asked.
void TPasteSolarSystemPage::ImportCopy(const AnsiString& Text) {
    if (Form().actProcessSolarSystem->Enabled()) RunSolarSystemPaste(&Form(), &Text);
}

void TPasteSolarSystemPage::memSolarSystemKeyUp(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) Form().actProcessSolarSystem->Execute();
}

void TPasteSolarSystemPage::ApplyLanguage(TMyIniFile& Ini) {
    TfrmMain& W = Form();
    ApplyControlTexts(Ini, {{W.tsSolarSystem, "iPSSName", "Paste Solar System"},
                            {cbxDeletePlanets, "iPSSClear", "Delete planets which do not longer exist"},
                            {W.actProcessSolarSystem, "iPSSProcess", "Process &solar system"}});
}

TESK_PUBLISHED_RUN(TfrmMain, TPasteSolarSystemMembers) {
    TESK_FIELDS(memSolarSystem, cbxDeletePlanets, btnProcessSolarSystem);
    TESK_HANDLERS(actProcessSolarSystemExecute, memSolarSystemKeyUp);
}

// ---------------------------------------------------------------- settings
namespace {

const TCheckSettingKey SolarSystemChecks[] = {{"DeleteNonExistingPlanets", &TfrmMain::cbxDeletePlanets}};

}  // namespace

std::vector<TSettingsKeys> TPasteSolarSystemPage::SettingsKeys() {
    TfrmMain& W = Form();
    return {{20, [&W](TMyIniFile& Ini) { ReadCheckKeys(W, Ini, "ProcessSolarSystem", SolarSystemChecks); },
             [&W](TIniFile& Ini) { WriteCheckKeys(W, Ini, "ProcessSolarSystem", SolarSystemChecks); }}};
}

// Into the editor goes the whole HTML form, header included, so that the
// import finds the table.
bool TPasteSolarSystemPage::Paste(TWinControl* Active) {
    const TfrmMain& W = Form();
    if (Active != memSolarSystem) return false;
    if (!W.Clipboard) return true;
    AnsiString page = W.Clipboard->AsHTML();
    if (IsValidUtf8(page)) page = Utf8MarkupToAnsi(page);
    // A copy without an HTML form still holds the page as text, which the
    // import reads too; replacing the editor's text by nothing would only
    // lose what was there.
    if (page.empty()) page = W.Clipboard->AsText();
    if (page.empty()) return true;
    memSolarSystem->SetText(page);
    // Typing goes on after the pasted text, as in the other paste boxes.
    memSolarSystem->ExecuteCommand(ecEditorBottom, '\0', nullptr);
    return true;
}

// ---------------------------------------------------------------- the page
TPageDescription TPasteSolarSystemPage::Description() {
    return {.Sheet = Form().tsSolarSystem,
            .Focus = memSolarSystem,
            .OptionsPanel = btnProcessSolarSystem->Parent(),
            .Takes = TCopyKind::SolarSystem};
}
