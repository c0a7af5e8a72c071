#include "OutputCheck.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

OutputCheck::OutputCheck(std::ostream& stream) : stream_(stream), target_(stream.rdbuf(this)) {}

OutputCheck::~OutputCheck()
{
    stream_.rdbuf(target_);
}

int OutputCheck::finish(std::ostream& errors, Close close)
{
    stream_.flush();
    closed_ = true;
    clearError();
    // The errno of a failed close is read here, at once; a write that
    // failed before it keeps its own.
    if (close() != 0 && !failed_) {
        noteFailure();
    }
    if (!failed_ && !stream_.bad()) {
        return 0;
    }
    std::string line = "guarded-demo: write error";
    if (error_ != 0) {
        // One thread only, and the text is copied at once.
        line += ": ";
        line += std::strerror(error_); // NOLINT(concurrency-mt-unsafe)
    }
    line += '\n';
    // One insertion, so that an unbuffered stream writes the line at once.
    errors << line << std::flush;
    return 1;
}

OutputCheck::int_type OutputCheck::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        // There is no put area to empty, so there is nothing to write.
        return traits_type::not_eof(c);
    }
    if (stopped()) {
        return traits_type::eof();
    }
    clearError();
    if (traits_type::eq_int_type(target_->sputc(traits_type::to_char_type(c)), traits_type::eof())) {
        noteFailure();
        return traits_type::eof();
    }
    return c;
}

std::streamsize OutputCheck::xsputn(const char_type* s, std::streamsize count)
{
    if (stopped()) {
        return 0;
    }
    clearError();
    const std::streamsize written = target_->sputn(s, count);
    if (written != count) {
        noteFailure();
    }
    return written;
}

int OutputCheck::sync()
{
    if (failed_) {
        return -1;
    }
    if (closed_) {
        // Nothing is held here, and what is behind is closed: nothing to do.
        return 0;
    }
    clearError();
    if (target_->pubsync() == -1) {
        noteFailure();
        return -1;
    }
    return 0;
}

void OutputCheck::clearError() noexcept
{
    errno = 0;
}

void OutputCheck::noteFailure() noexcept
{
    failed_ = true;
    error_ = errno;
}

int closeStandardOutput() noexcept
{
    // Closed even where the flush fails, so that nothing is left open for
    // the exit-time flushes to retry; the flush's error is the one reported.
    const int flushed = std::fflush(stdout);
    const int flushError = errno;
#ifdef _WIN32
    const int closed = _close(_fileno(stdout));
#else
    const int closed = close(fileno(stdout));
#endif
    if (flushed != 0) {
        errno = flushError;
        return -1;
    }
    return closed;
}
