/*
 * Tests the ways into the upload queue: drops, paths handed over by another start, the clipboard,
 * the file box and saved queues. Drop plays a drag from a file manager with Qt events, while
 * HandOver leaves its paths in a file that the running program looks for and removes. The rows,
 * their relative folders and the count boxes then show what has been taken.
 */
#include "app/StatusDisplay.h"
#include "core/HandOff.h"
#include "platform/Shell.h"
#include "tests/app/WindowFixture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QWindow>

#include <filesystem>

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

/// As a file manager offers them.
std::unique_ptr<QMimeData> FileList(const Strings& paths)
{
    QByteArray lines;
    // The bytes are encoded one by one, so names that are not valid UTF-8 survive. Slashes stay:
    // "/a #1.txt" becomes "/a%20%231.txt".
    for (const std::string& path : paths)
        lines += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", lines);
    return data;
}

class Queueing : public WindowFixture
{
protected:
    Queueing() { PutTree(Local.Path(), {{"a #1.txt", ""}, {"b.txt", ""}, {"site/index.html", ""}}); }

    /// Proposes a move, and returns what the window has made of it.
    Qt::DropAction Drop(const QWidget& target, const Strings& paths)
    {
        // The events hold a bare pointer to the data, so it has to outlive them.
        const auto data = FileList(paths);
        // The events go to the window as a whole, so the point is given in its coordinates, and Qt
        // finds the widget below it.
        const QPoint at = target.mapTo(&Form(), target.rect().center());
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, data.get(), Qt::LeftButton, Qt::ShiftModifier);
        QDragMoveEvent move(at, offered, data.get(), Qt::LeftButton, Qt::ShiftModifier);
        QDropEvent drop(at, offered, data.get(), Qt::LeftButton, Qt::ShiftModifier);
        // The order of a real drag. As soon as one event is refused the rest are not sent, since a
        // drop cannot follow a refused drag.
        for (QDropEvent* event : std::initializer_list<QDropEvent*>{&enter, &move, &drop}) {
            QCoreApplication::sendEvent(Form().windowHandle(), event);
            if (!event->isAccepted())
                return Qt::IgnoreAction;
        }
        Settle();
        // The window may have changed the proposed action, as it does when it turns a move into a
        // copy.
        return drop.dropAction();
    }

    QAction& SavedQueueItem(const QString& menu, int position)
    {
        const QList<QAction*> items = Find<QMenu>(Form(), menu).actions();
        // An exception fails the test with a clear message instead of reading beyond the list.
        if (position >= items.size())
            throw std::runtime_error("the saved queue is not in the menu");
        return *items[position];
    }
};

TEST_F(Queueing, DropsAreTakenAsCopiesInEveryViewStyle)
{
    Start();
    // Without a connection the remote list has nowhere to put a file.
    EXPECT_EQ(Drop(RemoteView(), {Local / "b.txt"}), Qt::IgnoreAction);
    for (const char* style : {"GroeSymbole1", "KleineSymbole1", "Liste1", "Details1"}) {
        Run(style);
        EXPECT_EQ(Drop(QueueView(), {Local / "a #1.txt", Local / "site/"}), Qt::CopyAction) << style;
        // The folder is replaced by the file in it, whose relative path keeps the folder's name:
        // "\site\". A file dropped by itself gets "\".
        EXPECT_THAT(Shown(QueueView()), ElementsAre("a #1.txt", "index.html"));
        EXPECT_THAT(Shown(QueueView(), UploadQueue::RelativeFolderColumn), ElementsAre("\\", "\\site\\"));
        EXPECT_EQ(Panel(StatusDisplay::CountsPanel), "2 Files in Queue");
        User.Answers("clear the Queue?", QMessageBox::Yes);
        Run("Lschen2");
        EXPECT_EQ(Panel(StatusDisplay::CountsPanel), "0 Files in Queue");
    }
}

