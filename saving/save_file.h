// The file an article is saved into: a DOS text file, in which every LF written is stored as
// CR LF and every other byte unchanged.
//
// The article is written into a file that has no name yet, in the directory the typed name
// leads to, and takes that name only once the whole save has succeeded (where the file system
// has no unnamed files, a temporary name stands in until then). So a failed save, or a program
// that ends part way, leaves nothing behind and an existing file of that name as it was; a good
// save replaces it. A name that leads to a device or a FIFO is written as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class DosTextFile {
public:
    DosTextFile() = default;
    DosTextFile(const DosTextFile&) = delete;
    DosTextFile& operator=(const DosTextFile&) = delete;
    ~DosTextFile();

    // Starts a save under `path`, as typed (symbolic links are followed to the file they name).
    // Never waits: a FIFO without a reader fails at once. False when the file cannot be made;
    // nothing on disk has changed then.
    bool open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // After the first failed write the rest are dropped: nothing of the save is kept.
    void write(std::string_view bytes);
    // Ends the save: true when every byte was stored and the file now has its name.
    bool close();

    // For tests and fuzzing: the file takes bytes 0 to byte - 1 only, and the write that would
    // store byte `byte` fails there, as on a full disk. Holds for every later open until changed.
    void fail_writes_from(std::size_t byte) { size_limit_ = byte; }
    static constexpr std::size_t NEVER = SIZE_MAX;
    // For fuzzing: names are resolved inside `directory` as if it were the root, relative ones
    // from there too, so that no absolute name, "..", or symbolic link leads out of it.
    bool keep_names_inside(const std::string& directory);

private:
    int open_directory(const std::string& path) const;
    // The directory the name leads to, symbolic links in its last part followed, and the name
    // there; a negative directory when there is none.
    std::pair<int, std::string> resolve(std::string path) const;
    bool start_unnamed_file(int mode);
    void store(std::string_view bytes);
    void fail();
    void give_name();
    void discard();

    int fd_ = -1;
    int directory_fd_ = -1;       // where the file gets its name; -1 for a device or a FIFO
    std::string name_;            // its name there
    std::string temporary_name_;  // only where unnamed files are not supported
    bool failed_ = false;
    std::size_t written_ = 0;
    std::size_t size_limit_ = NEVER;
    int root_fd_ = -1;  // where names are resolved when they are kept inside a directory
};

extern DosTextFile save_file;
