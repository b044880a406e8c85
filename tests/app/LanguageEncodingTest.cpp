// A Cyrillic language file saved in the code page, in UTF-8 and in UTF-8 with
// a byte-order mark: a copied spy report imports alike through the clipboard
// and the paste box, the captions show the letters, a letter the code page
// lacks is reported once with its key, a value written back keeps the file's
// encoding, and a switch of language words the tabs and the status bar at once.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/uLanguage.h"
#include "editor/TeEdit.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/InputSimulation.h"
#include "platform/rtl/CodePage.h"
#include "tests/app/AppTestSupport.h"
#include "text/uHtmlClipbrd.h"

using namespace apptest;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

// The language file's text with these keys' values replaced (UTF-8 here).
std::string WithWords(std::string text, std::initializer_list<std::pair<const char*, const char*>> words) {
    for (const auto& [key, value] : words) {
        const size_t at = text.find("\n" + std::string(key) + "=");
        EXPECT_NE(at, std::string::npos) << key;
        const size_t from = at + 2 + std::string(key).size();
        text.replace(from, text.find('\r', from) - from, value);
    }
    return text;
}

// The shipped file with some of its words in Russian.
std::string RussianLanguage() {
    return WithWords(ShippedFile("lang/English.lng"), {
        {"ESHeaderResources", "Сырьё на"},
        {"ESAt", "] время"},
        {"ESMetal", "Металл:"},
        {"ESCrystal", "Кристалл:"},
        {"ESDeuterium", "Дейтерий:"},
        {"ESEnergy", "Энергия:"},
        {"ESHeaderFleets", "Флоты"},
        {"ESLightFighter", "\"Лёгкий истребитель \""},
        {"ESHeaderResearch", "Исследования"},
        {"ESWeaponTechnology", "\"Оружейная технология \""},
        {"ESCounterEspionage", "Шанс на защиту от шпионажа:"},
        {"iSpyName", "Шпионские доклады"},
        {"iPSpyName", "Вставить доклады"},
        {"VBMetal", "Металл"},
        {"m3", "Планеты"},
    });
}

// A spy report as the game shows it (UTF-8), on planet "Дача".
std::string SpyReport(const char* Coordinates) {
    return std::string("Сырьё на Дача [") + Coordinates +
           "] время 07-23 14:05:09\r\nМеталл: 12000\tКристалл: 8000\r\nДейтерий: 3000\tЭнергия: 150\r\n"
           "Флоты\r\nЛёгкий истребитель 50\r\nИсследования\r\nОружейная технология 7\r\n"
           "Шанс на защиту от шпионажа: 12%";
}

void PutOnClipboard(TfrmMain* w, const std::string& Utf8Page) {
    std::string html = "<html><body><p>";
    for (char c : Utf8Page) html += c == '\n' ? std::string("<br>") : std::string(1, c);
    w->Clipboard->Open();
    w->Clipboard->Clear();
    w->Clipboard->SetAsHTML(html + "</p></body></html>");
    w->Clipboard->SetAsText(Utf8ToAnsi(Utf8Page));
    w->Clipboard->Close();
}

// A program started on the folder with Russian.lng as its language.
TfrmMain* StartWithRussian(MainWindowFixture& f, const std::string& LanguageBytes) {
    WriteFile(f.folder.File("Russian.lng"), LanguageBytes);
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=Russian\r\n");
    return f.Start();
}

