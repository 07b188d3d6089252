#pragma once

#include "ftp/Ftpcli.h"
#include "tests/support/FtpServer.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using namespace testing;

/// A client whose events are recorded, and a folder for its files.
class ClientFixture : public Test
{
protected:
    using Ending = std::pair<TFtpRequest, int>;

    ClientFixture()
    {
        Client.HostName = "127.0.0.1";
        Client.UserName = "tester";
        Client.PassWord = "secret";
        Client.HostFileName = "file";
        Client.LocalFileName = Local / "file";
        Client.Timeout = 60;
        Client.OnDisplay = [this](const std::string& line) { Log.push_back(line); };
        Client.OnRequestDone = [this](TFtpRequest request, int error) { Endings.emplace_back(request, error); };
    }

    /// Makes data connections passive, the only way there is.
    void UsePassiveMode()
    {
        Client.SetConnectionType(ftpProxy);
        Client.SetConnectionType(ftpDirect);
    }

    /// Runs a request, checks that it ends exactly once and leaves the client ready, and returns its error.
    int Run(TFtpClient::StartOperation start)
    {
        QCoreApplication::sendPostedEvents();
        Endings.clear();
        const bool succeeded = Client.RunBlocking(start);
        QCoreApplication::processEvents();
        EXPECT_THAT(Client.State(), AnyOf(ftpStateIdle, ftpStateStepIdle));
        EXPECT_EQ(Endings.size(), 1U) << Client.ErrorMessage();
        const int error = Endings.empty() ? -1 : Endings.front().second;
        EXPECT_EQ(succeeded, error == 0);
        EXPECT_EQ(Client.ErrorMessage().empty(), error == 0) << Client.ErrorMessage();
        return error;
    }

    TempFolder Local;
    std::vector<std::string> Log;
    std::vector<Ending> Endings;
    TFtpClient Client;
};

/// The same, pointed at the scriptable server.
class ScriptedFixture : public ClientFixture
{
protected:
    ScriptedFixture() { Client.Port = Server.Port(); }

    void LogIn()
    {
        ASSERT_TRUE(Client.Connect()) << Client.ErrorMessage();
        Server.ClearCommands();
        Log.clear();
        Endings.clear();
    }

    /// The next command gets its own answer.
    void ExpectInStep()
    {
        Server.Once("SIZE", {.Reply = "213 4711"});
        EXPECT_TRUE(Client.Size()) << Client.ErrorMessage();
        EXPECT_EQ(Client.ReplySize(), 4711);
    }

    /// Calls the action once from the event loop, as soon as the condition holds.
    void When(std::function<bool()> condition, std::function<void()> action)
    {
        auto* timer = new QTimer(&Client);
        timer->callOnTimeout([=] {
            if (condition()) {
                timer->stop();
                action();
            }
        });
        timer->start(1);
    }

    void WhenHolding(std::function<void()> action)
    {
        When([this] { return Server.IsHolding(); }, std::move(action));
    }

    FtpServer Server;
};

/// Runs the event loop as a dialog would.
inline void RunEventsFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}
