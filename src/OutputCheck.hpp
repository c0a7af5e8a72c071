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
    explicit OutputCheck(std::ostream& stream);
    ~OutputCheck() override;

    OutputCheck(const OutputCheck&) = delete;
    OutputCheck& operator=(const OutputCheck&) = delete;
    OutputCheck(OutputCheck&&) = delete;
    OutputCheck& operator=(OutputCheck&&) = delete;

    // Flushes the stream. Returns 0 when the stream's buffer took every byte;
    // otherwise writes one line, "guarded-demo: write error: REASON", to
    // `errors` and returns 1. REASON is the system's text for the errno of
    // the first refusal; the line stops after "write error" if it set none.
    int finish(std::ostream& errors);

    // True once the buffer has refused a byte or a flush.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

    // The errno of the first refusal, or 0 (none yet, or it set none).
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

    std::ostream& stream_;
    std::streambuf* target_;
    bool failed_ = false;
    int error_ = 0;
};