TEST(LanguageEncodingTest, ACyrillicFileReadsAlikeInTheCodePageAndInUtf8) {
    const std::string utf8 = RussianLanguage();
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"code page", Utf8ToAnsi(utf8)},
        {"UTF-8", utf8},
        {"UTF-8 with its mark", kMark + utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowFixture f;
        const std::string db = f.folder.File("Tesk.mdb");
        TfrmMain* w = StartWithRussian(f, c.bytes);
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        EXPECT_FALSE(TakeTermination());

        // The captions in the controls, in the code page.
        EXPECT_EQ(w->tsViewSpyReports->Caption(), Utf8ToAnsi("Шпионские доклады"));
        EXPECT_EQ(w->tsProcessSpyReports->Caption(), Utf8ToAnsi("Вставить доклады"));
        EXPECT_EQ(w->m3->Caption(), Utf8ToAnsi("Планеты"));
        EXPECT_EQ(ColumnOf(w->grdPlanet, "Metal")->Title()->Caption(), Utf8ToAnsi("Металл"));

        // Copied in the game: the watcher takes it.
        w->pcMain->SetActivePage(w->tsViewSpyReports);
        w->cmbPlayer->SetText("Bravo");
        PutOnClipboard(w, SpyReport("1:234:5"));
        w->ClipboardChanged(nullptr);
        EXPECT_EQ(w->pcMain->ActivePage(), w->tsProcessSpyReports);
        EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:5 processed successfully");

        // Pasted into the box by hand.
        w->mnuWatchClipboard->SetChecked(false);
        w->pcMain->SetActivePage(w->tsProcessSpyReports);
        w->SetActiveControl(w->memSpy);
        PutOnClipboard(w, SpyReport("1:234:6"));
        w->actPaste->Execute();
        w->actProcessSpyReport->Execute();
        EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:6 processed successfully");

        EXPECT_EQ(QuerySql(db, "SELECT group_concat(PlanetID||PlanetName||Metal||'/'||Crystal||'/'||LightFighter, ' ') "
                               "FROM tblPlanet"),
                  "5Дача12000/8000/50 6Дача12000/8000/50");
        EXPECT_EQ(QuerySql(db, "SELECT WeaponTechnology FROM tblPlayer WHERE Name='Bravo'"), "7");
        // Nothing was missing: the file is as it was.
        EXPECT_EQ(ReadFile(f.folder.File("Russian.lng")), c.bytes);
    }
}

TEST(LanguageEncodingTest, ALetterTheCodePageLacksIsShownAsWritten) {
    // "iSorted" is read for two pages; Greek omega is no letter of 1251.
    std::string utf8 = RussianLanguage();
    const std::string sorted = "iSorted=\"Sorted by \"";
    utf8.replace(utf8.find(sorted), sorted.size(), "iSorted=\"Порядок Ω \"");
    MainWindowFixture f;
    TfrmMain* w = StartWithRussian(f, utf8);
    EXPECT_TRUE(f.dialogs->Messages.empty()) << "no letter is lost";
    EXPECT_FALSE(TakeTermination());
    EXPECT_EQ(w->tsViewSpyReports->Caption(), Utf8ToAnsi("Шпионские доклады"));
    EXPECT_EQ(AnsiToUtf8(w->lblSorted->Caption()).substr(0, std::string("Порядок Ω").size()), "Порядок Ω");
}

// A file that starts with the UTF-8 mark but was saved in the code page: the
// user is told that it is not valid UTF-8 and where, not that letters are lost.
TEST(LanguageEncodingTest, AMarkedFileHoldingCodePageBytesIsToldNotValidUtf8) {
    const std::string bytes = kMark + Utf8ToAnsi(RussianLanguage());
    // The first line that holds a letter of the code page.
    int firstLetters = 1;
    for (size_t i = kMark.size(); static_cast<unsigned char>(bytes[i]) < 0x80; ++i) firstLetters += bytes[i] == '\n';
    MainWindowFixture f;
    TfrmMain* w = StartWithRussian(f, bytes);
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-language-not-utf8.png"));  // looked at by hand
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    const std::string text = f.dialogs->Messages[0].Text;
    EXPECT_EQ(text, "Russian.lng is not valid UTF-8, though it starts with the UTF-8 mark: line " +
                        std::to_string(firstLetters) + " is the first that is not");
    EXPECT_EQ(text.find("cannot show"), std::string::npos) << text;
    EXPECT_FALSE(TakeTermination());
}

