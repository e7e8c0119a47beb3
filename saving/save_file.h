// The file an article is saved into: a DOS text file, in which every LF written is stored as
// CR LF and every other byte unchanged.
//
// The article is kept in memory while it is written and stored in one go when the save ends,
// with every signal held off, so that only a kill can stop the store half way. How it is
// stored depends on what the typed name leads to:
// - A new name: a file without a name in that directory, written, synced, then linked under
//   the name. A failed save leaves nothing.
// - An existing plain file, where a new file can take its place and nothing is lost: the
//   directory takes new files, the file has one link, its owner and group can be given to the
//   new one, and it carries no extended attributes (ACLs, labels) and is no mount of its own.
//   The new file gets its owner, group and permissions, is written, synced and renamed over it.
//   A failed save leaves the old file as it was; where no new file fits, the save is not opened.
// - Any other existing plain file is written in place: emptied, written, synced. A failed save
//   leaves it empty: its old contents are gone, as with any program that writes in place.
// - A device, or a FIFO that has a reader: written as it is.
// Where the kernel cannot link a file without a name (no /proc, and a kernel that allows the
// link only through it) or the file system has no such files, the new file is made under a
// short temporary name when the save ends, and renamed. In a browser a complete save becomes a
// download instead (web/download_file.cpp); in a door a courier takes it to the caller.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/unique_fd.h"

// Where a complete save goes instead of a file on this machine: a door sends it to its caller,
// so that no name a caller types is ever written on the board.
class SaveCourier {
public:
    virtual ~SaveCourier() = default;
    // Takes the save's bytes to the reader as the file `name`; true when they arrived.
    virtual bool deliver(const std::string& name, std::string_view bytes) = 0;
};

// The part of a typed name that names the file alone, after any drive and directories; empty
// when that is no name.
std::string file_part(const std::string& path);

class DosTextFile {
public:
    DosTextFile() = default;
    DosTextFile(const DosTextFile&) = delete;
    DosTextFile& operator=(const DosTextFile&) = delete;

    // Starts a save under `path`, as typed (symbolic links are followed to the file they name).
    // Never waits: a FIFO without a reader fails at once. False when the file cannot be
    // written; nothing on disk has changed then.
    bool open(const std::string& path);
    bool is_open() const { return way_ != Way::NONE; }
    void write(std::string_view bytes);
    // Ends the save: true when every byte was stored and the file has its name. True when no
    // save is open.
    bool close();

    // Every later save goes to `courier` under the last part of its name (null: to the typed
    // name again).
    void send_through(SaveCourier* courier) { courier_ = courier; }

    // For tests and fuzzing: the file takes bytes 0 to byte - 1 only, and the write that would
    // store byte `byte` fails there, as on a full disk. Holds for every later open until changed.
    void fail_writes_from(std::size_t byte) { size_limit_ = byte; }
    // For tests: of the calls that store a save or give it its name, the one numbered `call`
    // (from 0) fails as on a failing disk. Holds for every later open until changed.
    void fail_call(std::size_t call) { failing_call_ = call; }
    static constexpr std::size_t NEVER = SIZE_MAX;
    // For fuzzing: names are resolved inside `directory` as if it were the root, relative ones
    // from there too, so that no absolute name, "..", or symbolic link leads out of it.
    bool keep_names_inside(const std::string& directory);

private:
    enum class Way { NONE, STREAM, NEW, REPLACE, IN_PLACE, COURIER };

    int open_directory(const std::string& path) const;
    // The directory the name leads to, symbolic links in its last part followed, and the name
    // there; no directory when there is none.
    std::pair<UniqueFd, std::string> resolve(std::string path) const;
    bool start_new_file(int mode);
    bool store_new_file();
    UniqueFd file_under_temporary_name(int mode, std::string& name);
    bool takes_old_owner(int fd) const;
    bool give_name(int fd, std::string& temporary);
    bool sync_directory();
    bool write_in_place();
    bool store(int fd);
    template <typename Call>
    bool step(const Call& call);
    void discard();

    Way way_ = Way::NONE;  // a browser's download stands in for a stream
    UniqueFd directory_;   // where the file has or gets its name
    std::string name_;     // its name there
    UniqueFd target_;      // the existing file, device or FIFO
    struct stat old_ {};   // the existing file's owner, group, permissions and links
    UniqueFd unnamed_;     // the new file, without a name until the save ends
    std::string text_;     // the bytes as they will be stored
    std::size_t size_limit_ = NEVER;
    std::size_t failing_call_ = NEVER;
    std::size_t calls_ = 0;
    UniqueFd root_;  // where names are resolved when they are kept inside a directory
    SaveCourier* courier_ = nullptr;
};

extern DosTextFile save_file;
