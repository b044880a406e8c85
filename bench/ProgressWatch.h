#pragma once
// What the benchmarks of long commands share: the window's answers (a
// timer's ticks) watched through a whole command, with the progress window's
// first show, the longest wait for an answer begun while no progress window
// showed, and a stop where half is done (the progress window closed, as a
// user stops it); and another program writing to the same disk meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/uMain.h"
#include "app/uProgress.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Timers.h"

struct TCommandWatchResult {
    double shown = -1;       // seconds to the first answer with the progress window shown; -1: never
    double longestBare = 0;  // the longest wait for an answer begun without the progress window
    double longest = 0;      // the longest wait for an answer at all
    double ended = 0;        // seconds to the end of the command
    bool stopped = false;    // the watch closed the progress window
    double toEnd = -1;       // seconds from the stop to the end of the command; -1: not stopped
    double longestAfterStop = 0;  // the longest wait for an answer that ended after the stop
};

inline TfrmProgress* VisibleProgress() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i)); p && p->Visible()) return p;
    return nullptr;
}

// Where the watch closes the progress window: never, at its first show (the
// rest of the command is then not timed), once its first items are done, or
// where half is done.
enum class TStopAt { Never, Show, Started, Half };

class TCommandWatch {
public:
    TCommandWatch(TCommandWatchResult& Result, TStopAt Stop) : result_(Result), stop_(Stop) {
        timer_->SetInterval(5);
        timer_->SetOnTimer(TNotifyEvent(this, &TCommandWatch::Tick));
    }
    void Start() { start_ = last_ = Clock::now(); }
    void End() {
        Answer();
        const Clock::time_point now = Clock::now();
        result_.ended = Seconds(now - start_);
        if (result_.stopped) result_.toEnd = Seconds(now - stoppedAt_);
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }
    void Answer() {
        const Clock::time_point now = Clock::now();
        const double wait = Seconds(now - last_);
        result_.longest = std::max(result_.longest, wait);
        // Stopped at its show, the rest of the command is not timed.
        const bool timed = stop_ != TStopAt::Show || result_.shown < 0;
        if (!shownAtLast_ && timed) result_.longestBare = std::max(result_.longestBare, wait);
        if (result_.stopped) result_.longestAfterStop = std::max(result_.longestAfterStop, wait);
        last_ = now;
        shownAtLast_ = VisibleProgress() != nullptr;
    }
    void Tick(TObject*) {
        Answer();
        TfrmProgress* p = VisibleProgress();
        if (!p) return;
        if (result_.shown < 0) result_.shown = Seconds(Clock::now() - start_);
        const int max = p->pbRecord->MaxValue();
        const bool half = max > 1 && p->pbRecord->Progress() * 2 >= max;
        const bool started = p->pbRecord->Progress() > 0;
        if (!result_.stopped && (stop_ == TStopAt::Show || (stop_ == TStopAt::Started && started) ||
                                 (stop_ == TStopAt::Half && half))) {
            result_.stopped = true;
            // The waits after the stop are counted from the click on.
            stoppedAt_ = last_ = Clock::now();
            p->Close();
            shownAtLast_ = false;
        }
    }
    TCommandWatchResult& result_;
    TStopAt stop_;
    std::unique_ptr<TTimer, TFormFree> timer_{new TTimer(nullptr)};
    Clock::time_point start_, last_, stoppedAt_;
    bool shownAtLast_ = false;
};

// Another program writing to the same disk: a file written and synced over
// and over while this lives.
class TDiskWriter {
public:
    explicit TDiskWriter(std::string File) : file_(std::move(File)), thread_([this] { Run(); }) {}
    ~TDiskWriter() {
        stop_ = true;
        thread_.join();
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    TDiskWriter(const TDiskWriter&) = delete;
    TDiskWriter& operator=(const TDiskWriter&) = delete;

private:
    void Run() {
        const std::string block(1 << 20, 'x');
        while (!stop_) {
            const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) return;
            for (int i = 0; i < 16 && !stop_; ++i)
                if (write(fd, block.data(), block.size()) < 0) break;
            ::fsync(fd);
            close(fd);
        }
    }
    std::string file_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
