/*
 * Tracks which operations are on the call stack and which one names the program's state. Each
 * Operation enters itself in Running when built and leaves it when destroyed, so the list runs
 * from the outermost to the innermost. CurrentOp is kept apart from that list and can be cleared
 * while operations are still returning. A request to stop only sets a cause, which the operations
 * must check themselves.
 */
#include "core/OperationState.h"

#include <algorithm>

const char* NameOf(Op op)
{
    switch (op) {
    case Op::None:
        break;
    case Op::Connecting:
        return "Connecting";
    case Op::Browse:
        return "Anzeigen";
    case Op::Upload:
        return "Upload";
    case Op::Download:
        return "Download";
    case Op::Delete:
        return "Delete";
    case Op::MakeDirectory:
        return "Make Directory";
    case Op::Rename:
        return "Rename File/Directory";
    case Op::ChangeDirectory:
        return "Change Directory";
    case Op::Count:
        return "Count";
    case Op::EditFile:
        return "Edit File";
    case Op::ChangeRelativePath:
        return "Change Relativepath";
    }
    return "";
}

const char* LogNameOf(Op op)
{
    switch (op) {
    case Op::None:
        return "Command";
    case Op::Browse:
        return "Listing";
    default:
        return NameOf(op);
    }
}

Op OperationState::ShownOp() const
{
    if (CurrentOp != Op::None)
        return CurrentOp;
    for (auto operation = Running.rbegin(); operation != Running.rend(); ++operation) {
        if ((*operation)->ShownName() != Op::None)
            return (*operation)->ShownName();
    }
    return Op::None;
}

Op OperationState::CancellableOp() const
{
    if (CurrentOp != Op::None)
        return CurrentOp;
    const auto running = std::find_if(Running.rbegin(), Running.rend(),
                                      [](const Operation* operation) { return !operation->AbortRequested(); });
    // The operation found may be nameless, which gives None even if one further out has a name.
    return running == Running.rend() ? Op::None : (*running)->ShownName();
}

bool OperationState::MayBeCutOff() const
{
    // The outermost operation is the command itself; once that is to stop, whatever it waits in is returning too.
    return ShownOp() == Op::Browse || (!Running.empty() && Running.front()->AbortRequested());
}

bool OperationState::AbortRequested() const
{
    return !Running.empty() && Running.back()->AbortRequested();
}

void OperationState::RequestAbort(AbortCause cause)
{
    // A later cause replaces an earlier one: Disconnected after Cancelled leaves Disconnected.
    for (Operation* operation : Running)
        operation->Cause_ = cause;
}

void OperationState::ResetOperation(AbortCause cause)
{
    CurrentOp = Op::None;
    RequestAbort(cause);
}

Operation::Operation(OperationState& state, Op name) : State(state)
{
    State.Running.push_back(this);
    SetName(name);
}

Operation::~Operation()
{
    // Takes off the last entry without looking, so operations must end in the reverse order of
    // their start, as nested local objects do.
    State.Running.pop_back();
    // After a Browse inside an Upload, CurrentOp is None and not Upload again; ShownOp then finds
    // the Upload in Running.
    if (State.CurrentOp == Name_)
        State.CurrentOp = Op::None;
    if (State.Running.empty() && State.OnAllReturned)
        State.OnAllReturned();
}

void Operation::SetName(Op name)
{
    Name_ = name;
    // An operation told to stop may still take a name, but must not make the program busy again
    // after ResetOperation.
    if (name != Op::None && !AbortRequested())
        State.CurrentOp = name;
}
