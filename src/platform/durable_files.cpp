// The files the game keeps between runs (the save): read without ever
// blocking, replaced atomically, guarded against a second copy of the game.
//
// POSIX calls throughout: the standard library has no way to open without
// blocking, to fsync, to make a unique temporary name, or to lock.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kLockWaitStepMs = 10;
constexpr int kLockWaitMs = 3000;

FileResult Failed(const std::string& reason) { return {kFileFailed, 0, reason}; }

FileResult FailedErrno() { return Failed(std::strerror(errno)); }

// What stands at a path when it is not a regular file, in words.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a file";
    return "is not a regular file";
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t wrote = write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        bytes += wrote;
        size -= size_t(wrote);
    }
    return true;
}

// The file that a write to `path` must replace: the path itself, or the
// file at the end of its symbolic links, so that a link stays a link.
bool ResolveTarget(const char* path, std::string& target, std::string& reason) {
    struct stat link;
    if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) {
        target = path;
        return true;
    }
    char* real = realpath(path, nullptr);
    if (real == nullptr) {
        reason = std::string("is a link that leads nowhere (") + std::strerror(errno) + ")";
        return false;
    }
    target = real;
    std::free(real);
    return true;
}

// New files get the usual permissions: what the umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Durable rename: the folder's entry reaches the disk too. Best effort: a
// failure leaves the new contents written, only perhaps not yet on disk.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

FileResult ReadSmallFile(const char* path, void* buffer, int32_t capacity) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer forever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {kFileMissing, 0, "does not exist"};
        return FailedErrno();
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        FileResult failed = FailedErrno();
        close(fd);
        return failed;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return Failed(KindOf(info.st_mode));
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t got = 0;
    while (got < capacity) {
        ssize_t n = read(fd, out + got, size_t(capacity - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            FileResult failed = FailedErrno();
            close(fd);
            return failed;
        }
        if (n == 0)
            break;
        got += int32_t(n);
    }
    close(fd);
    return {kFileOk, got, ""};
}

FileResult MakeFolders(const char* path) {
    const std::string folder = path;
    struct stat info;
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? FileResult{} : Failed(folder + " is not a folder");
    const std::string parent = FolderOf(folder);
    if (parent != folder && parent != "." && parent != "/") {
        FileResult made = MakeFolders(parent.c_str());
        if (made.status != kFileOk)
            return made;
    }
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return Failed("cannot make the folder " + folder + ": " + std::strerror(errno));
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Failed(folder + " is not a folder");
    return {};
}

// A temporary file with a fresh name beside the target (mkostemp: nothing
// left behind at any name can stand in the way), written, flushed to disk,
// given the old file's mode and owner, then renamed over the target.
FileResult WriteFileAtomically(const char* path, const void* bytes, int32_t size) {
    std::string target;
    std::string reason;
    if (!ResolveTarget(path, target, reason))
        return Failed(reason);

    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return Failed(KindOf(old.st_mode));
    // Root may write anything, but a file with no write bit for anyone was
    // made read-only on purpose.
    if (exists &&
        ((old.st_mode & 0222) == 0 || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        return Failed("is read-only");

    const std::string folder = FolderOf(target);
    std::string pattern = folder + "/." + NameOf(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed("cannot make a file in " + folder + ": " + std::strerror(errno));

    bool ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), size_t(size > 0 ? size : 0));
    if (ok && exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
        // Only root can give a file back to its owner; for anyone else the
        // call fails and the new file is theirs, as any new file would be.
        int given = fchown(fd, old.st_uid, old.st_gid);
        (void)given;
    }
    ok = ok && fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) == 0;
    ok = ok && fsync(fd) == 0;
    int writeErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok && rename(name.data(), target.c_str()) != 0) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok) {
        unlink(name.data());
        return Failed(std::strerror(writeErrno));
    }
    SyncFolder(folder);
    return {};
}

void TreatFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

int LockFolder(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Another copy holds the lock only while it writes; one that stays in
    // its way (a stopped process) is not waited for longer than this.
    for (int waited = 0; waited <= kLockWaitMs; waited += kLockWaitStepMs) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        usleep(kLockWaitStepMs * 1000);
    }
    close(fd);
    return -1;
}

void UnlockFolder(int lock) {
    if (lock >= 0)
        close(lock);  // closing releases the lock
}

void ReportProblem(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "morvisk: %s\n", line);
}
