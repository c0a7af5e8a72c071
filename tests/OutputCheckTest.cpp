#include "OutputCheck.hpp"

#include "CoutCapture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ios>
#include <iostream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

// A stream buffer that refuses once, setting errno to `error` (unless that
// is 0) as a failed write would: the write that goes past its first `capacity` bytes (of which
// it keeps what fits), or with `refuseFlush` the first flush. After that it
// takes everything again, as a non-blocking pipe does once its reader has
// caught up, so anything passed on after a refusal would show.
class RefusingBuffer : public std::streambuf {
public:
    RefusingBuffer(std::size_t capacity, bool refuseFlush, int error)
        : capacity_(capacity), refuseFlush_(refuseFlush), error_(error)
    {
    }

    [[nodiscard]] const std::string& taken() const { return taken_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char_type* s, std::streamsize count) override
    {
        const auto n = static_cast<std::size_t>(count);
        if (refused_ || refuseFlush_ || taken_.size() + n <= capacity_) {
            taken_.append(s, n);
            return count;
        }
        const std::size_t room = capacity_ - taken_.size();
        taken_.append(s, room);
        refuse();
        return static_cast<std::streamsize>(room);
    }

    int sync() override
    {
        if (refuseFlush_ && !refused_) {
            refuse();
            return -1;
        }
        return 0;
    }

private:
    void refuse()
    {
        refused_ = true;
        if (error_ != 0) {
            errno = error_;
        }
    }

    std::string taken_;
    std::size_t capacity_;
    bool refuseFlush_;
    int error_;
    bool refused_ = false;
};

std::string errorLine(int error)
{
    return std::string("guarded-demo: write error: ") + std::strerror(error) + "\n";
}

// A close that counts its calls and succeeds, or fails as close(2) does:
// -1, with errno set to `error` (left 0 if that is 0). OutputCheck takes a
// plain function, so the fake's state is static, and each test sets it
// afresh through the constructor.
class FakeClose {
public:
    explicit FakeClose(bool fails = false, int error = 0, std::function<void()> atClose = {})
    {
        state() = State{fails, error, 0, std::move(atClose)};
    }

    [[nodiscard]] static int calls() { return state().calls; }

    static int close()
    {
        State& now = state();
        ++now.calls;
        if (now.atClose) {
            now.atClose();
        }
        if (!now.fails) {
            return 0;
        }
        errno = now.error;
        return -1;
    }

private:
    struct State {
        bool fails = false;
        int error = 0;
        int calls = 0;
        std::function<void()> atClose;
    };

    static State& state()
    {
        static State current;
        return current;
    }
};

TEST(OutputCheck, PassesEveryByteAndFlushThroughThenClosesOnceAndFinishesWithZero)
{
    const CoutCapture out;
    std::ostringstream errors;
    Flushes flushedAtClose;
    const FakeClose close(false, 0, [&] { flushedAtClose = out.flushes(); });
    int status = -1;
    {
        OutputCheck check(std::cout);
        std::cout << "Function 2 Divide\nStatus: Passed -> " << -3 << std::endl << std::endl << "tail";
        status = check.finish(errors, FakeClose::close);
        EXPECT_FALSE(check.failed());
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FakeClose::calls(), 1);
    EXPECT_EQ(errors.str(), "");
    // The flushes fall where they fell without the check; finish() adds one,
    // and it comes before the close, so that the close finds nothing left.
    const Flushes expected{"Function 2 Divide\nStatus: Passed -> -3\n", "\n", "tail"};
    EXPECT_EQ(flushedAtClose, expected);
    EXPECT_EQ(out.flushes(), expected);
}

TEST(OutputCheck, RestoresTheStreamsBufferWhenItEnds)
{
    std::stringbuf own;
    std::ostream stream(&own);
    {
        const OutputCheck check(stream);
        EXPECT_NE(stream.rdbuf(), &own);
    }
    EXPECT_EQ(stream.rdbuf(), &own);
}

