#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <string>

enum class LogClass { ProgramMessage, Command, Reply, Note };

/// The class's colour on a light page, as 0xRRGGBB. Program messages are bold as well.
std::uint32_t ColourOf(LogClass lineClass);

struct LogLine {
    LogClass Class;
    std::string Text;
};

/// The FTP dialogue and the program's own messages. A batch writes tens of thousands of lines a second, so nobody
/// is told of each: the window looks at its own pace.
class Log : public QObject
{
    Q_OBJECT

public:
    /// A first character of "$", ">", "<" or "!" picks the class and is not shown.
    void AddLog(std::string line);
    void Clear();

    const std::deque<LogLine>& Lines() const { return Lines_; }

    /// The line written last, even when the log has been cleared since.
    const std::string& LastShown() const { return LastShown_; }

    void SaveAsText(const std::string& path) const;
    void SaveAsRichText(const std::string& path) const;

signals:
    void LoginAccepted();
    void LoginRefused();
    void Cleared();

private:
    /// Without the checks of AddLog.
    void Write(std::string line);

    std::deque<LogLine> Lines_;
    std::string LastLogLine;
    std::string LastShown_;
};