TEST(LanguageEncodingTest, AValueWrittenBackKeepsTheFilesEncoding) {
    // Without a hint key, whose default goes back into the file.
    const std::string hint = "mhFind=Find alliance, player or planet\r\n";
    for (const std::string& mark : {std::string(), kMark}) {
        SCOPED_TRACE(mark.empty() ? "UTF-8" : "UTF-8 with its mark");
        std::string bytes = mark + RussianLanguage();
        bytes.erase(bytes.find(hint), hint.size());
        MainWindowFixture f;
        StartWithRussian(f, bytes);
        EXPECT_TRUE(f.dialogs->Messages.empty());
        const std::string written = ReadFile(f.folder.File("Russian.lng"));
        EXPECT_TRUE(written.starts_with(mark + "[EspionageIdentifiers]"));
        EXPECT_NE(written.find("mhFind=Find alliance, player or planet\r\n"), std::string::npos);
        EXPECT_NE(written.find("iSpyName=Шпионские доклады\r\n"), std::string::npos);
        // The next start reads it as UTF-8 still.
        TfrmMain* w = f.Start();
        EXPECT_EQ(w->tsViewSpyReports->Caption(), Utf8ToAnsi("Шпионские доклады"));
        EXPECT_EQ(ReadFile(f.folder.File("Russian.lng")), written);
    }
}

