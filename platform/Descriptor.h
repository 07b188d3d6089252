#pragma once

#include <cerrno>

#include <unistd.h>

#include <string_view>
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

/// Writes all of the bytes, over as many calls as it takes. False, with errno set, when a call fails.
inline bool WriteAll(const TDescriptor& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(file.Get(), bytes.data(), bytes.size()));
        if (count <= 0)
            return false;
        bytes.remove_prefix(count);
    }
    return true;
}
