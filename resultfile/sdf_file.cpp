/*
 * Serves the bytes of a result file from a private mapping or from an owned copy, and turns
 * payload into machine byte order. Both constructors set the same data pointer and length, so
 * reading and seeking need not know the source. The read helpers fetch through file::read first
 * and then reverse the elements in the caller's buffer.
 */
#include "resultfile/sdf_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little,
              "the result reader reverses big-endian payload for a little-endian machine");

namespace orvel {

file::file(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, so that the
    // regular-file check below can refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw error(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close may overwrite errno.
        int e = errno;
        ::close(fd);
        throw error(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull) {
        ::close(fd);
        throw error(EFBIG);
    }
    length_ = static_cast<uint32_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file stays unmapped and is still a valid, empty
    // source.
    if (length_ > 0) {
        void* p = ::mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            int e = errno;
            ::close(fd);
            throw error(e);
        }
        map_ = p;
        map_length_ = length_;
        data_ = static_cast<const uint8_t*>(p);
    }
    ::close(fd); // the mapping keeps the file
}

file::file(const void* data, size_t size)
{
    if (size > 0xFFFFFFFFull) throw error(EFBIG);
    copy_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    data_ = copy_.data();
    length_ = static_cast<uint32_t>(size);
}

file::~file()
{
    if (map_) ::munmap(map_, map_length_);
}

uint32_t file::read(void* buffer, size_t element_size, size_t count)
{
    if (element_size == 0 || count == 0) return 0;
    uint64_t avail = pos_ < length_ ? length_ - pos_ : 0;
    // Only whole elements count: with 10 bytes left, three elements of 4 bytes give 2, copy 8
    // bytes and then skip the last 2 by moving to the end.
    uint64_t whole = std::min<uint64_t>(count, avail / element_size);
    if (whole > 0) std::memcpy(buffer, data_ + pos_, whole * element_size);
    bytes_read_ += static_cast<uint32_t>(whole * element_size);
    if (whole < count) {
        // Short read: the stream stands at the end, the rest of the buffer is untouched.
        last_error_ = EIO;
        pos_ = length_;
    } else {
        pos_ += whole * element_size;
    }
    return static_cast<uint32_t>(whole);
}

bool file::seek(uint32_t position)
{
    if (position > length_) return true;
    pos_ = position;
    return false;
}

bool file::seek_relative(int32_t delta)
{
    // Computed in signed 64 bits, so that a step before the start shows as negative instead of
    // wrapping.
    int64_t target = static_cast<int64_t>(pos_) + delta;
    if (target < 0 || target > static_cast<int64_t>(length_)) return true;
    pos_ = static_cast<uint64_t>(target);
    return false;
}

void swap_in_place(void* data, size_t element_size, size_t count)
{
    auto* p = static_cast<uint8_t*>(data);
    switch (element_size) {
    case 0:
    case 1:
        return;
    case 4:
        for (size_t i = 0; i < count; ++i) {
            uint32_t v;
            // Copied through a local because the buffer need not be aligned for the word type.
            std::memcpy(&v, p + 4 * i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p + 4 * i, &v, 4);
        }
        return;
    case 8:
        for (size_t i = 0; i < count; ++i) {
            uint64_t v;
            std::memcpy(&v, p + 8 * i, 8);
            v = __builtin_bswap64(v);
            std::memcpy(p + 8 * i, &v, 8);
        }
        return;
    default:
        for (size_t i = 0; i < count; ++i) std::reverse(p + element_size * i, p + element_size * (i + 1));
    }
}

void swap_elements(const void* source, void* destination, size_t element_size, size_t count)
{
    if (source != destination) std::memmove(destination, source, element_size * count);
    swap_in_place(destination, element_size, count);
}

uint32_t read_u32_be(uint32_t* buffer, uint32_t count, file& f)
{
    uint32_t n = f.read(buffer, 4, count);
    // Reverses just the n elements that arrived, which leaves the rest of the buffer untouched
    // after a short read.
    swap_in_place(buffer, 4, n);
    return n;
}

uint32_t read_f64(double* buffer, uint32_t count, bool swap, file& f)
{
    uint32_t n = f.read(buffer, 8, count);
    if (swap) swap_in_place(buffer, 8, n);
    return n;
}

double load_f64(const uint8_t* p, bool swap)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    // Reversed while still an integer: as a double, the unswapped bits could form a NaN that a
    // floating-point move may alter.
    if (swap) v = __builtin_bswap64(v);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

int32_t load_i32(const uint8_t* p, bool swap)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    if (swap) v = __builtin_bswap32(v);
    return static_cast<int32_t>(v);
}

} // namespace orvel