TEST_F(Queueing, TheLogBesideTheQueueTakesNoDrop)
{
    Start();
    for (const char* other : {"Memo1", "Label3"}) {
        EXPECT_EQ(Drop(Find<QWidget>(Form(), other), {Local / "b.txt"}), Qt::IgnoreAction) << other;
        EXPECT_THAT(Shown(QueueView()), IsEmpty()) << other;
    }
    // Shows that the same drop works on the queue, so the refusals above are not due to the way it
    // is sent.
    EXPECT_EQ(Drop(QueueView(), {Local / "b.txt"}), Qt::CopyAction);
    EXPECT_THAT(Shown(QueueView()), ElementsAre("b.txt"));
}

// Whether the folder was handed over or dropped, a path handed over while it goes in waits for it.
TEST_F(Queueing, PathsHandedOverMeanwhileWaitForTheRunBeforeThemAndEachRunHasOneCountBox)
{
    constexpr int Many = 3000;
    FileTree tree;
    // Three files to a folder: 0, 1 and 2 go into folder 0, and 4 into folder 1, which makes 1000
    // folders.
    for (int i = 0; i < Many; ++i)
        tree[std::to_string(i / 3) + '/' + std::to_string(i)] = "";
    PutTree(Local / "many", tree);

    for (const bool dropped : {false, true}) {
        const char* const way = dropped ? "dropped" : "handed over";
        // The walk lets the event loop in at every folder, however fast the machine.
        Start({}, {Moment, Moment, Moment}, 0ms);
        // Posted when the first folder's files go in, and so delivered by the walk's next pause.
        bool takenMeanwhile = false;
        int countMeanwhile = 0;
        const QMetaObject::Connection firstRows =
            QObject::connect(&App->Queue, &QAbstractItemModel::rowsInserted, &Form(), [&] {
                // Only the first insertion counts; otherwise every further one would hand over
                // b.txt again.
                QObject::disconnect(firstRows);
                QTimer::singleShot(0, &Form(), [&] {
                    countMeanwhile = App->Queue.Count();
                    ASSERT_TRUE(HandOver({Local / "b.txt"}));
                    // A poll inside the walk would take the file at its next tick.
                    takenMeanwhile = WaitUntil([] { return !fs::exists(DataFolderPath() + "AddFile.tmp"); }, 1500ms);
                });
            });
        // A drop shows no count of its own, so one box is expected here and two in the other case,
        // in the order of the runs.
        if (dropped) {
            User.Answers("1 File(s) successfully added");
            EXPECT_EQ(Drop(QueueView(), {Local / "many"}), Qt::CopyAction);
        } else {
            User.Answers("3000 File(s) successfully added").Answers("1 File(s) successfully added");
            ASSERT_TRUE(HandOver({Local / "many"}));
        }
        EXPECT_TRUE(User.WaitUntilDone()) << way;
        // A count between 0 and 3000 proves that the walk was still under way when b.txt was
        // handed over.
        EXPECT_THAT(countMeanwhile, AllOf(Gt(0), Lt(Many))) << way;
        EXPECT_FALSE(takenMeanwhile) << way;
        const Strings shown = Shown(QueueView());
        EXPECT_THAT(shown, SizeIs(Many + 1)) << way;
        // The last place shows that b.txt waited until the whole folder was in.
        EXPECT_EQ(shown.back(), "b.txt") << way;
    }
}

TEST_F(Queueing, AnEmptyHandOffFileIsRemovedAndQueuesNothing)
{
    const std::string handOffFile = DataFolder() + "AddFile.tmp";
    PutFile(handOffFile, "");
    Start();
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(handOffFile); }));
    Settle();
    EXPECT_THAT(Shown(QueueView()), IsEmpty());

    // Unlike a file without a single record, one whose records hold no path is counted.
    User.Answers("0 File(s) successfully added");
    PutFile(handOffFile, " \r\r\n");
    EXPECT_TRUE(User.WaitUntilDone());
    EXPECT_FALSE(fs::exists(handOffFile));
    EXPECT_THAT(Shown(QueueView()), IsEmpty());
}

