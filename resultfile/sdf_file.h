// Read-only access to one result file and the byte-order helpers of the result format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace orvel {

// One result file, opened for reading. The file is mapped into memory once, so that every
// read is a bounded copy and sparse access (one element over many blocks) costs no system
// call. An in-memory source holds its own copy of the bytes. Positions are 32-bit: files of
// 4 GiB or more are refused when opened.
class file {
public:
    // Raised when the file cannot be opened; holds the error number of the failed open.
    class error : public std::exception {
    public:
        explicit error(int errnum) : errnum_(errnum) {}
        int errnum() const { return errnum_; }
        const char* what() const noexcept override { return "result file cannot be opened"; }

    private:
        int errnum_;
    };

    explicit file(const std::string& path);
    file(const void* data, size_t size);
    ~file();
    file(const file&) = delete;
    file& operator=(const file&) = delete;

    // Reads count elements of element_size bytes at the current position; returns the number
    // of whole elements read. A short read saves the error number and moves to the end; the
    // caller's buffer beyond the elements read is not touched.
    uint32_t read(void* buffer, size_t element_size, size_t count);
    // Absolute and relative positioning; both return true when they failed (a position
    // outside [0, length]) and then leave the position unchanged.
    bool seek(uint32_t position);
    bool seek_relative(int32_t delta);
    uint64_t tell() const { return pos_; }
    uint32_t length() const { return length_; }
    uint32_t bytes_read() const { return bytes_read_; }
    int last_error() const { return last_error_; }

    // The bytes [position, position + size), or null when they do not all lie in the file.
    // The pointer stays valid while the file is open.
    const uint8_t* view(uint64_t position, uint64_t size) const
    {
        if (position > length_ || size > length_ - position) return nullptr;
        return data_ + position;
    }

private:
    const uint8_t* data_ = nullptr;
    uint32_t length_ = 0;
    uint64_t pos_ = 0;
    uint32_t bytes_read_ = 0;
    int last_error_ = 0;
    void* map_ = nullptr;
    size_t map_length_ = 0;
    std::vector<uint8_t> copy_;
};

// A chunk id from the first four characters of a text, the first character in the most
// significant byte ("SDF1" is 0x53444631).
constexpr uint32_t read_u32(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

inline uint32_t load_u32_be(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Copies size x count bytes (the ranges may overlap or coincide), then reverses the bytes of
// each element of the destination.
void swap_elements(const void* source, void* destination, size_t element_size, size_t count);
// Reverses the bytes of count elements of element_size bytes in place.
void swap_in_place(void* data, size_t element_size, size_t count);

// Reads count big-endian 32-bit words at the file's position; returns the number read.
uint32_t read_u32_be(uint32_t* buffer, uint32_t count, file& f);
// Reads count doubles, reversing each when swap is set; returns the number read.
uint32_t read_f64(double* buffer, uint32_t count, bool swap, file& f);

// A double in payload order at p.
double load_f64(const uint8_t* p, bool swap);
// A signed 32-bit integer in payload order at p.
int32_t load_i32(const uint8_t* p, bool swap);

} // namespace orvel
