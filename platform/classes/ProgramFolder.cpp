#include "platform/classes/ProgramFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "platform/rtl/Exceptions.h"

namespace {

std::mutex folderMutex;
AnsiString cachedFolder;
AnsiString testFolder;
TWriteFault writeFault;

AnsiString WithSlash(AnsiString folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

[[noreturn]] void CreateFailed(const AnsiString& fileName, int error) {
    throw EFCreateError("Cannot create file " + fileName + ". " + std::strerror(error));
}

// The file's bytes are exactly Bytes (its size already known to match).
bool FileHolds(const AnsiString& FileName, const AnsiString& Bytes) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char block[65536];
    size_t done = 0;
    bool same = true;
    while (same) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0 && done == Bytes.size();
            break;
        }
        same = done + static_cast<size_t>(n) <= Bytes.size() &&
               std::memcmp(block, Bytes.data() + done, static_cast<size_t>(n)) == 0;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return same;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies one file through a temporary name, so a half copy is never taken for the real thing.
void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    auto tmp = to;
    tmp += ".part";
    std::filesystem::copy_file(from, tmp, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(tmp, to, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

// "." + name + "." + 8 lower-case hex digits + ".tmp", as TryWriteFileAtomically names its files.
bool IsTemporaryName(const std::string& Name) {
    constexpr size_t tail = 1 + 8 + 4;  // ".xxxxxxxx.tmp"
    if (Name.size() < 1 + 1 + tail || Name[0] != '.' || Name.compare(Name.size() - 4, 4, ".tmp") != 0) return false;
    const size_t dot = Name.size() - tail;
    if (Name[dot] != '.') return false;
    for (size_t i = dot + 1; i < dot + 9; ++i)
        if (!std::isdigit(static_cast<unsigned char>(Name[i])) && (Name[i] < 'a' || Name[i] > 'f')) return false;
    return true;
}

// "." + Base + ".<8 hex digits>.tmp" in Folder, as RemoveLeftoverWrites knows them.
AnsiString TemporaryName(const AnsiString& Folder, const AnsiString& Base) {
    static thread_local std::mt19937 random{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    return Folder + "." + Base + suffix + ".tmp";
}

// A whole-file write's temporary file holds its lock from its first moment,
// so that the clean-up of another start, which takes every temporary file no
// write holds, can never take it. It is made without a name, locked, and
// named once written. -1 with errno where the file system cannot.
int OpenLockedTemporary(const AnsiString& Folder) {
    // Mode 0666 lets the umask decide, as for any new file.
    const int fd = ::open(Folder.empty() ? "." : Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX);  // no other program can reach it yet
    return fd;
}

// Gives the unnamed file its temporary name; false with errno.
bool LinkTemporary(int fd, const AnsiString& Folder, const AnsiString& Base, AnsiString& Temp) {
    const AnsiString self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        Temp = TemporaryName(Folder, Base);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, Temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    Temp.clear();
    return false;
}

// Where a file cannot be made without a name: made by name, then locked; a
// clean-up that took it between the two leaves it without a link, and it is
// made anew. -1 with errno.
int CreateLockedTemporary(const AnsiString& Folder, const AnsiString& Base, AnsiString& Temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Temp = TemporaryName(Folder, Base);
        const int fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        struct stat st {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    Temp.clear();
    return -1;
}

}  // namespace

int RemoveLeftoverWrites(const AnsiString& Folder) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder.c_str(), ec)) {
        std::error_code entryError;
        if (!IsTemporaryName(entry.path().filename().string()) || !entry.is_regular_file(entryError) ||
            entry.is_symlink(entryError))
            continue;
        // A write in progress (another copy of the program) holds its lock.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

AnsiString ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return WithSlash(std::filesystem::current_path(ec).string());
    return WithSlash(exe.parent_path().string());
}

AnsiString UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return WithSlash(AnsiString(xdg)) + "Tesk/";
    const char* home = std::getenv("HOME");
    return WithSlash(AnsiString(home && *home ? home : "/tmp")) + ".local/share/Tesk/";
}

AnsiString ResolveProgramFolder(const AnsiString& ExeFolder, bool ExeFolderWritable, const AnsiString& DataFolder) {
    if (ExeFolderWritable) return WithSlash(ExeFolder);
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(DataFolder, ec);
    if (ec || !fs::is_directory(DataFolder, ec))
        throw EOSError("Cannot create the program folder " + DataFolder + ". " +
                       (ec ? ec.message() : std::strerror(ENOTDIR)) + " (" + ExeFolder + " is not writable)");
    for (const auto& entry : fs::directory_iterator(ExeFolder, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        auto perms = entry.status(entryError).permissions();
        if ((perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none)
            continue;  // the executable and other programs stay where they are
        fs::path target = fs::path(DataFolder) / entry.path().filename();
        if (!fs::exists(target, entryError)) CopyFileAtomically(entry.path(), target);
    }
    return WithSlash(DataFolder);
}

AnsiString ProgramFolder() {
    std::lock_guard<std::mutex> lock(folderMutex);
    if (!testFolder.empty()) return testFolder;
    if (cachedFolder.empty()) {
        AnsiString exeFolder = ExecutableFolder();
        bool writable = ::access(exeFolder.c_str(), W_OK) == 0;
        cachedFolder = ResolveProgramFolder(exeFolder, writable, UserDataFolder());
    }
    return cachedFolder;
}

void SetProgramFolderForTests(const AnsiString& Folder) {
    std::lock_guard<std::mutex> lock(folderMutex);
    testFolder = Folder.empty() ? AnsiString() : WithSlash(Folder);
}

void WriteFileAtomically(const AnsiString& FileName, const AnsiString& Bytes) {
    TAtomicWrite result = TryWriteFileAtomically(FileName, Bytes);
    if (result.Error) CreateFailed(FileName, result.Error);
}

void SetWriteFaultForTests(TWriteFault Fault) { writeFault = std::move(Fault); }

TAtomicWrite TryWriteFileAtomically(const AnsiString& FileName, const AnsiString& Bytes) {
    TAtomicWrite result;
    // Replace the file a link points at, not the link.
    AnsiString target = FileName;
    struct stat st {};
    bool existed = false;
    if (::lstat(FileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(FileName.c_str(), resolved)) target = resolved;
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            result.Error = EISDIR;
            return result;
        }
        existed = true;
    }
    // A file that already holds the bytes is left alone: no new inode, no
    // new time, and no failure where the file or its folder may not be written.
    if (existed && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == Bytes.size() &&
        FileHolds(target, Bytes))
        return result;
    if (writeFault) {
        result.Error = writeFault(FileName);
        if (result.Error) return result;
    }

    size_t slash = target.rfind('/');
    AnsiString folder = slash == AnsiString::npos ? AnsiString() : target.substr(0, slash + 1);
    AnsiString base = slash == AnsiString::npos ? target : target.substr(slash + 1);

    AnsiString temp;
    int fd = OpenLockedTemporary(folder);
    const bool unnamed = fd >= 0;
    if (!unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = CreateLockedTemporary(folder, base, temp);
    if (fd < 0) {
        result.Error = errno;
        result.PermissionRefused = errno == EACCES || errno == EPERM;
        return result;
    }

    // The lock lives with the file's description, kept open until the end.
    const int lock = ::dup(fd);
    int error = 0;
    if (!WriteAll(fd, Bytes.data(), Bytes.size())) error = errno;
    if (!error && existed && ::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (!error && unnamed && !LinkTemporary(fd, folder, base, temp)) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error && !temp.empty()) ::unlink(temp.c_str());
    if (lock >= 0) ::close(lock);
    result.Error = error;
    return result;
}
