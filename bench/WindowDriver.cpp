// window_driver upload|download|queue FOLDER, or window_driver list|log
// The program as its entry builds it, worked through its menus and buttons. It opens the profile's connection, does
// one job, and prints its figures as lines of a name and a number.

#include "app/LogView.h"
#include "app/Program.h"
#include "bench/Measuring.h"
#include "core/Connections.h"
#include "platform/Bytes.h"
#include "platform/gui/Application.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>

#include <iostream>

namespace {

void Print(const char* name, double value)
{
    std::cout << name << ' ' << value << '\n';
}

/// Runs the command that a click has queued, paints what has changed, and waits until the X server has drawn it.
void Settle()
{
    QCoreApplication::processEvents();
    QGuiApplication::sync();
}

/// Answers each exists question with the choice that the dialog comes up with, for all the files or all the folders
/// that follow, as soon as the dialog is shown.
class AnswerForAll : public QObject
{
public:
    explicit AnswerForAll(QDialog& dialog) : Dialog(dialog) { Dialog.installEventFilter(this); }

private:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, [this] {
                Click(Dialog, "CheckBox1");
                Click(Dialog, "Button1");
            });
        }
        return false;
    }

    QDialog& Dialog;
};

class Driver : Program
{
public:
    Driver()
    {
        Form1.Start({});
        Require(QTest::qWaitForWindowExposed(&Form1), "showing the window");
        Settle();
        // The call returns with the first listing. The second that passes until the menus open is not counted.
        LoginSeconds = SecondsOf([&] { Link.Connection.Connect(LoadConnections().at(0), KKeey1); });
        Require(WaitUntil([&] { return Find<QAction>(Form1, "Aktualisieren1").isEnabled(); }), "login");
    }

    void Upload(const std::string& folder)
    {
        PauseWatch pauses;
        const double queueing = Paste(folder);
        Report(LoginSeconds + queueing + Choose("Upload1"), pauses);
    }

    void Download(const std::string& folder)
    {
        KReg1.Push("LastDwlFolder", folder);
        PauseWatch pauses;
        Choose("Alleauswhlen1");
        QTimer user;
        user.callOnTimeout([&] {
            if (Forms.Form6.isVisible()) {
                user.stop();
                Click(Forms.Form6, "BitBtn1");
            }
        });
        user.start(1);
        QElapsedTimer sinceAnswer;
        QObject::connect(&Forms.Form6, &QDialog::accepted, &user, [&] { sinceAnswer.start(); });
        const AnswerForAll exists(Forms.Form3);
        Choose("Herunterladen1");
        Report(LoginSeconds + static_cast<double>(sinceAnswer.nsecsElapsed()) / 1e9, pauses);
    }

    void Enqueue(const std::string& folder)
    {
        PauseWatch pauses;
        Report(Paste(folder), pauses);
        Print("rows", Queue.Count());
    }

    /// The worst of the four view styles, and of the five columns with every row selected.
    void ListAndSort()
    {
        QElapsedTimer sinceLastByte;
        auto& onProgress = Link.Ftp.KFTP.OnProgress;
        onProgress = [&sinceLastByte, own = onProgress](std::int64_t count, bool& abort) {
            sinceLastByte.start();
            own(count, abort);
        };
        qint64 listing = 0;
        for (const char* style : {"GroeSymbole2", "KleineSymbole2", "Liste2", "Details2"}) {
            Choose(style);
            Choose("Aktualisieren1");
            listing = std::max(listing, sinceLastByte.elapsed());
        }
        Print("rows", Link.Folder.List.rowCount() - 1);
        Print("listing", static_cast<double>(listing) / 1000);

        Choose("Alleauswhlen1");
        const QHeaderView& header = *Find(Form1, "ListView1").findChild<QHeaderView*>();
        double sorting = 0;
        for (int column = 0; column < header.count(); ++column) {
            const QPoint place(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, 5);
            sorting = std::max(sorting, SecondsOf([&] {
                                   QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, place);
                                   Settle();
                               }));
            Require(header.sortIndicatorSection() == column, "sorting");
        }
        Print("sorting", sorting);
    }

    /// Short and long logs take turns, so that other work on the machine hits both alike.
    void FillLog()
    {
        std::vector<double> first, last;
        for (int turn = 0; turn < 25; ++turn) {
            Link.Logbook.Clear();
            first.push_back(MicrosecondsPerLogLine());
            WriteLogLines(200'000);
            last.push_back(MicrosecondsPerLogLine());
        }
        Print("first", Median(first));
        Print("last", Median(last));
    }

private:
    /// From the choice of a menu item until its result is on screen.
    double Choose(const char* item)
    {
        auto& action = Find<QAction>(Form1, item);
        Require(WaitUntil([&] { return action.isEnabled(); }), item);
        return SecondsOf([&] {
            action.trigger();
            Settle();
        });
    }

    /// Queues what is in the folder.
    double Paste(const std::string& folder)
    {
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(ToDisplay(folder + "/."))});
        QGuiApplication::clipboard()->setMimeData(files);
        return Choose("AusZwischenablage2");
    }

    static void Report(double seconds, PauseWatch& pauses)
    {
        Print("seconds", seconds);
        Print("pause", pauses.LongestMilliseconds());
        Print("memory", PeakMebibytes());
    }

    void WriteLogLines(int count)
    {
        for (int line = 0; line < count; ++line)
            Link.Logbook.AddLog("> STOR page" + std::to_string(line % 100) + ".html");
        Find<LogView>(Form1, "Memo1").ShowNewLines();
        Settle();
    }

    double MicrosecondsPerLogLine()
    {
        constexpr int linesPerPaint = 100;
        WriteLogLines(linesPerPaint); // takes the aftermath of clearing or filling
        return SecondsOf([this] { WriteLogLines(linesPerPaint); }) / linesPerPaint * 1e6;
    }

    double LoginSeconds = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const Application application(argc, argv);
    try {
        const std::string& job = arguments.at(0);
        Driver driver;
        if (job == "upload")
            driver.Upload(arguments.at(1));
        else if (job == "download")
            driver.Download(arguments.at(1));
        else if (job == "queue")
            driver.Enqueue(arguments.at(1));
        else if (job == "list")
            driver.ListAndSort();
        else
            driver.FillLog();
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
