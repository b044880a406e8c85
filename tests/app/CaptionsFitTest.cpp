// The main window in a language whose captions are a third longer than
// English (a player's own language file): on every page, at 800 x 600 and at
// 1280 x 800, each button and check box shows its whole caption, inside the
// window. The pictures are kept for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/InputSimulation.h"
#include "platform/gui/StdCtrls.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

// The shipped English file with each caption of the window's sections a third
// longer: the value followed by its own first third (no '&' or '%' added, so
// that accelerators and formats stay as they were).
std::string LongerLanguage() {
    const std::string english = ShippedFile("lang/English.lng");
    std::string out, section;
    size_t from = 0;
    while (from < english.size()) {
        size_t end = english.find('\n', from);
        if (end == std::string::npos) end = english.size();
        std::string line = english.substr(from, end - from);
        from = end + 1;
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        if (!line.empty() && line.front() == '[') section = line;
        const size_t eq = line.find('=');
        if (eq != std::string::npos && section != "[EspionageIdentifiers]" && section != "[BattleIdentifiers]" &&
            section != "[SolarSystemIdentifiers]") {
            std::string value = line.substr(eq + 1);
            std::string more;
            for (char c : value.substr(0, (value.size() + 2) / 3))
                if (c != '&' && c != '%' && c != '"') more += c;
            line = line.substr(0, eq + 1) + value + more;
        }
        out += line + (cr ? "\r\n" : "\n");
    }
    return out;
}

// Where a control's caption is cut: too narrow for it, or past the window's edge.
void CollectCut(TfrmMain* Form, TWinControl* Parent, std::vector<std::string>& Cut) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        if (!child->Visible()) continue;
        if (auto* inner = dynamic_cast<TWinControl*>(child)) CollectCut(Form, inner, Cut);
        auto* control = dynamic_cast<TButtonControl*>(child);
        if (!dynamic_cast<TButton*>(child) && !dynamic_cast<TCustomCheckBox*>(child)) continue;
        const TPoint right = Form->ScreenToClient(control->ClientToScreen(TPoint(control->Width(), 0)));
        if (control->CaptionFitWidth() > control->Width() || right.X > Form->ClientWidth())
            Cut.push_back(std::string(control->Name()) + " \"" + std::string(control->Caption()) + "\" needs " +
                          std::to_string(control->CaptionFitWidth()) + ", has " + std::to_string(control->Width()) +
                          ", ends at " + std::to_string(right.X) + " of " + std::to_string(Form->ClientWidth()));
    }
}

TEST(CaptionsFit, EveryPageShowsWholeCaptionsInALongerLanguage) {
    MainWindowFixture f;
    WriteFile(f.folder.File("Longer.lng"), LongerLanguage());
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=Longer\r\n");
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    ASSERT_NE(std::string(w->btnProcessSpyReport->Caption()).find("Process spy reportProc"), std::string::npos)
        << w->btnProcessSpyReport->Caption();
    for (const TSize size : {TSize(800, 600), TSize(1280, 800)}) {
        w->SetBounds(0, 0, size.cx, size.cy);
        Application->ProcessMessages();
        for (int i = 0; i < w->pcMain->PageCount(); ++i) {
            TTabSheet* page = w->pcMain->Pages(i);
            f.ShowPage(page);
            Application->ProcessMessages();
            SCOPED_TRACE(std::string(page->Name()) + " at " + std::to_string(size.cx));
            std::vector<std::string> cut;
            CollectCut(w, page, cut);
            for (const std::string& c : cut) ADD_FAILURE() << c;
            SaveWindowImage(w->Handle(), "/tmp/tesk-longer-" + std::string(page->Name()) + "-" +
                                             std::to_string(size.cx) + ".png");
        }
    }
}

}  // namespace
