// The settings file as the system's file layer hands it to the profile
// service. All INI work (reading, the rewrite, the byte-order mark, the test
// for an unchanged value) is portable and lives in core/profile.cpp, which
// sees files only as byte streams through this header. Each system's
// services implement the Layer below once (platform/posix/, platform/win32/)
// and decide there how to lock, create, sync and replace a file; the program
// reaches its layer through the seam (platform::Platform::files()).
//
// Sources are read in chunks, so no caller ever holds a whole file: memory
// stays bounded whatever the file's size.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace core::profile::file {

// The bytes of one open file, in order.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to size next bytes into buffer: their count, 0 at the end of
    // the file, a negative number when the file cannot be read.
    virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
    // Back to the first byte; false when that is impossible.
    virtual bool rewind() = 0;
};

enum class Found {
    file,     // a settings file that may be read: source is set
    missing,  // nothing under that name (a link of the user's to nothing counts as missing)
    refused,  // not a file to read: a folder, a FIFO or device, a link another user planted, no permission
};

struct Opened {
    Found found = Found::missing;
    std::unique_ptr<Source> source;  // only when found is Found::file
};

// One rewrite of the settings file in progress. While it lives it holds the
// writers' lock for the file, so no other rewrite of the same file (by this or
// another process) runs; the lock leaves no file of its own.
class Rewrite {
public:
    // Without commit(): the new file is removed, the old one stays as it was.
    // The lock is released either way.
    virtual ~Rewrite() = default;
    // The file as it was when the lock was taken, or nullptr when there is none.
    // It may be read and rewound as often as needed until commit().
    virtual Source* old() = 0;
    // Appends bytes to the new file; false when they cannot be written (a full disk).
    virtual bool write(const char* bytes, std::size_t size) = 0;
    // Makes the new file durable and puts it in place of the old one in one
    // step, so any reader sees the old file or the new one, never part of
    // one. A link of the user's keeps pointing at the replaced file.
    virtual bool commit() = 0;
};

// A system's settings files: the three things the profile service asks of it.
class Layer {
public:
    virtual ~Layer() = default;

    // Opens the settings file at path for reading, without a lock and without
    // waiting (a FIFO is refused, not opened for a read that would block).
    // Symbolic links are followed only when they belong to the user or to the
    // system's administrator, the same rule as for a rewrite. Creates nothing.
    virtual Opened openForReading(const std::string& path) = 0;

    // Starts a rewrite of the settings file at path: takes the lock, removes
    // temporary files that a killed writer left behind, opens the current file
    // and creates the new one beside it, with the current file's permissions (a
    // new file's: the platform's default) from its first byte, so no one who may
    // not read the settings can read its copy. A layer whose lock needs a file
    // to hold may make an empty one under a free name (it reads as no file) and
    // removes it again when the rewrite ends without a commit. Follows the user's own links to
    // their target, refuses links of anyone else (other than the administrator)
    // and a link swapped in after it was resolved. Nothing when any step fails
    // (the file or the folder not writable, not a regular file, a refused link):
    // the write is then refused and nothing is left behind.
    virtual std::unique_ptr<Rewrite> beginRewrite(const std::string& path) = 0;

    // How the lines of a new settings file end, as the platform's own programs
    // end them: "\r\n" on Windows, "\n" elsewhere. A file that exists keeps
    // the line ends it has.
    virtual const char* newFileLineEnd() = 0;
};

}  // namespace core::profile::file
