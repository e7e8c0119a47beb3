#include "saving/save_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <random>

#include "console/write_all.h"

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel allows in one name
constexpr int NAME_TRIES = 100;
// A lookup with ".." kept inside a directory gives up when anything is renamed anywhere
// meanwhile, and may be tried again.
constexpr int LOOKUP_TRIES = 100;

// "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Runs `make` on fresh temporary names until one is taken; the name, or empty when `make` fails
// for another reason than the name being in use. The names are short, so that they fit beside
// a name of any length.
template <typename Make>
std::string fresh_name(Make make) {
    static std::minstd_rand random(std::random_device{}());
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const std::string candidate = ".linkpaper-" + std::to_string(random());
        if (make(candidate)) return candidate;
        if (errno != EEXIST) break;
    }
    return {};
}

// Links the file without a name `fd` as `name`: by the descriptor itself where the kernel
// allows it (to its opener since Linux 6.10, before that to the privileged), else through /proc.
bool link_unnamed(int fd, int directory, const char* name) {
    if (linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0;
}

// Whether the file can be linked at all: a link that is allowed gets as far as finding that
// "." is taken, and makes nothing.
bool can_link_unnamed(int fd, int directory) {
    return !link_unnamed(fd, directory, ".") && errno == EEXIST;
}

// Errors that say a new file may not take the old one's place, where writing the old one in
// place is still allowed.
bool refused(int error) { return error == EACCES || error == EPERM; }

// Nothing of the existing file is lost when a new one takes its place with its owner, group and
// permissions: it has no other name, no extended attributes, and is not mounted there.
bool nothing_lost_by_replacing(int fd, const struct stat& status) {
    struct statx mount {};
    return status.st_nlink == 1 && statx(fd, "", AT_EMPTY_PATH, 0, &mount) == 0 &&
           (mount.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0 && flistxattr(fd, nullptr, 0) <= 0;
}

// Holds signals off while it lives: a FIFO's SIGPIPE, which would end the program for a write
// that only fails; or every signal, so that only a kill stops a store half way. A SIGPIPE
// raised meanwhile is dropped; any other comes once it goes.
class SignalsHeld {
public:
    enum Which { PIPE, EVERY };
    explicit SignalsHeld(Which which) {
        sigset_t held;
        sigemptyset(&held);
        if (which == EVERY) sigfillset(&held);
        sigaddset(&held, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
        pipe_was_pending_ = pipe_pending();
    }
    ~SignalsHeld() {
        if (!pipe_was_pending_ && pipe_pending()) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{};
            sigtimedwait(&pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    static bool pipe_pending() {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }
    sigset_t previous_{};
    bool pipe_was_pending_ = false;
};

}  // namespace

bool DosTextFile::keep_names_inside(const std::string& directory) {
    root_.reset(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return static_cast<bool>(root_);
}

int DosTextFile::open_directory(const std::string& path) const {
    if (!root_) return openat(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    int directory = -1;
    for (int attempt = 0; attempt < LOOKUP_TRIES && directory < 0; ++attempt) {
        directory =
            static_cast<int>(syscall(SYS_openat2, root_.get(), path.c_str(), &how, sizeof how));
        if (directory < 0 && errno != EAGAIN) break;
    }
    return directory;
}

std::pair<UniqueFd, std::string> DosTextFile::resolve(std::string path) const {
    for (int link = 0; link <= MAX_LINKS; ++link) {
        auto [parent, name] = split(path);
        if (name.empty() || name == "." || name == "..") return {};
        UniqueFd directory(open_directory(parent));
        if (!directory) return {};
        char target[PATH_MAX];
        const ssize_t length = readlinkat(directory.get(), name.c_str(), target, sizeof target);
        if (length < 0) return {std::move(directory), name};  // not a link, or not there yet
        if (length == sizeof target) break;
        const std::string text(target, static_cast<std::size_t>(length));
        path = text.starts_with('/') ? text : parent + "/" + text;
    }
    return {};
}

bool DosTextFile::open(const std::string& path) {
    discard();
    if (courier_ != nullptr) {
        name_ = file_part(path);
        way_ = name_.empty() ? Way::NONE : Way::COURIER;
        return is_open();
    }
    auto [directory, name] = resolve(path);
    if (!directory) return false;
    directory_ = std::move(directory);
    name_ = name;
    calls_ = 0;
    struct stat looked {};
    if (fstatat(directory_.get(), name_.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
        way_ = Way::NEW;
        if (errno == ENOENT && start_new_file(0666)) return true;
        discard();
        return false;
    }
    // Opened as a shell's > opens it, so the kernel's checks for files of others in shared
    // directories apply; only emptied when the save ends. Never waits for a FIFO's reader.
    target_.reset(openat(directory_.get(), name_.c_str(),
                         O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC,
                         0666));
    if (!target_ || fstat(target_.get(), &old_) != 0) {
        discard();
        return false;
    }
    if (!S_ISREG(old_.st_mode)) {
        way_ = Way::STREAM;
        fcntl(target_.get(), F_SETFL, fcntl(target_.get(), F_GETFL) & ~O_NONBLOCK);
    } else if (const bool replaceable = nothing_lost_by_replacing(target_.get(), old_);
               replaceable && start_new_file(0600)) {
        way_ = Way::REPLACE;
    } else if (!replaceable || refused(errno)) {
        way_ = Way::IN_PLACE;  // a file replacing would change, or a directory that takes no new file
    } else {
        discard();  // no room for a new file: the old one is not risked
        return false;
    }
    return true;
}

// Makes the new file without a name where the kernel will let it be linked later; where it
// will not, a temporary name stands in when the save ends, so the directory must take new names.
bool DosTextFile::start_new_file(int mode) {
    unnamed_.reset(openat(directory_.get(), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    if (unnamed_ && can_link_unnamed(unnamed_.get(), directory_.get())) return true;
    if (!unnamed_ && errno != EOPNOTSUPP && errno != EISDIR) return false;
    unnamed_.reset();
    return faccessat(directory_.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool DosTextFile::close() {
    bool stored = true;
    if (way_ == Way::COURIER) {
        stored = text_.size() <= size_limit_ && courier_->deliver(name_, text_);
    } else if (way_ == Way::STREAM) {
        const SignalsHeld held(SignalsHeld::PIPE);
        stored = store(target_.get()) && target_.reset();
    } else if (way_ != Way::NONE) {
        const SignalsHeld held(SignalsHeld::EVERY);
        stored = way_ == Way::IN_PLACE ? write_in_place() : store_new_file();
    }
    discard();
    return stored;
}

void DosTextFile::discard() {
    way_ = Way::NONE;
    target_.reset();
    unnamed_.reset();
    directory_.reset();
    name_.clear();
    text_.clear();
}

// Every call that stores a save or names it goes through here, for `fail_call`.
template <typename Call>
bool DosTextFile::step(const Call& call) {
    if (calls_++ == failing_call_) {
        errno = EIO;
        return false;
    }
    return call();
}

bool DosTextFile::store(int fd) {
    const std::string_view taken = std::string_view(text_).substr(0, size_limit_);
    if (!step([&] { return write_all(fd, taken); })) return false;
    if (taken.size() == text_.size()) return true;
    errno = ENOSPC;
    return false;
}

// Stores the new file and gives it its name. Where it may not take an existing file's place
// after all (its owner cannot be given, or the directory refuses), the old file is written in
// place instead.
bool DosTextFile::store_new_file() {
    std::string temporary;
    UniqueFd file = unnamed_ ? std::move(unnamed_)
                             : file_under_temporary_name(way_ == Way::NEW ? 0666 : 0600, temporary);
    bool named = file && (way_ == Way::NEW || takes_old_owner(file.get())) && store(file.get()) &&
                 step([&] { return fsync(file.get()) == 0; }) && give_name(file.get(), temporary);
    const int error = errno;
    if (!temporary.empty()) unlinkat(directory_.get(), temporary.c_str(), 0);
    if (!named) return way_ == Way::REPLACE && refused(error) && write_in_place();
    if (sync_directory()) return true;
    // A new name that might not outlast a crash is no save; an old file replaced stays so.
    if (way_ == Way::NEW) unlinkat(directory_.get(), name_.c_str(), 0);
    return false;
}

UniqueFd DosTextFile::file_under_temporary_name(int mode, std::string& name) {
    UniqueFd file;
    name = fresh_name([&](const std::string& candidate) {
        return step([&] {
            file.reset(openat(directory_.get(), candidate.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            return static_cast<bool>(file);
        });
    });
    return file;
}

// The new file gets the old one's owner and group, then its permissions (a change of owner
// clears the set-id bits).
bool DosTextFile::takes_old_owner(int fd) const {
    return fchown(fd, old_.st_uid, old_.st_gid) == 0 && fchmod(fd, old_.st_mode & 07777) == 0;
}

// A file without a name is linked under the name, or, where a file has it, under a temporary
// name renamed over that one, since no link replaces a name. The temporary name is emptied
// once the rename has taken it.
bool DosTextFile::give_name(int fd, std::string& temporary) {
    const int directory = directory_.get();
    if (temporary.empty()) {
        if (way_ == Way::NEW)
            return step([&] { return link_unnamed(fd, directory, name_.c_str()); });
        temporary = fresh_name([&](const std::string& candidate) {
            return step([&] { return link_unnamed(fd, directory, candidate.c_str()); });
        });
        if (temporary.empty()) return false;
    }
    if (!step(
            [&] { return renameat(directory, temporary.c_str(), directory, name_.c_str()) == 0; }))
        return false;
    temporary.clear();
    return true;
}

// A new or renamed name is on the disk only once its directory is. One that may not be read
// cannot be synced by its user, and goes as it is.
bool DosTextFile::sync_directory() {
    const UniqueFd directory(openat(directory_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return !directory || step([&] { return fsync(directory.get()) == 0; });
}

bool DosTextFile::write_in_place() {
    const int fd = target_.get();
    if (step([&] { return ftruncate(fd, 0) == 0; }) && store(fd) &&
        step([&] { return fsync(fd) == 0; }) && target_.reset())
        return true;
    // Nothing half written may pass for a saved article.
    if (target_) {
        [[maybe_unused]] const int emptied = ftruncate(fd, 0);
    }
    return false;
}
