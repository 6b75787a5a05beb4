/*
 * Reads a regular file into a string under a byte cap and turns each failure into a short reason
 * for the caller. The path is opened first and then judged through the descriptor, so the type and
 * size checks concern the same file that is read. The cap is checked before the buffer is
 * allocated and again on what was read.
 */
#include "engine/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string ReadError(int error) {
    return std::string("cannot read the file (") + std::strerror(error) + ")";
}

// Only exact multiples print as MB, so the cap is never rounded: 2097152 gives "2 MB", 1500 gives
// "1500 bytes".
std::string Megabytes(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string& error) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT ? std::string(kNoSuchFile) : ReadError(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every way out below, including an exception from a string
    // allocation.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = ReadError(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a directory";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file (a device, a pipe or a socket)";
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + Megabytes(maxBytes) + ", the most read";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    // The size may change while we read: read up to one byte past the cap and judge that.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        // A full buffer grows before the next read, because a read of zero bytes would look like
        // the end of the file. With 100 bytes and a cap of 1000 it grows to 1001, and the next
        // read returns 0.
        if (got == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(std::min(maxBytes + 1, text.size() + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ReadError(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    text.resize(got);
    return text;
}

}  // namespace engine
