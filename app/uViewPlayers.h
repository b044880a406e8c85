#pragma once
// The "View Players" page: the player table as the user edits it through its
// navigator, sorted by title clicks.
#include "app/uMainPage.h"
#include "platform/gui/DBCtrls.h"
#include "platform/rtti/Published.h"

class TColumnGx;

TESK_PUBLISHED_RUN_DECL(TfrmMain, TViewPlayersMembers);

class TViewPlayersPage : public TMainPageOf<TViewPlayersPage> {
public:
    using TPublished = TViewPlayersMembers;
    TPageDescription Description() override;
    void LabelFields(TMyIniFile& Ini) override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;

    TDBNavigator* dbnavPlayers = nullptr;
    TDBGridGx* grdPlayer = nullptr;

    // A click on a title sorts by its column, again the other way.
    void grdPlayerTitleClick(TColumnGx* Column);
};
