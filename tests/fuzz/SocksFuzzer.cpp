/*
 * Plays arbitrary bytes as a proxy's answers to a handshake, for three protocol levels with and
 * without authentication. Feeding them whole or byte by byte must send the same output, consume
 * the same count and end with the same result.
 */
#include "platform/Socks.h"
#include "tests/fuzz/Fuzz.h"

namespace {

struct Outcome {
    std::string Sent;
    std::size_t Consumed = 0;
    // Stays empty when the answers run out before the handshake finishes.
    std::optional<int> Error;

    bool operator==(const Outcome&) const = default;
};

Outcome Shake(const SocksSettings& settings, std::string_view answers, std::size_t pieceSize)
{
    SocksHandshake handshake(settings, {INADDR_LOOPBACK, 21});
    Outcome outcome{handshake.TakeOutput(), 0, {}};
    while (!handshake.Finished() && outcome.Consumed < answers.size()) {
        std::string_view piece = answers.substr(outcome.Consumed, pieceSize);
        outcome.Consumed += piece.size();
        handshake.Feed(piece);
        // Feed leaves in the piece what it did not use: of 10 bytes offered with 2 left over, 8
        // count as consumed.
        outcome.Consumed -= piece.size();
        REQUIRE(piece.empty() || handshake.Finished());
        outcome.Sent += handshake.TakeOutput();
    }
    if (handshake.Finished())
        outcome.Error = handshake.Error();
    return outcome;
}

} // namespace

void Fuzz(const std::string& input)
{
    // 266 bytes in V5: method choice, login status, reply header, length byte, longest host name
    // and port.
    constexpr std::size_t LongestExchange = 2 + 2 + 4 + 1 + 255 + 2;
    for (const SocksLevel level : {SocksLevel::V4, SocksLevel::V4A, SocksLevel::V5}) {
        for (const bool authenticate : {false, true}) {
            const SocksSettings settings{"proxy", "1080", level, authenticate, "user", "secret"};
            const Outcome outcome = Shake(settings, input, input.size());
            REQUIRE(Shake(settings, input, 1) == outcome);
            REQUIRE(outcome.Consumed <= LongestExchange);
            REQUIRE(authenticate || outcome.Sent.find(settings.Password) == std::string::npos);
        }
    }
}
