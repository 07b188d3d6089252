/*
 * Supplies the vocabulary of the FTP client: requests, steps, states, options, the exception for
 * misuse and the codes of local failures. A request names what the caller asked for, a step one
 * stage of it. The sequencer holds the pending steps in an EnumSet and removes each as it comes to
 * it.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

/// The client was misused, and nobody listens to OnFtpError.
class FtpException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A set of enumerators with values below 32.
template <typename Enum>
class EnumSet
{
public:
    constexpr EnumSet(std::initializer_list<Enum> members = {})
    {
        // Duplicates merge into one bit. A value of 32 or more would make the shift undefined,
        // here and in the other members.
        for (const Enum member : members)
            Bits |= 1U << member;
    }

    constexpr bool Contains(Enum member) const { return Bits & (1U << member); }
    constexpr bool Empty() const { return Bits == 0; }
    constexpr void Remove(Enum member) { Bits &= ~(1U << member); }
    constexpr EnumSet operator+(EnumSet other) const
    {
        other.Bits |= Bits;
        return other;
    }
    bool operator==(const EnumSet&) const = default;

private:
    std::uint32_t Bits = 0;
};

// LocalFileLock() turns ftpShareCompat and ftpShareDenyNone into no lock, ftpShareDenyWrite into a
// shared one and the rest into an exclusive one.
enum TFtpShareMode : std::uint8_t {
    ftpShareCompat,
    ftpShareExclusive,
    ftpShareDenyWrite,
    ftpShareDenyRead,
    ftpShareDenyNone,
};

enum TFtpConnectionType : std::uint8_t { ftpDirect, ftpProxy, ftpSocks4, ftpSocks4A, ftpSocks5 };

enum TFtpOption : std::uint8_t {
    ftpAcceptLF,       ///< A reply line may end in LF alone.
    ftpNoAutoResumeAt, ///< REST sends RestartOffset as it is, not the size of the local file.
};
using TFtpOptions = EnumSet<TFtpOption>;

enum TFtpState : std::uint8_t {
    ftpStateClosed,
    ftpStateIdle,
    ftpStateStepIdle,
    ftpStateResolving,
    ftpStateConnected,
    ftpStateAborting,
    ftpStateAwaitGreeting = 7,
    ftpStateAwaitReply,
};

// The values don't give the order of execution: stepPort has the highest, 23, yet runs before
// stepRest and stepRetr.
enum TFtpStep : std::uint8_t {
    stepNone,
    stepOpen,
    stepUser,
    stepPass,
    stepCwd,
    stepSize,
    stepMkd,
    stepRmd,
    stepRnfr,
    stepRnto,
    stepRetr,
    stepList,
    stepQuit,
    stepSyst,
    stepDele,
    stepPwd,
    stepQuote,
    stepStor,
    stepType,
    stepRest,
    stepCdup,
    stepNlst,
    stepAppe,
    stepPort,
};
using TFtpStepSet = EnumSet<TFtpStep>;

// rqQuote is 32 and more follow, so an EnumSet cannot hold these values.
enum TFtpRequest : std::uint8_t {
    rqNone,
    rqOpen,
    rqUser,
    rqPass,
    rqCwd,
    rqConnect,
    rqSessionGet,
    rqDir,
    rqLs,
    rqPort,
    rqGet,
    rqSessionDir,
    rqSessionLs,
    rqSessionSyst,
    rqSyst,
    rqQuit,
    rqSize,
    rqPut,
    rqAppend,
    rqMkd = 21,
    rqRmd,
    rqSessionRename,
    rqDele,
    rqRename,
    rqRnto,
    rqRnfr,
    rqSessionDele,
    rqSessionMkd,
    rqSessionRmd,
    rqPwd,
    rqQuote,
    rqCdup,
    rqSessionQuote,
    rqSessionPut,
    rqType,
    rqRest,
    rqRestGet,
    rqSessionRestGet,
    rqRestPut,
    rqSessionRestPut,
};

// The codes of failures that are not the server's word.
inline constexpr int FtpAborted = 426;
// FinalReplyCode() also gives this for a code that is 0 or too large for an int.
inline constexpr int FtpLocalError = 500;
inline constexpr int FtpUnavailable = 550;
