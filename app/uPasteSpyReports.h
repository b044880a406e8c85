#pragma once
// The "Paste Spy Reports" page: spy reports handed to the spy-report import,
// with the owner's player and alliance boxes, the rating and what to keep.
#include "app/uMainPage.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPasteSpyReportsMembers);

class TPasteSpyReportsPage : public TMainPageOf<TPasteSpyReportsPage> {
public:
    using TPublished = TPasteSpyReportsMembers;
    TPageDescription Description() override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void FirstShown() override;
    void DatabaseCleared() override;
    void DatabaseImported() override;
    void ImportCopy(const AnsiString& Text) override;
};