TEST(OutputCheck, ReportsTheFirstRefusalWithItsErrnoAndPassesNothingAfterIt)
{
    struct Case {
        const char* name;
        std::size_t capacity;
        bool refuseFlush;
        int error;
        std::string taken;
        std::string errors;
    };
    const std::string report = "Function 1 Hello World\nThe string was too short -> 12 -> Status: Failed\n";
    const auto cases = std::to_array<Case>({
        {"refused at once", 0, false, EBADF, "", errorLine(EBADF)},
        {"refused in the middle of a line", 30, false, ENOSPC, report.substr(0, 30), errorLine(ENOSPC)},
        {"refused in the number", 52, false, EFBIG, report.substr(0, 52), errorLine(EFBIG)},
        {"refused at the flush", 0, true, EPIPE, report, errorLine(EPIPE)},
        {"refused without an errno", 10, false, 0, report.substr(0, 10), "guarded-demo: write error\n"},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusingBuffer target(c.capacity, c.refuseFlush, c.error);
        std::ostream stream(&target);
        std::ostringstream errors;
        OutputCheck check(stream);
        errno = EEXIST; // left over from something earlier
        stream << "Function 1 Hello World\nThe string was too short -> " << 12 << " -> Status: Failed" << std::endl;
        // What happens after the refusal must change neither the reason nor
        // what got through: later writes, and errno set by anything else.
        errno = EINVAL;
        stream.clear();
        stream << "Function 2 Divide" << std::endl;
        errno = EACCES;
        const FakeClose close;
        EXPECT_EQ(check.finish(errors, FakeClose::close), 1);
        EXPECT_EQ(FakeClose::calls(), 1);
        EXPECT_TRUE(check.failed());
        EXPECT_EQ(check.error(), c.error);
        EXPECT_EQ(target.taken(), c.taken);
        EXPECT_EQ(errors.str(), c.errors);
    }
}

TEST(OutputCheck, ReportsAFailedCloseUnlessAWriteFailedFirst)
{
    struct Case {
        const char* name;
        std::size_t capacity;
        int writeError;
        bool closeFails;
        int closeError;
        int status;
        std::string taken;
        std::string errors;
    };
    const std::string report = "Function 3 Iterater\nInput is less than 0 -> -1 -> Status: Failed\n";
    const std::size_t room = 4096; // room for the report and anything after it
    // The errors filesystems report at close (why: OutputCheck::finish).
    std::vector<Case> cases = {
        {"the close succeeds", room, 0, false, 0, 0, report, ""},
        {"the close fails with EIO", room, 0, true, EIO, 1, report, errorLine(EIO)},
        {"the close fails with ENOSPC", room, 0, true, ENOSPC, 1, report, errorLine(ENOSPC)},
        {"the close fails without an errno", room, 0, true, 0, 1, report, "guarded-demo: write error\n"},
        {"a write failed before the close", 20, EPIPE, true, EIO, 1, report.substr(0, 20), errorLine(EPIPE)},
    };
#ifdef EDQUOT // not in every C library's <cerrno>
    cases.push_back({"the close fails with EDQUOT", room, 0, true, EDQUOT, 1, report, errorLine(EDQUOT)});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusingBuffer target(c.capacity, false, c.writeError);
        std::ostream stream(&target);
        std::ostringstream errors;
        OutputCheck check(stream);
        stream << "Function 3 Iterater\nInput is less than 0 -> " << -1 << " -> Status: Failed" << std::endl;
        errno = EACCES; // left over from something earlier
        const FakeClose close(c.closeFails, c.closeError);
        EXPECT_EQ(check.finish(errors, FakeClose::close), c.status);
        EXPECT_EQ(FakeClose::calls(), 1);
        EXPECT_EQ(check.failed(), c.status != 0);
        EXPECT_EQ(errors.str(), c.errors);
        // Nothing written after the close reaches the closed output.
        stream.clear();
        stream << "after the close" << std::endl;
        EXPECT_EQ(target.taken(), c.taken);
    }
}

TEST(OutputCheck, OverflowWithEndOfFileWritesAndFlushesNothing)
{
    // overflow(eof) asks a buffer to empty its put area; this one has none.
    struct Exposed : OutputCheck {
        using OutputCheck::OutputCheck;
        using OutputCheck::overflow;
    };
    const CoutCapture out;
    Exposed check(std::cout);
    EXPECT_NE(check.overflow(Exposed::traits_type::eof()), Exposed::traits_type::eof());
    EXPECT_EQ(out.flushes(), Flushes{});
    EXPECT_EQ(out.unflushed(), "");
}

} // namespace
