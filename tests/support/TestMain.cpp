// Shared entry of every test program: the windowing platform is started once
// (offscreen unless a platform is named) so that GUI and non-GUI tests share one
// process, and the library under test registers its classes as the program's
// start-up does (TESK_REGISTER_LIBRARY names its registration call; the app's
// tests run the program's own start-up, StartTesk).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/Platform.h"
#include "platform/gui/WinApi.h"
#ifdef TESK_TEST_STARTS_PROGRAM
#include "app/TeskStartUp.h"
#else
void TESK_REGISTER_LIBRARY();
#endif

namespace {

// Nothing a test arms may act after it has ended: a callback left behind
// fires inside a later test, or not at all when the program ends first, so
// whether it is caught would depend on timing. Each test is checked as it
// ends instead, on any machine: a single-shot timer it started that is still
// pending, or a message it posted that is still queued, fails it and is
// cancelled, so that it cannot act in the next test either.
class TLeftBehindCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        before_.clear();
        for (QObject* timer : PendingSingleShots()) before_.emplace_back(timer);
        messagesBefore_ = QueuedMessageCount();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        for (QObject* timer : PendingSingleShots()) {
            if (std::find(before_.begin(), before_.end(), timer) != before_.end()) continue;
            ADD_FAILURE() << "The test ended with a single-shot timer of its own still pending: it would fire in a "
                             "later test. Give it a context object in the test's frame, or wait for it.";
            delete timer;  // stopped, its callback never called
        }
        before_.clear();
        if (const int left = QueuedMessageCount(); left > messagesBefore_) {
            std::string messages;
            TMsg m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) messages += " " + std::to_string(m.message);
            ADD_FAILURE() << "The test ended with " << left - messagesBefore_
                          << " posted message(s) still queued (" << messages
                          << " ): they would be handled in a later test.";
        }
    }

private:
    // Qt keeps a timer started by QTimer::singleShot as an object of its
    // own under the event dispatcher until it fires.
    static std::vector<QObject*> PendingSingleShots() {
        std::vector<QObject*> timers;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            for (QObject* child : dispatcher->children())
                if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0) timers.push_back(child);
        return timers;
    }
    std::vector<QPointer<QObject>> before_;
    int messagesBefore_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR")) {
        std::string runtime = "/tmp/tesk-tests-runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
#ifdef TESK_TEST_STARTS_PROGRAM
    StartTesk(argc, argv);
#else
    PlatformInitialize(argc, argv);
    TESK_REGISTER_LIBRARY();
#endif
    testing::UnitTest::GetInstance()->listeners().Append(new TLeftBehindCheck);
    return RUN_ALL_TESTS();
}
