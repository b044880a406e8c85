/*
 * Reads ini values and treats an empty value as missing: the default is answered and, while
 * write-back is on, written to the file, with the first write failure kept instead of raised.
 * ReadString also lists each missing key under a heading that names the file; ReadOptionalString
 * does not.
 */
#include "data/uIniFiles.h"

#include "platform/rtl/SysUtils.h"

AnsiString TMyIniFile::ReadFilled(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default,
                                  bool& Missing) {
    AnsiString value = TIniFile::ReadString(Section, Ident, "");
    Missing = value.empty();
    if (!Missing) return value;
    // Once a failure is kept, no further defaults are written.
    if (writeBack_ && writeBackFailure_.empty()) {
        try {
            WriteString(Section, Ident, Default);
        } catch (const EIniFileException& e) {
            writeBackFailure_ = e.Message();
        }
    }
    return Default;
}

AnsiString TMyIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) {
    bool missing = false;
    AnsiString value = ReadFilled(Section, Ident, Default, missing);
    if (missing) {
        TStrings* list = GetMissingList();
        // The heading goes in once, before the first missing key, with the path cut to its file
        // name: "dir/Tesk.ini" gives "Tesk.ini".
        if (list->Count() == 0) {
            AnsiString name = FileName();
            size_t slash = name.find_last_of("/\\");
            if (slash != AnsiString::npos) name.erase(0, slash + 1);
            list->Add(Format("The following identifiers do not exist or are empty in %s", {FileNameAsText(name)}));
            list->Add("");
        }
        list->Add(Format("[%s] %s", {Section, Ident}));
    }
    return value;
}

AnsiString TMyIniFile::ReadOptionalString(const AnsiString& Section, const AnsiString& Ident,
                                          const AnsiString& Default) {
    bool missing = false;
    return ReadFilled(Section, Ident, Default, missing);
}

void TMyIniFile::EndWriteBacks() {
    try {
        // A failure here is kept like a write-back's, only when none was kept before.
        EndUpdate();
    } catch (const EIniFileException& e) {
        if (writeBackFailure_.empty()) writeBackFailure_ = e.Message();
    }
}

int TMyIniFile::GetMissingCount() const { return missing_ ? missing_->Count() : 0; }

TStrings* TMyIniFile::GetMissingList() {
    // The list is made on first use, so GetMissingCount answers 0 until then.
    if (!missing_) missing_ = std::make_unique<TStringList>();
    return missing_.get();
}
