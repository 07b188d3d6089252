/*
 * Checks the order of rows in the remote list and in the queue, sorted from the menus and by
 * clicks on the column headers. Each test fills a list, through a scripted listing or by appending
 * to the queue, and then compares the names shown from top to bottom. ExpectOrders does this for
 * every column in each view style, and the remaining tests cover the row limit and the panel that
 * counts the selection.
 */
#include "app/StatusDisplay.h"
#include "tests/app/WindowFixture.h"

#include <QHeaderView>
#include <QTest>

using namespace testing;

namespace {

constexpr const char* ViewStyles[] = {"GroeSymbole", "KleineSymbole", "Liste", "Details"};

// Clicks 15 pixels to the right of the column's left edge, clear of the border, where a press
// would begin to resize it. The event goes to the viewport, and the position is in the viewport's
// coordinates.
void ClickHeader(const FileListView& list, int column)
{
    const auto& header = Find<QHeaderView>(list, {});
    const QPoint inside(header.sectionViewportPosition(column) + 15, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, inside);
}

// The first item is run with the ascending direction, the second with the descending one.
struct Order {
    /// In the main menu and in the popup.
    QStringList Items;
    Strings Ascending;
    Strings Descending;
};

class Sorting : public WindowFixture
{
protected:
    /// One order per column. `suffix` ends the names of the list's direction and style items in the main menu.
    void ExpectOrders(const FileListView& list, const QString& suffix, const std::vector<Order>& orders)
    {
        // The style items are built from name and suffix, such as "Details2" for the remote list.
        for (const char* style : ViewStyles) {
            Run(style + suffix);
            for (const Order& order : orders) {
                SCOPED_TRACE((style + (' ' + order.Items[0])).toStdString());
                Run("Aufsteigend" + suffix);
                Run(order.Items[0]);
                EXPECT_EQ(Shown(list), order.Ascending);
                // For the suffix "2" this runs "Absteigend4", for "1" it runs "Absteigend3".
                Run("Absteigend" + QString::number(suffix.toInt() + 2)); // the popup's twin
                Run(order.Items[1]);
                EXPECT_EQ(Shown(list), order.Descending);
            }
        }
        // The style loop ends with "Details", so the headers are clicked in that style.
        const auto& header = Find<QHeaderView>(list, {});
        for (int column = 0; const Order& order : orders) {
            ClickHeader(list, column);
            EXPECT_EQ(Shown(list), order.Ascending);
            ClickHeader(list, column);
            EXPECT_EQ(Shown(list), order.Descending);
            // The counter is stepped inside this expectation, so code that needs the current
            // column belongs above it.
            EXPECT_EQ(header.sortIndicatorSection(), column++);
            EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
        }
    }
};

TEST_F(Sorting, TheRemoteListByEveryColumn)
{
    // The five rows come in an order that no column's sort yields. The folder "z" is the largest,
    // yet stays on top in both directions.
    Server.On("LIST", {.Listing = "-rwx------ 1 u g 30 Jan 01 09:00 a\r\n"
                                  "-r-------- 1 u g 10 Jan 01 2002 B\r\n"
                                  "drwx------ 1 u g 40 Jan 01 12:00 z\r\n"
                                  "-rw------- 1 u g 20 Dec 31 2001 c\r\n"
                                  "---------- 1 u g 25 Feb 02 2001 d\r\n"});
    Connect();
    // Names ignore case, giving a, B, c, d. Rows dated with a year carry no time of day, so B, c
    // and d tie in the time column and keep the same order in both directions, while "a" with
    // 09:00 moves from last to first among the files.
    ExpectOrders(RemoteView(), "2",
                 {{{"NachDateiname1", "NachDateiname2"}, {"z", "a", "B", "c", "d"}, {"z", "d", "c", "B", "a"}},
                  {{"NachDateigre1", "NachDateigre2"}, {"z", "B", "c", "d", "a"}, {"z", "a", "d", "c", "B"}},
                  {{"Nach1", "NachDatum1"}, {"z", "d", "c", "B", "a"}, {"z", "a", "B", "c", "d"}},
                  {{"NachZeit1", "NachZeit2"}, {"z", "B", "c", "d", "a"}, {"z", "a", "B", "c", "d"}},
                  {{"NachAttribute1", "NachAttributen1"}, {"z", "d", "B", "c", "a"}, {"z", "a", "c", "B", "d"}}});
}

TEST_F(Sorting, TheQueueByEveryColumn)
{
    Start();
    // Each column gives another order: by name a, B, c; by absolute path B, c, a; by relative path
    // c, a, B.
    App->Queue.AppendQueueEntries({{"B", "/1/", "\\z\\"}, {"c", "/2/", "\\x\\"}, {"a", "/3/", "\\y\\"}});
    ExpectOrders(QueueView(), "1",
                 {{{"nachDateiname3", "nachDateiname4"}, {"a", "B", "c"}, {"c", "B", "a"}},
                  {{"nachAbsolutemPfad1", "nachAbsolutpfad1"}, {"B", "c", "a"}, {"a", "c", "B"}},
                  {{"nachRelativpfad1", "nachRelativpfad2"}, {"c", "a", "B"}, {"B", "a", "c"}}});
}

TEST_F(Sorting, BeyondAThousandRowsOnlyTheRemoteHeaderSorts)
{
    std::string listing;
    std::vector<QueueEntry> entries;
    // 1999 down to 1000 makes exactly 1000 entries, which the queue may still sort. The remote
    // list gets one more, "0".
    for (int number = 1999; number >= 1000; --number) {
        listing += "-rw------- 1 u g 1 Jan 01 2001 " + std::to_string(number) + "\r\n";
        entries.push_back({std::to_string(number), "/", TopLevel});
    }
    Server.On("LIST", {.Listing = listing + "-rw------- 1 u g 1 Jan 01 2001 0\r\n"});
    Connect();
    App->Queue.AppendQueueEntries(entries);
    Run("nachDateiname3");
    EXPECT_EQ(Shown(QueueView()).front(), "1000");

    App->Queue.AppendQueueEntries({{"0", "/", TopLevel}});
    const QString refusal = "You cannot sort more than 1.000 Files.";
    // One answer for each refused attempt: the queue's header, the queue's menu item and the
    // remote list's menu item.
    User.Answers(refusal).Answers(refusal).Answers(refusal);
    ClickHeader(QueueView(), 0);
    Trigger(Form(), "nachDateiname3");
    Run("NachDateiname1");
    EXPECT_EQ(Shown(QueueView()).front(), "1000");
    EXPECT_EQ(Shown(RemoteView()).front(), "1999");

    // The remote header sorts the same 1001 rows without asking, and brings "0" to the top.
    ClickHeader(RemoteView(), 0);
    EXPECT_EQ(Shown(RemoteView()).front(), "0");
}

TEST_F(Sorting, TheCountsPanelTellsOfWhatTheSelectedRowsHoldAfterASort)
{
    Server.On("LIST", {.Listing = "-rw------- 1 u g 7 Jan 01 2001 r\r\n"
                                  "-rw------- 1 u g 5 Jan 01 2001 a\r\n"});
    Connect();
    const auto counts = [this] { return Panel(StatusDisplay::CountsPanel); };
    // "r" has 7 bytes and "a" has 5, so the panel shows which file it counts.
    ClickRow(RemoteView(), "r");
    EXPECT_EQ(counts(), "1 Objects selected  ( 7 Bytes )");

    // The selection stays with the first row, which now shows the other file: that is what a command takes.
    ClickHeader(RemoteView(), 0);
    ASSERT_EQ(Shown(RemoteView()), (Strings{"a", "r"}));
    EXPECT_EQ(counts(), "1 Objects selected  ( 5 Bytes )");
}

} // namespace
