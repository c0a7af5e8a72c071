#include "DescriptorBuffer.hpp"
#include "OutputCheck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A write(2) that follows a script, one step per call: take at most `take`
// bytes, or fail with -1 and `error` where that is not 0. A step taking 0
// bytes returns 0, as a file that makes no progress does; a step with a
// `claim` takes nothing and answers that many bytes, whatever the count,
// as a broken descriptor might. Past the script it takes everything.
// DescriptorBuffer takes a plain function, so the fake's state is static,
// and each test sets it afresh.
class FakeWrite {
public:
    struct Step {
        std::size_t take;
        int error;
        std::ptrdiff_t claim = -1;
    };

    explicit FakeWrite(std::deque<Step> script = {}) { state() = State{std::move(script), {}, {}, {}}; }

    static std::ptrdiff_t write(int descriptor, const char* bytes, std::size_t count)
    {
        State& now = state();
        now.descriptors.push_back(descriptor);
        now.counts.push_back(count);
        std::size_t take = count;
        if (!now.script.empty()) {
            const Step step = now.script.front();
            now.script.pop_front();
            if (step.error != 0) {
                errno = step.error;
                return -1;
            }
            if (step.claim >= 0) {
                return step.claim;
            }
            take = std::min(take, step.take);
        }
        now.taken.append(bytes, take);
        return static_cast<std::ptrdiff_t>(take);
    }

    // The count each call was asked to write, in order.
    [[nodiscard]] static const std::vector<std::size_t>& counts() { return state().counts; }
    [[nodiscard]] static const std::vector<int>& descriptors() { return state().descriptors; }
    [[nodiscard]] static const std::string& taken() { return state().taken; }

private:
    struct State {
        std::deque<Step> script;
        std::vector<std::size_t> counts;
        std::vector<int> descriptors;
        std::string taken;
    };

    static State& state()
    {
        static State current;
        return current;
    }
};

constexpr std::size_t all = static_cast<std::size_t>(-1);

TEST(DescriptorBuffer, WritesOncePerFlushAndAPieceLargerThanItsBufferAtOnce)
{
    const FakeWrite fake;
    std::ostream stream(nullptr);
    const DescriptorBuffer buffer(stream, 7, FakeWrite::write);
    const std::string large(1500, 'x');
    stream << "Function 2 Divide"
           << "\nDivide by zero exception found -> " << 0 << std::endl
           << std::endl;
    EXPECT_EQ(FakeWrite::counts(), (std::vector<std::size_t>{54, 1}));
    // Held bytes go first, then the large piece in one write of its own.
    stream << "ab" << large << "cd";
    EXPECT_EQ(FakeWrite::counts(), (std::vector<std::size_t>{54, 1, 2, 1500}));
    stream << std::flush;
    EXPECT_EQ(FakeWrite::counts(), (std::vector<std::size_t>{54, 1, 2, 1500, 2}));
    // A flush with nothing held writes nothing.
    stream << std::flush;
    EXPECT_EQ(FakeWrite::counts().size(), 5U);
    EXPECT_EQ(FakeWrite::descriptors(), std::vector<int>(5, 7));
    EXPECT_EQ(FakeWrite::taken(), "Function 2 Divide\nDivide by zero exception found -> 0\n\nab" + large + "cd");
    EXPECT_TRUE(stream.good());
}

TEST(DescriptorBuffer, FillsItsBufferByteByByteBeforeItWrites)
{
    const FakeWrite fake;
    std::ostream stream(nullptr);
    const DescriptorBuffer buffer(stream, 1, FakeWrite::write);
    for (int i = 0; i < 1025; ++i) {
        stream.put('y');
    }
    EXPECT_EQ(FakeWrite::counts(), std::vector<std::size_t>{1024});
    stream << std::flush;
    EXPECT_EQ(FakeWrite::counts(), (std::vector<std::size_t>{1024, 1}));
    EXPECT_EQ(FakeWrite::taken(), std::string(1025, 'y'));
}

