#pragma once
// The "Paste Solar System" page: a solar-system view's HTML or text handed to
// the solar-system import.
#include "app/uMainPage.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtti/Published.h"

class TTeMemo;

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPasteSolarSystemMembers);

class TPasteSolarSystemPage : public TMainPageOf<TPasteSolarSystemPage> {
public:
    using TPublished = TPasteSolarSystemMembers;
    TPageDescription Description() override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void ImportCopy(const AnsiString& Text) override;
    bool Paste(TWinControl* Active) override;

    TTeMemo* memSolarSystem = nullptr;
    TCheckBox* cbxDeletePlanets = nullptr;
    TButton* btnProcessSolarSystem = nullptr;

    void actProcessSolarSystemExecute(TObject* Sender);
    // Enter imports the box.
    void memSolarSystemKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
};
