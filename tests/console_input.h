// Console answers for a test: a console that reads its lines from a string.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/console.h"

namespace lptprog::test {

class ConsoleInput {
public:
    explicit ConsoleInput(std::string text) : text_(std::move(text))
    {
        stream_ = fmemopen(text_.data(), text_.size(), "r");
        if (stream_ == nullptr) throw std::runtime_error("fmemopen failed");
    }

    ~ConsoleInput()
    {
        if (std::fclose(stream_) != 0) ADD_FAILURE() << "closing the console input failed";
    }

    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // A console on the string, valid while this object lives.
    Console console() const { return Console(stream_); }

    // What has not been read yet.
    std::string rest()
    {
        std::string rest;
        for (int c = std::getc(stream_); c != EOF; c = std::getc(stream_)) {
            rest += static_cast<char>(c);
        }
        return rest;
    }

private:
    std::string text_;
    std::FILE* stream_ = nullptr;
};

}  // namespace lptprog::test
