#pragma once

#include <functional>
#include <vector>

enum class Op {
    None,
    Connecting,
    Browse,
    Upload,
    Download,
    Delete,
    MakeDirectory,
    Rename,
    ChangeDirectory,
    Count,
    EditFile,
    ChangeRelativePath,
};

/// The name that the status bar shows.
const char* NameOf(Op op);

/// An upload or a download, which a cancel ends by reconnecting.
inline bool IsTransfer(Op op)
{
    return op == Op::Upload || op == Op::Download;
}

/// The name that a log line uses, in the language of the log's own words.
const char* LogNameOf(Op op);

enum class AbortCause {
    None,
    Cancelled,
    /// The user ended the connection.
    Disconnected,
    /// The server refused the login, which ends the connection.
    Refused,
};

class Operation;

/// What the program is doing. Every command and every timer consults it.
class OperationState
{
public:
    /// Logged in over an open connection.
    bool Connected = false;
    Op CurrentOp = Op::None;

    /// An operation is named. An interrupted one is taken up again after a reconnect.
    bool Busy() const { return CurrentOp != Op::None; }
    bool IsTransferring() const { return IsTransfer(CurrentOp); }

    /// Some operation is on the call stack, if only a nameless or a cancelled one. Commands run inside the waits
    /// of that operation, so none may start before it has returned.
    bool HasRunningOperation() const { return !Running.empty(); }

    /// Whether anything runs, named or on the call stack. Commands over the connection are refused, and so not
    /// offered, for as long as this holds.
    bool OperationRuns() const { return Busy() || HasRunningOperation(); }

    /// What runs, for the window to show: the named operation, or else the innermost one on the call stack that has
    /// a name, if only one to show or one that is cancelled and still returning.
    Op ShownOp() const;

    /// What a cancel is for: the named operation, or else the innermost one on the call stack that has not yet been
    /// told to stop, by the name that it shows.
    Op CancellableOp() const;

    /// Whether closing the connection is a fit way out of what runs: a listing, named or not, leaves nothing half
    /// done, and neither do operations that have been told to stop and are only returning. Anything else is left
    /// through a cancel, which knows how to stop it.
    bool MayBeCutOff() const;

    /// Whether the innermost operation is to stop.
    bool AbortRequested() const;

    /// Tells every running operation to stop at its next check. Later operations are not affected.
    void RequestAbort(AbortCause cause = AbortCause::Cancelled);

    /// Shows the program as idle, and stops whatever is still running.
    void ResetOperation(AbortCause cause);

    /// Called as the last operation on the call stack returns, so that a window can offer its commands again before
    /// its next look at the state.
    std::function<void()> OnAllReturned;

private:
    friend class Operation;
    std::vector<Operation*> Running;
};

/// An operation, for as long as the object lives. A nameless one keeps other commands out without being shown.
class Operation
{
public:
    explicit Operation(OperationState& state, Op name = Op::None);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    void SetName(Op name);
    Op Name() const { return Name_; }

    /// Shows a nameless operation under a name and lets a cancel treat it as such, while CurrentOp, which steers the
    /// reconnects, stays as it is.
    void ShowAs(Op name) { ShownAs_ = name; }
    Op ShownName() const { return Name_ != Op::None ? Name_ : ShownAs_; }
    bool AbortRequested() const { return Cause_ != AbortCause::None; }
    AbortCause Cause() const { return Cause_; }

private:
    friend class OperationState;
    OperationState& State;
    Op Name_ = Op::None;
    Op ShownAs_ = Op::None;
    AbortCause Cause_ = AbortCause::None;
};