TEST_F(Queueing, PasteTakesFilesByteForByteAndReportsTheMissing)
{
    PutFile(Local / "Latin-1 \xE4", "content");
    // A path as mere text is no list of files, so the paste command stays disabled.
    QGuiApplication::clipboard()->setText(QString::fromStdString(Local / "b.txt"));
    Connect();
    EXPECT_FALSE(IsEnabled("AusZwischenablage2"));

    // The clipboard becomes the owner of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(FileList({Local / "missing", Local / "Latin-1 \xE4"}).release());
    User.Answers("An error occured while adding Files");
    Run("AusZwischenablage2");
    // Connecting had logged a USER line. It is gone, so the paste has begun a fresh log.
    EXPECT_THAT(LogLinesWith("USER"), IsEmpty());
    Run("Upload1");
    // The file that exists was queued in spite of the missing one, and its name reached the server
    // with the byte unchanged.
    EXPECT_THAT(TreeContent(Server.Root().Path()), ElementsAre(Pair("Latin-1 \xE4", "content")));
}

TEST_F(Queueing, ChosenFilesGetOtherRelativePaths)
{
    Start();
    User.ChoosesFiles({Local / "a #1.txt", Local / "b.txt"});
    PressKey(Qt::Key_F, Qt::ControlModifier);
    // The folder of the chosen files is remembered, with a slash at its end.
    EXPECT_EQ(Settings.Pop("InitDirQueue"), Local / "");

    // The first command gives both rows a whole new path, and the second replaces a part of it in
    // the clicked row alone. Backslashes are added at both ends.
    User.Enters("old\\sub");
    Run("RelativenPfadndern1");
    ClickRow(QueueView(), "b.txt");
    User.Enters("old").Enters("new");
    Run("Relativpfadteilweisendern1");
    EXPECT_THAT(Shown(QueueView(), UploadQueue::RelativeFolderColumn), ElementsAre("\\old\\sub\\", "\\new\\sub\\"));
}

TEST_F(Queueing, ASavedQueueWithAnAmpersandShowsLoadsAndIsDeleted)
{
    Start({Local / "b.txt"});
    EXPECT_FALSE(Find<QMenu>(Form(), "QueueLaden1").menuAction()->isEnabled());
    User.Enters("R&D");
    Run("QueueSpeichern1");

    // Starts with another file, so that loading R&D has to replace the queue and not add to it.
    Start({Local / "site"});
    EXPECT_TRUE(Find<QMenu>(Form(), "QueueLaden1").menuAction()->isEnabled());
    // Qt takes a single & in a menu text as the mark of a shortcut key, so it has to be doubled to
    // be seen.
    EXPECT_EQ(SavedQueueItem("QueueLaden2", 0).text().trimmed(), "R&&D");
    User.Enters("other");
    Run("QueueSpeichern2");
    SavedQueueItem("QueueLaden2", 0).trigger();
    Settle();
    EXPECT_THAT(Shown(QueueView()), ElementsAre("b.txt"));

    SavedQueueItem("QueueLschen1", 0).trigger();
    Settle();
    // With R&D deleted, the queue saved second has moved up to the first place.
    EXPECT_EQ(SavedQueueItem("QueueLaden1", 0).text().trimmed(), "other");
}

TEST_F(Queueing, TheLastQueueComesBackUnlessPathsAreGiven)
{
    Start({Local / "b.txt"});
    SetOptions({"CheckBox8"});
    User.Enters("work");
    Run("QueueSpeichern1");

    Start({Local / "site"});
    EXPECT_THAT(Shown(QueueView()), ElementsAre("index.html"));
    // The run before held index.html but did not save it, so the queue that returns is the one
    // saved as "work".
    Start();
    EXPECT_THAT(Shown(QueueView()), ElementsAre("b.txt"));
}

} // namespace
