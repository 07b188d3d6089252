#pragma once

#include "core/ExistsRules.h"
#include "core/Product.h"
#include "platform/BoxStyle.h"

#include <QString>

#include <optional>
#include <string>

struct Message {
    QString Text;
    BoxIcon Icon = BoxIcon::Question;
    BoxButtons Buttons = BoxButtons::YesNo;
    QString Title = MsgTitle;
};

/// Everything that the program asks or tells its user. The event loop runs while a question is open, so the
/// connection and the queue may have changed by the time it is answered.
class UserQuestions
{
public:
    virtual ~UserQuestions() = default;

    /// Shows the message and returns at once.
    virtual void Tell(const Message& message) = 0;

    /// True for Yes or OK.
    virtual bool Confirm(const Message& question) = 0;

    /// The preset when cancelled.
    virtual std::string AskText(const QString& caption, const QString& prompt, const std::string& preset) = 0;

    /// Writes the answer into the rules. False when the user cancels; the rules are then unchanged.
    virtual bool AskExists(const ExistsQuestion& question, ExistsRules& rules) = 0;

    /// An existing folder, or nothing when cancelled.
    virtual std::optional<std::string> AskDownloadFolder(const std::string& preset) = 0;

    virtual std::optional<std::string> AskPassword() = 0;
};