// The planet page's filter bar with a translated "Filter" label: the line's
// controls keep their order, none overlaps the next and the last ends inside
// the bar; the Russian label and a much longer one alike.
TEST(LanguageEncodingTest, ATranslatedFilterLabelLeavesTheFilterBarInOrder) {
    const struct {
        const char* What;
        const char* Filter;
    } cases[] = {{"Russian", "Фильтр"}, {"a long label", "Фильтр записей по выражению или по имени"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::string utf8 = RussianLanguage();
        const std::string filter = "\niFilter=Filter\r";
        ASSERT_NE(utf8.find(filter), std::string::npos);
        utf8.replace(utf8.find(filter), filter.size(), std::string("\niFilter=") + c.Filter + "\r");
        MainWindowFixture f;
        TfrmMain* w = StartWithRussian(f, utf8);
        w->SetBounds(0, 0, 1000, 700);
        w->pcMain->SetActivePage(w->tsViewSpyReports);
        w->pcMainChange(w->pcMain);
        Application->ProcessMessages();
        ASSERT_EQ(w->Label38->Caption(), Utf8ToAnsi(c.Filter));
        // The sort order has a line of its own under the filters.
        const std::vector<std::vector<TControl*>> lines = {
            {w->Label38, w->edtPlanetFilter, w->Label2, w->cmbPlanetFilter, w->Label37, w->cmbAge},
            {w->lblSorted, w->lblSort}};
        for (const auto& row : lines)
            for (size_t i = 1; i < row.size(); ++i)
                EXPECT_LE(row[i - 1]->Left() + row[i - 1]->Width(), row[i]->Left())
                    << row[i - 1]->Name() << " reaches over " << row[i]->Name();
        EXPECT_LE(w->cmbAge->Left() + w->cmbAge->Width(), w->pnlPlanetFilterBar->ClientWidth());
        EXPECT_GE(w->lblSorted->Top(), w->cmbAge->Top() + w->cmbAge->Height());
        // The filter box keeps room for a filter.
        EXPECT_GE(w->edtPlanetFilter->Width(), 100);
        if (c.What == std::string("Russian")) {
            // Looked at by hand: the View Spy Reports page in Russian.
            EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-view-spy-reports-russian.png"));
        }
    }
}

// A click where the screen shows the page's tab, which no page lies over.
void ClickTab(TPageControl* Tabs, TTabSheet* Page) {
    const TRect r = Tabs->TabRect(Page->TabIndex());
    const TPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    for (int i = 0; i < Tabs->PageCount(); ++i) {
        TTabSheet* over = Tabs->Pages(i);
        ASSERT_FALSE(over->Visible() && PtInRect(over->BoundsRect(), at))
            << over->Name() << " lies over the tab of " << Page->Name();
    }
    SimulateMouseMove(Tabs->Handle(), at.X, at.Y);
    SimulateClick(Tabs->Handle(), at.X, at.Y);
    Application->ProcessMessages();
}

// A language chosen while the program runs words the page tabs and the
// status bar at once, the tabs laid out again in the rows they need and the
// screen showing them so; each tab answers a click, and Ctrl+Tab walks them.
TEST(LanguageEncodingTest, ALanguageSwitchWordsTheTabsAtOnceAndEachAnswersAClick) {
    MainWindowFixture f;
    WriteFile(f.folder.File("Russian.lng"),
              WithWords(RussianLanguage(), {{"iPSSName", "Вставить солнечную систему"},
                                            {"iCombatName", "Боевые доклады"},
                                            {"iPCombatName", "Вставить боевые доклады"},
                                            {"iAllianceName", "Альянсы"},
                                            {"iPAllianceName", "Вставить альянсы"},
                                            {"iPlayerName", "Игроки"},
                                            {"iPowerName", "Рассчитать мощь"},
                                            {"iRecord", "Записей:"}}));
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    ExecSql(f.folder.File("Tesk.mdb"), "INSERT INTO tblAlliance (ID, Name) VALUES (1, 'ABC'), (2, 'DEF');");
    TfrmMain* w = f.Start();
    ASSERT_EQ(w->Width(), 1000);
    ASSERT_EQ(w->Height(), 698);
    TPageControl* tabs = w->pcMain;
    ClickTab(tabs, w->tsViewAlliance);
    ASSERT_EQ(tabs->ActivePage(), w->tsViewAlliance);
    ASSERT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 2");

    const struct {
        const char* Language;
        std::vector<const char*> Captions;  // of the pages in their order
        const char* Records;
    } switches[] = {
        {"Russian",
         {"Шпионские доклады", "Вставить солнечную систему", "Вставить доклады", "Боевые доклады",
          "Вставить боевые доклады", "Альянсы", "Вставить альянсы", "Игроки", "Рассчитать мощь"},
         "Записей: 2"},
        {"English",
         {"View Spy Reports", "Paste Solar System", "Paste Spy Reports", "View Combat Reports",
          "Paste Combat Reports", "View Alliances", "Paste Alliances", "View Players", "Calculate Power"},
         "Records: 2"},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.Language);
        // Options > Select language..., the language chosen, Ok clicked.
        ModalDriver<TfrmLanguage> driver({[&](TfrmLanguage* d) {
            d->cmbLanguage->SetItemIndex(d->cmbLanguage->Items()->IndexOf(s.Language));
            SimulateClick(d->btnOk->Handle(), 5, 5);
        }});
        w->mSelectLanguage->Click();
        Application->ProcessMessages();
        ASSERT_EQ(w->ActiveLanguage(), s.Language);
        EXPECT_TRUE(SaveWindowImage(w->Handle(), std::string("/tmp/tesk-language-switch-") + s.Language + ".png"));

        // What the screen shows is what a paint of it all shows now.
        const TWindowImage shown = GetWindowImage(tabs->Handle());
        RedrawWindow(tabs->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        EXPECT_TRUE(shown.Pixels == GetWindowImage(tabs->Handle()).Pixels) << "the tabs show stale pixels";
        EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), Utf8ToAnsi(s.Records));

        ASSERT_EQ(tabs->PageCount(), static_cast<int>(s.Captions.size()));
        for (int i = 0; i < tabs->PageCount(); ++i) {
            TTabSheet* page = tabs->Pages(i);
            EXPECT_EQ(page->Caption(), Utf8ToAnsi(s.Captions[static_cast<size_t>(i)]));
            ClickTab(tabs, page);
            EXPECT_EQ(tabs->ActivePage(), page) << page->Name();
        }
        // The last page shown, Ctrl+Tab goes round to the first.
        ClickTab(tabs, tabs->Pages(tabs->PageCount() - 1));
        SimulateKey(GetFocus(), VK_TAB, ssCtrl);
        Application->ProcessMessages();
        EXPECT_EQ(tabs->ActivePage(), tabs->Pages(0));
        ClickTab(tabs, w->tsViewAlliance);
    }
}

}  // namespace
