#include "DescriptorBuffer.hpp"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <span>

#ifdef _WIN32
#include <algorithm>
#include <climits>
#include <io.h>
#else
#include <unistd.h>
#endif

DescriptorBuffer::DescriptorBuffer(std::ostream& stream, int descriptor, Write write)
    : stream_(stream), previous_(stream.rdbuf(this)), descriptor_(descriptor), write_(write)
{
    setp(buffer_.data(), std::to_address(buffer_.end()));
}

DescriptorBuffer::~DescriptorBuffer()
{
    stream_.rdbuf(previous_);
}

std::ptrdiff_t DescriptorBuffer::systemWrite(int descriptor, const char* bytes, std::size_t count)
{
#ifdef _WIN32
    // _write takes an unsigned int and returns an int; a larger piece is
    // written in parts, as a short write.
    return _write(descriptor, bytes, static_cast<unsigned int>(std::min<std::size_t>(count, INT_MAX)));
#else
    return ::write(descriptor, bytes, count);
#endif
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c)
{
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        // The buffer is empty now, so the byte fits.
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char_type* s, std::streamsize count)
{
    if (failed_) {
        return 0;
    }
    const auto n = static_cast<std::size_t>(count);
    const auto room = static_cast<std::size_t>(epptr() - pptr());
    if (n <= room) {
        std::memcpy(pptr(), s, n);
        pbump(static_cast<int>(n));
        return count;
    }
    // What the buffer holds goes first; then a piece that would fill it
    // again goes straight to the descriptor, and a smaller one waits.
    if (!drain()) {
        return 0;
    }
    if (n >= capacity) {
        return writeAll(s, n) ? count : 0;
    }
    std::memcpy(pptr(), s, n);
    pbump(static_cast<int>(n));
    return count;
}

int DescriptorBuffer::sync()
{
    return drain() ? 0 : -1;
}

bool DescriptorBuffer::drain() noexcept
{
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    // Emptied whatever the write does: after a failure nothing is written.
    setp(buffer_.data(), std::to_address(buffer_.end()));
    return held == 0 ? !failed_ : writeAll(buffer_.data(), held);
}

bool DescriptorBuffer::writeAll(const char* bytes, std::size_t count) noexcept
{
    std::span<const char> rest(bytes, count);
    while (!rest.empty()) {
        const std::ptrdiff_t written = write_(descriptor_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // An answer of more bytes than were given counts nothing that was
        // taken: going on would step past the end of the bytes.
        if (written <= 0 || static_cast<std::size_t>(written) > rest.size()) {
            if (written == 0) {
                errno = ENOSPC;
            } else if (written > 0) {
                errno = EIO;
            }
            failed_ = true;
            return false;
        }
        rest = rest.subspan(static_cast<std::size_t>(written));
    }
    return true;
}
