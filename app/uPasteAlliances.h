#pragma once
// The "Paste Alliances" page: the game's alliance statistics handed to the
// alliance import.
#include "app/uMainPage.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPasteAlliancesMembers);

class TPasteAlliancesPage : public TMainPageOf<TPasteAlliancesPage> {
public:
    using TPublished = TPasteAlliancesMembers;
    TPageDescription Description() override;
    void ApplyLanguage(TMyIniFile& Ini) override;

    TMemo* memAlliance = nullptr;
    TButton* btnProcessAlliances = nullptr;

    void actProcessAlliancesExecute(TObject* Sender);
    // Enter imports the box.
    void memAllianceKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
};
