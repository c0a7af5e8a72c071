#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

// For the lifetime of the guard, std::cout writes into a buffer that records
// the bytes each flush pushes out, so a test sees both what was written and
// where the line ends flushed. The original buffer is restored on exit.
class CoutCapture {
public:
    CoutCapture() : saved_(std::cout.rdbuf(&buffer_)) {}
    ~CoutCapture() { std::cout.rdbuf(saved_); }

    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    CoutCapture(CoutCapture&&) = delete;
    CoutCapture& operator=(CoutCapture&&) = delete;

    // One entry per flush: the bytes written since the flush before it.
    [[nodiscard]] const std::vector<std::string>& flushes() const { return buffer_.flushes(); }

    // The bytes written after the last flush.
    [[nodiscard]] std::string unflushed() const { return buffer_.unflushed(); }

private:
    class RecordingBuffer : public std::stringbuf {
    public:
        [[nodiscard]] const std::vector<std::string>& flushes() const { return flushes_; }
        [[nodiscard]] std::string unflushed() const { return str().substr(flushedSize_); }

    protected:
        int sync() override
        {
            flushes_.push_back(unflushed());
            flushedSize_ = str().size();
            return 0;
        }

    private:
        std::vector<std::string> flushes_;
        std::size_t flushedSize_ = 0;
    };

    RecordingBuffer buffer_;
    std::streambuf* saved_;
};

using Flushes = std::vector<std::string>;

// Runs `statement` with std::cout captured and checks what it wrote: the
// bytes each flush pushed out, in order, and those left unflushed at the
// end. The one-line form of the capture and compare that most tests need.
template <typename Statement>
void expectWrites(Statement&& statement, const Flushes& flushes, const std::string& unflushed = "")
{
    const CoutCapture out;
    std::forward<Statement>(statement)();
    EXPECT_EQ(out.flushes(), flushes);
    EXPECT_EQ(out.unflushed(), unflushed);
}
