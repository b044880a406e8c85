// The first start on a fresh program folder: no settings file, so the
// language chooser comes before the main window; the next start goes straight
// to the window. The chooser is answered from a timer: while a modal form
// opens over a window being shown, the message loop may never fall idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/uLanguage.h"
#include "app/uProgram.h"
#include "platform/gui/InputSimulation.h"
#include "platform/gui/Timers.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

// Answers the chooser once when it is open; a chooser still open afterwards
// is closed with mrAbort, so the test never waits for a user.
class ChooserAnswer {
public:
    explicit ChooserAnswer(std::function<void(TfrmLanguage*)> Step) : step_(std::move(Step)) {
        timer_.SetInterval(20);
        timer_.SetOnTimer(MakeEvent(this, &ChooserAnswer::Tick));
        timer_.SetEnabled(true);
    }
    int Answers() const { return answers_; }

private:
    void Tick(TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* f = dynamic_cast<TfrmLanguage*>(Screen->Forms(i)); f && f->Modal()) {
                if (answers_++ == 0 && step_)
                    step_(f);
                else
                    f->SetModalResult(mrAbort);
                PostMessage(f->Handle(), WM_NULL, 0, 0);
            }
    }
    std::function<void(TfrmLanguage*)> step_;
    TTimer timer_{nullptr};
    int answers_ = 0;
};

class FirstStartTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgram(); }
    MainWindowFixture f;
};

TEST_F(FirstStartTest, TheChooserComesFirstOnceAndItsChoiceIsKept) {
    ASSERT_EQ(ReadFile(f.folder.File("Tesk.ini")), "");
    std::string listed;
    {
        ChooserAnswer chooser([&](TfrmLanguage* d) {
            listed = d->cmbLanguage->Items()->CommaText();
            d->cmbLanguage->SetItemIndex(d->cmbLanguage->Items()->IndexOf("English"));
            d->actOk->Execute();
        });
        TfrmMain* w = f.Start();
        EXPECT_EQ(chooser.Answers(), 1);
        EXPECT_EQ(listed, "English");
        ASSERT_TRUE(w->Shown);
        EXPECT_EQ(w->ActiveLanguage(), "English");
        EXPECT_NE(w->Caption().find("(English)"), AnsiString::npos);
        EXPECT_EQ(w->actProcessSpyReport->Caption(), "Process spy report");
        w->Close();
    }
    EXPECT_NE(ReadFile(f.folder.File("Tesk.ini")).find("ActiveLanguage=English"), std::string::npos);

    // The next start asks nothing.
    ChooserAnswer none(nullptr);
    TfrmMain* w = f.Start();
    EXPECT_EQ(none.Answers(), 0);
    EXPECT_EQ(w->ActiveLanguage(), "English");
    EXPECT_FALSE(TakeTermination());
    w->Close();
}

// Before a language is chosen the chooser's words come from the shipped
// language file, read as it is: the folder gets no file of its own (no
// hidden ".lng"), and the shipped file stays byte for byte, though it lacks a
// hint the chooser could have written back.
TEST_F(FirstStartTest, TheChooserReadsTheShippedWordsAndWritesNoFile) {
    std::string shipped = ReadFile(f.folder.File("English.lng"));
    for (const char* line : {"ifrmLangName=Select your language\r\n", "ihLangOk=Use the chosen language\r\n"}) {
        const size_t at = shipped.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        shipped.erase(at, std::string(line).size());
    }
    shipped.insert(shipped.find("[Interfase]\r\n") + 13, "ifrmLangName=Language of the galaxy\r\n");
    WriteFile(f.folder.File("English.lng"), shipped);
    // The language files of the folder.
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(f.folder.File(""))) {
            std::string name = entry.path().filename().string();
            if (name.ends_with(".lng")) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    std::string caption, okCaption;
    std::vector<std::string> seen;
    ChooserAnswer chooser([&](TfrmLanguage* d) {
        caption = d->Caption();
        okCaption = d->actOk->Caption();
        seen = files();
        d->actCancel->Execute();
    });
    f.Start();
    EXPECT_EQ(chooser.Answers(), 1);
    EXPECT_TRUE(TakeTermination());
    EXPECT_EQ(caption, "Language of the galaxy");
    EXPECT_EQ(okCaption, "Ok");
    EXPECT_EQ(seen, before);
    f.Free();
    EXPECT_EQ(ReadFile(f.folder.File("English.lng")), shipped);
    EXPECT_FALSE(std::filesystem::exists(f.folder.File(".lng")));
}

// The chooser opens on a language: at the first start the shipped English, so
// that Enter takes it at once, and later, from Options, the language in use,
// whichever file name comes first.
TEST_F(FirstStartTest, TheChooserOpensOnTheShippedEnglishThenOnTheLanguageInUse) {
    WriteFile(f.folder.File("Alpha.lng"), ReadFile(f.folder.File("English.lng")));
    std::string shown;
    auto pressEnter = [&](TfrmLanguage* d) {
        shown = d->cmbLanguage->Text();
        SimulateKey(GetFocus(), VK_RETURN);
    };
    {
        ChooserAnswer chooser(pressEnter);
        TfrmMain* w = f.Start();
        EXPECT_EQ(chooser.Answers(), 1);
        EXPECT_EQ(shown, "English");
        ASSERT_TRUE(w->Shown);
        EXPECT_EQ(w->ActiveLanguage(), "English");
    }
    for (const char* inUse : {"English", "Alpha"}) {
        SCOPED_TRACE(inUse);
        f.form->SetActiveLanguage(inUse);
        shown.clear();
        ChooserAnswer chooser(pressEnter);
        f.form->actSelectLanguage->Execute();
        EXPECT_EQ(chooser.Answers(), 1);
        EXPECT_EQ(shown, inUse);
        EXPECT_EQ(f.form->ActiveLanguage(), inUse);
    }
    EXPECT_FALSE(TakeTermination());
    f.form->Close();
}

TEST_F(FirstStartTest, CancellingTheChooserEndsTheProgramWithoutALanguage) {
    ChooserAnswer chooser([](TfrmLanguage* d) { d->actCancel->Execute(); });
    TfrmMain* w = f.Start();
    EXPECT_EQ(chooser.Answers(), 1);
    EXPECT_TRUE(TakeTermination());
    EXPECT_EQ(w->ActiveLanguage(), "");
    f.Free();
    EXPECT_EQ(ReadFile(f.folder.File("Tesk.ini")).find("ActiveLanguage=English"), std::string::npos);
}

}  // namespace
