#pragma once

#include <cstddef>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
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
