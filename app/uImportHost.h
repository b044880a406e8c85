#pragma once
// What every import needs of the main window: the log pane and the sounds
// (which the window plays only while its sound option is on).
#include <exception>

#include "app/uGameText.h"
#include "platform/gui/WinApi.h"
#include "platform/rtl/CodePage.h"

class IImportHost {
public:
    virtual ~IImportHost() = default;
    virtual void AddToLog(const AnsiString& Line) = 0;
    // Before a box stops the import: the window shows what the user must see
    // behind it (the log's held lines, the page's state) and nothing covers the box.
    virtual void MakeWayForBox() {}
    // MB_ICONASTERISK for success, MB_ICONHAND for an error.
    virtual void Beep(UINT SoundType) = 0;

    // A long import's progress: the count of its items (reports, lines,
    // positions) before the first, the count done (taken, refused or stale)
    // after each. Working is called between the pieces of a step that is no
    // item (reading a large page, putting the rest back in the box) with
    // what it does; Long shows it at once (a text of megabytes). StopRequested
    // is asked before each item: true ends the import there.
    virtual void BeginItems(int /*Count*/) {}
    virtual void ItemsDone(int /*Done*/) {}
    virtual void Working(const AnsiString& /*What*/, bool /*Long*/ = false) {}
    virtual bool StopRequested() { return false; }

    // An import's failure: "<time> - Error processing <What>: <message>".
    void LogError(const char* What, const std::exception& E) {
        AddToLog(Format("%s - Error processing %s: %s", {LogTimeStamp(), AnsiString(What), AnsiString(E.what())}));
    }
    // The same line with the error sound.
    void ReportError(const char* What, const std::exception& E) {
        LogError(What, E);
        Beep(MB_ICONHAND);
    }
};
