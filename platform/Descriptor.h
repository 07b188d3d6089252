#pragma once

#include <unistd.h>

/// Owns a file descriptor, which may be the -1 of a failed call.
class TDescriptor
{
public:
    explicit TDescriptor(int number = -1) : Number(number) {}
    ~TDescriptor() { Reset(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return Number; }
    bool IsOpen() const { return Number >= 0; }

    void Reset(int number = -1)
    {
        if (IsOpen())
            close(Number);
        Number = number;
    }

private:
    int Number;
};
