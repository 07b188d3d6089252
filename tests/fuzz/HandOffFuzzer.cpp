/*
 * Checks how arguments pass from one start to another, first by reading arbitrary bytes as the
 * hand-off file, then by sending the input through HandOver and taking it back.
 */
#include "core/HandOff.h"
#include "core/LocalFiles.h"
#include "core/QueueFiller.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/support/Files.h"

// The input is first the file's content, and then the argument of a later start.
void Fuzz(const std::string& input)
{
    PutFile(DataFolder() + "AddFile.tmp", input);
    const auto lines = TakeHandOff();
    REQUIRE(lines.has_value() != input.empty());
    for (const std::string& line : lines.value_or(std::vector<std::string>()))
        REQUIRE(!HasLineBreak(line));
    // Taking consumes the file, so no old lines reach the second half.
    REQUIRE(!TakeHandOff());

    const bool handedOver = HandOver({input});
    auto arrived = TakeHandOff().value_or(std::vector<std::string>());
    std::erase(arrived, "");
    // Blank input may be accepted but yields no path; a refusal needs a line break in the input.
    if (handedOver && !Trim(input).empty())
        REQUIRE(arrived == std::vector{AbsolutePath(input)} && arrived.front().starts_with('/'));
    else
        REQUIRE(arrived.empty() && (handedOver || HasLineBreak(input)));
}