TEST(DescriptorBuffer, GoesOnAfterShortAndInterruptedWritesAndStopsAtTheFirstFailure)
{
    struct Case {
        const char* name;
        std::deque<FakeWrite::Step> script;
        std::vector<std::size_t> counts;
        std::string taken;
        int error; // 0: everything was taken
    };
    const std::string line = "Input is less than 0 -> -1\n";
    const std::vector<Case> cases = {
        {"every byte at once", {}, {27}, line, 0},
        {"short writes", {{10, 0}, {1, 0}}, {27, 17, 16}, line, 0},
        {"interrupted, then taken", {{all, EINTR}}, {27, 27}, line, 0},
        {"interrupted after a short write", {{5, 0}, {all, EINTR}, {all, EINTR}}, {27, 22, 22, 22}, line, 0},
        // A write that makes no progress is a failure, not retried.
        {"no progress at once", {{0, 0}}, {27}, "", ENOSPC},
        {"no progress after a short write", {{9, 0}, {0, 0}}, {27, 18}, line.substr(0, 9), ENOSPC},
        {"an error", {{all, EIO}}, {27}, "", EIO},
        // An answer of more than it was given is an error, not progress.
        {"more than it was given", {{0, 0, 28}}, {27}, "", EIO},
        {"more than the rest, after a short write", {{5, 0}, {0, 0, 23}}, {27, 22}, line.substr(0, 5), EIO},
        // Only EINTR is retried: a full non-blocking pipe fails.
        {"would block", {{3, 0}, {all, EAGAIN}}, {27, 24}, line.substr(0, 3), EAGAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeWrite fake(c.script);
        std::ostream stream(nullptr);
        const DescriptorBuffer buffer(stream, 1, FakeWrite::write);
        errno = 0;
        stream << line << std::flush;
        EXPECT_EQ(FakeWrite::counts(), c.counts);
        EXPECT_EQ(FakeWrite::taken(), c.taken);
        EXPECT_EQ(stream.bad(), c.error != 0);
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error);
            // A flush with nothing held still fails, and nothing more is
            // written after the first failure, though the descriptor would
            // take it now.
            stream.clear();
            stream.flush();
            EXPECT_TRUE(stream.bad());
            stream.clear();
            stream << "Function 3 Iterater" << std::endl << std::string(2000, 'z') << std::flush;
            EXPECT_EQ(FakeWrite::counts(), c.counts);
            EXPECT_TRUE(stream.bad());
        }
    }
}

TEST(DescriptorBuffer, GivesTheStreamItsBufferBackAndDropsWhatItHolds)
{
    const FakeWrite fake;
    std::stringbuf own;
    std::ostream stream(&own);
    {
        const DescriptorBuffer buffer(stream, 1, FakeWrite::write);
        EXPECT_NE(stream.rdbuf(), &own);
        stream << "not flushed";
    }
    EXPECT_EQ(stream.rdbuf(), &own);
    EXPECT_EQ(FakeWrite::counts(), std::vector<std::size_t>{});
    EXPECT_EQ(own.str(), "");
}

int succeed()
{
    return 0;
}

TEST(DescriptorBuffer, UnderOutputCheckAWriteWithoutProgressEndsTheReportWithNoSpaceLeft)
{
    // As main puts them together: the first failure's errno reaches the line.
    const FakeWrite fake({{all, EINTR}, {5, 0}, {0, 0}});
    std::ostream stream(nullptr);
    std::ostringstream errors;
    const DescriptorBuffer buffer(stream, 1, FakeWrite::write);
    OutputCheck check(stream);
    stream << "Function 1 Hello World" << std::endl << std::endl;
    EXPECT_EQ(check.finish(errors, succeed), 1);
    EXPECT_EQ(check.error(), ENOSPC);
    EXPECT_EQ(errors.str(), std::string("guarded-demo: write error: ") + std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(FakeWrite::taken(), "Funct");
    EXPECT_EQ(FakeWrite::counts(), (std::vector<std::size_t>{23, 23, 18}));
}

} // namespace
