#include "saving/save_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <random>

#include "console/write_all.h"

DosTextFile save_file;

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel allows in one name
constexpr int NAME_TRIES = 100;

// "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Runs `make` on fresh names beside `name` until one is taken; the name, or empty when `make`
// fails for another reason than the name being in use.
template <typename Make>
std::string fresh_name_for(const std::string& name, Make make) {
    static std::minstd_rand random(static_cast<unsigned>(getpid()) ^
                                   static_cast<unsigned>(time(nullptr)));
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const std::string candidate = "." + name + "." + std::to_string(random()) + ".part";
        if (make(candidate)) return candidate;
        if (errno != EEXIST) break;
    }
    return {};
}

// Writes all of `bytes`. A FIFO whose reader has gone fails with EPIPE instead of ending the
// program with SIGPIPE.
bool write_without_pipe_signal(int fd, std::string_view bytes) {
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE);
    const bool stored = write_all(fd, bytes);
    if (!stored && errno == EPIPE && !was_pending) {
        const timespec now{};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return stored;
}

}  // namespace

DosTextFile::~DosTextFile() {
    discard();
    if (root_fd_ >= 0) ::close(root_fd_);
}

bool DosTextFile::keep_names_inside(const std::string& directory) {
    if (root_fd_ >= 0) ::close(root_fd_);
    root_fd_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return root_fd_ >= 0;
}

int DosTextFile::open_directory(const std::string& path) const {
    if (root_fd_ < 0) return openat(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, root_fd_, path.c_str(), &how, sizeof how));
}

std::pair<int, std::string> DosTextFile::resolve(std::string path) const {
    for (int link = 0; link <= MAX_LINKS; ++link) {
        auto [parent, name] = split(path);
        if (name.empty() || name == "." || name == "..") return {-1, {}};
        const int directory = open_directory(parent);
        if (directory < 0) return {-1, {}};
        char target[PATH_MAX];
        const ssize_t length = readlinkat(directory, name.c_str(), target, sizeof target);
        if (length < 0) return {directory, name};  // not a link, or not there yet
        ::close(directory);
        if (length == sizeof target) break;
        const std::string text(target, static_cast<std::size_t>(length));
        path = text.starts_with('/') ? text : parent + "/" + text;
    }
    return {-1, {}};
}

bool DosTextFile::open(const std::string& path) {
    discard();
    failed_ = false;
    written_ = 0;
    auto [directory, name] = resolve(path);
    if (directory < 0) return false;
    // Opening to look never creates, empties or waits.
    const int existing =
        openat(directory, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (existing < 0 && errno != ENOENT) {
        ::close(directory);
        return false;
    }
    struct stat status {};
    if (existing >= 0 && (fstat(existing, &status) != 0 || !S_ISREG(status.st_mode))) {
        // A device, or a FIFO that has a reader: written as it is, and never removed.
        ::close(directory);
        fcntl(existing, F_SETFL, fcntl(existing, F_GETFL) & ~O_NONBLOCK);
        fd_ = existing;
        return true;
    }
    directory_fd_ = directory;
    name_ = name;
    if (!start_unnamed_file(existing >= 0 ? static_cast<int>(status.st_mode & 0777) : 0666)) {
        if (existing >= 0) ::close(existing);
        discard();
        return false;
    }
    if (existing >= 0) {
        // The new file stands in for the old one: its permissions, and its owner where allowed.
        fchmod(fd_, status.st_mode & 0777);
        [[maybe_unused]] const int ignored = fchown(fd_, status.st_uid, status.st_gid);
        ::close(existing);
    }
    return true;
}

bool DosTextFile::start_unnamed_file(int mode) {
    fd_ = openat(directory_fd_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    if (fd_ >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd_ >= 0;
    // A file system without unnamed files: a temporary name, removed as soon as a write fails.
    temporary_name_ = fresh_name_for(name_, [&](const std::string& candidate) {
        fd_ =
            openat(directory_fd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd_ >= 0;
    });
    return fd_ >= 0;
}

void DosTextFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    std::string stored;
    stored.reserve(bytes.size() + bytes.size() / 16);
    for (char byte : bytes) {
        if (byte == '\n') stored += '\r';
        stored += byte;
    }
    store(stored);
}

void DosTextFile::store(std::string_view bytes) {
    const std::size_t room = size_limit_ - written_;
    const std::string_view taken = bytes.substr(0, room);
    const bool stored = write_without_pipe_signal(fd_, taken);
    written_ += taken.size();
    if (!stored || taken.size() < bytes.size()) fail();
}

void DosTextFile::fail() {
    failed_ = true;
    if (!temporary_name_.empty()) unlinkat(directory_fd_, temporary_name_.c_str(), 0);
    temporary_name_.clear();
}

void DosTextFile::give_name() {
    if (fsync(fd_) != 0) return fail();
    std::string complete = temporary_name_;
    if (complete.empty()) {
        // An unnamed file can only be linked under a new name, so it is renamed from there.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        complete = fresh_name_for(name_, [&](const std::string& candidate) {
            return linkat(AT_FDCWD, self.c_str(), directory_fd_, candidate.c_str(),
                          AT_SYMLINK_FOLLOW) == 0;
        });
        if (complete.empty()) return fail();
    }
    if (renameat(directory_fd_, complete.c_str(), directory_fd_, name_.c_str()) != 0) {
        temporary_name_ = complete;
        return fail();
    }
    temporary_name_.clear();
}

bool DosTextFile::close() {
    if (fd_ < 0) return !failed_;
    if (!failed_ && directory_fd_ >= 0) give_name();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    discard();
    return !failed_;
}

void DosTextFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_name_.empty()) unlinkat(directory_fd_, temporary_name_.c_str(), 0);
    temporary_name_.clear();
    if (directory_fd_ >= 0) ::close(directory_fd_);
    directory_fd_ = -1;
    name_.clear();
}
