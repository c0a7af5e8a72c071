#pragma once

#include <iosfwd>
#include <streambuf>

// Stands between an output stream and its buffer for as long as it lives:
// every byte and every flush goes straight through to the stream's own
// buffer, unchanged, and the first one that the buffer refuses is noted
// with the errno it left. That errno has to be read at the failure itself:
// before the report ends, later insertions and the throws of later runs may
// change errno. From the first refusal on nothing more is passed on, so
// what did reach the output is always a prefix of what was written.
class OutputCheck : public std::streambuf {
public:
    // Closes what the stream writes to: 0 on success, or -1 with errno set,
    // as close(2) reports it. A plain function: the program passes one, and
    // a std::function would cost the start-up a page of code and data.
    using Close = int (*)();

    explicit OutputCheck(std::ostream& stream);
    ~OutputCheck() override;

    OutputCheck(const OutputCheck&) = delete;
    OutputCheck& operator=(const OutputCheck&) = delete;
    OutputCheck(OutputCheck&&) = delete;
    OutputCheck& operator=(OutputCheck&&) = delete;

    // Flushes the stream, then calls `close` once, whatever happened before:
    // some filesystems (NFS, FUSE with a writeback cache) report a lost write
    // only when the file is closed. A failed close counts like a refused
    // write, with the errno the close left, unless a write failed first, in
    // which case that first failure stands. Returns 0 when every byte was
    // taken and the close succeeded; otherwise writes one line,
    // "guarded-demo: write error: REASON", to `errors` and returns 1. REASON
    // is the system's text for the errno of the first failure; the line
    // stops after "write error" if it set none. From the close on nothing
    // more is passed on to the stream's buffer.
    int finish(std::ostream& errors, Close close);

    // True once the buffer has refused a byte or a flush, or the close failed.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

    // The errno of the first failure, or 0 (none yet, or it set none).
    [[nodiscard]] int error() const noexcept { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize count) override;
    int sync() override;

private:
    // Clears errno before a call to the stream's buffer, so that what it
    // holds afterwards belongs to that call alone.
    static void clearError() noexcept;
    void noteFailure() noexcept;
    // True once nothing more may be passed on: after a failure or the close.
    [[nodiscard]] bool stopped() const noexcept { return failed_ || closed_; }

    std::ostream& stream_;
    std::streambuf* target_;
    bool failed_ = false;
    bool closed_ = false;
    int error_ = 0;
};

// Closes the process's standard output for OutputCheck::finish: flushes
// what the C library's stdout still holds (the report passes it by, through
// a DescriptorBuffer; anything printed with stdio does not), then closes its
// descriptor. The FILE itself stays open and empty, so the flushes of
// std::cout and stdout at exit find nothing to write and no dangling stream.
int closeStandardOutput() noexcept;
