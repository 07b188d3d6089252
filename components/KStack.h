#pragma once

#include <string>
#include <vector>

/// A last-in, first-out stack of strings.
class KStack
{
public:
    void Push(std::string text) { Items.push_back(std::move(text)); }

    /// The empty string when the stack is empty.
    std::string Pop()
    {
        if (IsEmpty())
            return {};
        std::string top = std::move(Items.back());
        Items.pop_back();
        return top;
    }

    bool IsEmpty() const { return Items.empty(); }
    void Clear() { Items.clear(); }

private:
    std::vector<std::string> Items;
};
