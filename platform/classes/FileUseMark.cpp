#include "platform/classes/FileUseMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

AnsiString MarkFileName(const AnsiString& FileName) {
    const size_t slash = FileName.rfind('/');
    const size_t name = slash == AnsiString::npos ? 0 : slash + 1;
    return FileName.substr(0, name) + "." + FileName.substr(name) + ".inuse";
}

}  // namespace

bool TFileUseMark::Take(const AnsiString& FileName) {
    Release();
    const int fd = ::open(MarkFileName(FileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The exclusive try asks whether anybody else holds the mark; the
    // shared lock is the mark. Another program's own exclusive try may
    // stand in the way of ours for a moment: that is no mark of its own
    // yet, so the shared lock is tried again.
    const bool others = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            fd_ = fd;
            return others;
        }
        if (errno != EWOULDBLOCK) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
    return others;
}

void TFileUseMark::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}
