// Fuzzes the alliance statistics import: the input is the pasted page. The
// same page pasted twice must end the second time as the first did and
// change nothing: a name stored otherwise than it is looked up (an alliance
// never found again) would add a second row, or be refused as a duplicate.
#include "app/uClipboardImport.h"
#include "fuzz/ImportFuzzSupport.h"

namespace {

// The log's lines without their time stamps.
std::vector<std::string> Bodies(const std::vector<std::string>& Log) {
    std::vector<std::string> bodies;
    for (const std::string& l : Log) bodies.push_back(l.substr(std::min(l.find(" - "), l.size())));
    return bodies;
}

class Page : public IAlliancePage, public importfuzz::SilentHost {
public:
    AnsiString AllianceText() const override { return text; }
    void SetAllianceText(const AnsiString& Text) override { text = Text; }
    void RefillAlliances() override {}
    AnsiString text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TdmMain* dm = importfuzz::DataModule();
    const AnsiString pasted(reinterpret_cast<const char*>(data), size);
    const std::string before = importfuzz::Snapshot(dm);
    Page page;
    page.text = pasted;
    ProcessAlliances(dm, page);
    importfuzz::CheckInvariants(dm);
    // Refused (nothing to process, a number too large): nothing stored.
    if (page.Logged("Error processing alliances: ")) importfuzz::CheckUnchanged(dm, before);
    const std::string once = importfuzz::Snapshot(dm);
    Page again;
    again.text = pasted;
    ProcessAlliances(dm, again);
    importfuzz::CheckInvariants(dm);
    importfuzz::CheckUnchanged(dm, once);
    if (Bodies(again.Log) != Bodies(page.Log) || again.text != page.text) abort();
    return 0;
}
