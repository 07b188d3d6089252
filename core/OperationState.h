#pragma once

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

enum class AbortCause { None, Cancelled, Disconnected };

class Operation;

/// What the program is doing. Every command and every timer consults it.
class OperationState
{
public:
    /// Logged in over an open connection.
    bool Connected = false;
    Op CurrentOp = Op::None;

    bool Busy() const { return CurrentOp != Op::None; }
    bool IsTransferring() const { return CurrentOp == Op::Upload || CurrentOp == Op::Download; }

    /// Some operation is on the call stack, if only a nameless or a cancelled one. Commands run inside the waits
    /// of that operation, so none may start before it has returned.
    bool HasRunningOperation() const { return !Running.empty(); }

    /// Whether the innermost operation is to stop.
    bool AbortRequested() const;

    /// Tells every running operation to stop at its next check. Later operations are not affected.
    void RequestAbort(AbortCause cause = AbortCause::Cancelled);

    /// Shows the program as idle, and stops whatever is still running.
    void ResetOperation(AbortCause cause);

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
    bool AbortRequested() const { return Cause_ != AbortCause::None; }
    AbortCause Cause() const { return Cause_; }

private:
    friend class OperationState;
    OperationState& State;
    Op Name_ = Op::None;
    AbortCause Cause_ = AbortCause::None;
};
