#pragma once

#include <unistd.h>

#include <utility>

/// Owns a file descriptor, which may be the -1 of a failed call.
class TDescriptor
{
public:
    explicit TDescriptor(int number = -1) : Number(number) {}
    ~TDescriptor() { Reset(); }
    TDescriptor(TDescriptor&& other) noexcept : Number(other.Release()) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    int Get() const { return Number; }
    bool IsOpen() const { return Number >= 0; }
    explicit operator bool() const { return IsOpen(); }
    int Release() { return std::exchange(Number, -1); }

    void Reset(int number = -1)
    {
        if (IsOpen())
            close(Number);
        Number = number;
    }

private:
    int Number;
};
