#include "tests/app/WindowFixture.h"

#include <QTest>

using namespace testing;

namespace {

using Keyboard = WindowFixture;

TEST_F(Keyboard, TypingFindsRowsAndNeverDeletes)
{
    const FileTree tree = {{".htaccess", "deny"}, {"docs/home.html", "home"}, {"docs/zz.txt", "zz"}};
    PutTree(Server.Root().Path(), tree);
    PutTree(Local.Path(), {{"x", ""}});
    Start({Local / "x"});
    Connect();
    const auto typeInto = [this](const FileListView& list, const QString& keys) {
        list.View().keyboardSearch({}); // as a pause does: the keys begin a name of their own
        QTest::keyClicks(&list.View(), keys);
        Settle();
    };
    const auto currentName = [](const FileListView& list) {
        return list.View().currentIndex().siblingAtColumn(0).data().toString().toStdString();
    };

    // F2 without a row would leave the name typed next to the list.
    User.Answers("exactly one file or folder");
    PressKey(Qt::Key_F2);
    ClickRow(RemoteView(), ".htaccess");
    typeInto(RemoteView(), "docs.old");
    EXPECT_EQ(currentName(RemoteView()), "docs");
    PressKey(Qt::Key_Return);
    EXPECT_EQ(ShownFolder(), "/docs/");

    DoubleClickRow(RemoteView(), "..");
    ClickRow(RemoteView(), "docs");
    typeInto(RemoteView(), ".ht");
    EXPECT_EQ(currentName(RemoteView()), ".htaccess");
    PressKey(Qt::Key_Return);

    // Enter at the question keeps the files too.
    ClickRow(RemoteView(), "docs");
    User.Works("", [](QWidget& question) { Press(question, Qt::Key_Return); });
    PressKey(Qt::Key_Delete);

    ClickRow(QueueView(), "x");
    typeInto(QueueView(), ".");
    EXPECT_THAT(Shown(QueueView()), ElementsAre("x"));
    EXPECT_EQ(TreeContent(Server.Root().Path()), tree);
    EXPECT_THAT(Server.Commands("DELE"), IsEmpty());
}

} // namespace
