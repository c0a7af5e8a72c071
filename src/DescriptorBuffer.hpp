#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <streambuf>

// The buffer of an output stream, for as long as it lives, that writes what
// the stream is given to a file descriptor with write(2) (_write on
// Windows) in the program's own loop, not the C library's stdio: stdio
// retries a write that returns 0 for ever, so a file that takes nothing
// would hang the program instead of failing it.
//
// It holds the bytes until a flush, or until its buffer is full, and then
// writes them: one write per flush when the descriptor takes it all. A
// piece too large for the buffer goes to the descriptor at once. A short
// write goes on with the rest, and a write interrupted by a signal (EINTR)
// is made again. A write that takes no byte of a nonzero count fails with
// errno ENOSPC ("No space left on device"), as the standard tools report
// it: nothing tells that write from one that will take nothing ever, so it
// is not retried. A write that answers it took more bytes than it was
// given fails with errno EIO ("Input/output error"): the descriptor did
// something other than what was asked, and how much of the report it holds
// cannot be known. Any other failure keeps the errno the write left. After
// the first failure it writes nothing more, so what reached the descriptor
// is always a prefix of what the stream was given.
//
// On Windows the descriptor stays in the text mode the C runtime opens
// standard output in, and _write turns each "\n" into "\r\n" there, as
// stdio did on top of it.
//
// It never closes the descriptor, and what it still holds when it ends is
// dropped, not written: its owner flushes first (OutputCheck::finish does).
class DescriptorBuffer : public std::streambuf {
public:
    // Writes up to `count` bytes to `descriptor` as write(2) does: returns
    // how many it took, or -1 with errno set. The program uses the system's;
    // a plain function, as for OutputCheck::Close.
    using Write = std::ptrdiff_t (*)(int descriptor, const char* bytes, std::size_t count);

    // Becomes `stream`'s buffer until it ends, then gives the stream its
    // buffer back.
    DescriptorBuffer(std::ostream& stream, int descriptor, Write write = systemWrite);
    ~DescriptorBuffer() override;

    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    DescriptorBuffer(DescriptorBuffer&&) = delete;
    DescriptorBuffer& operator=(DescriptorBuffer&&) = delete;

    // write(2), or _write on Windows.
    static std::ptrdiff_t systemWrite(int descriptor, const char* bytes, std::size_t count);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize count) override;
    int sync() override;

private:
    // Writes all `count` bytes, or fails; true when they were all taken.
    bool writeAll(const char* bytes, std::size_t count) noexcept;
    // Writes what the buffer holds and empties it; true when all was taken.
    bool drain() noexcept;

    // Each piece of the report between two flushes is a line or two, far
    // below this; a larger buffer would only reach further into the stack
    // of its owner.
    static constexpr std::size_t capacity = 1024;

    std::ostream& stream_;
    std::streambuf* previous_;
    int descriptor_;
    Write write_;
    bool failed_ = false;
    std::array<char, capacity> buffer_{};
};
