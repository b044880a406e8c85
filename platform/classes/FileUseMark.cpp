#include "platform/classes/FileUseMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The shared lock on Fd. Another program's exclusive try may stand in the
// way for a moment: that is no mark of its own, so the lock is tried again.
bool TakeShared(int Fd) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(Fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Fd is still the file the name stands for: the last program to let go of
// the mark removes the file, maybe between our open and our lock.
bool StillNamed(int Fd, const AnsiString& Name) {
    struct stat opened {}, named {};
    return ::fstat(Fd, &opened) == 0 && ::stat(Name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

bool TFileUseMark::Take(const AnsiString& FileName) {
    Release();
    const AnsiString name = MarkFileName(FileName);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        // The exclusive try asks whether anybody else holds the mark; the
        // shared lock is the mark.
        const bool others = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!TakeShared(fd)) {
            ::close(fd);
            return others;
        }
        if (StillNamed(fd, name)) {
            fd_ = fd;
            name_ = name;
            return others;
        }
        ::close(fd);
    }
    return false;
}

void TFileUseMark::Release() {
    if (fd_ < 0) return;
    // Nobody else holds the mark: the file goes, and the folder is as it was.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) ::unlink(name_.c_str());
    ::close(fd_);
    fd_ = -1;
}
