#include "components/KHTML.h"

#include "platform/Shell.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/Wait.h"

#include <QListWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>

using namespace testing;

namespace {

constexpr const char* Page = R"(<!doctype html><title> Caf&eacute;
  menu </title><h1>Today</h1><script>if (a < b) c();</script>
<p>Tea &amp;   <a class=big href=tea.html>cake</a><br><a href=''>top</a>
<my-box><img data-src="lazy.png" alt='a "cup"' src='cup.png'></my-box><img src=x>)";

class KHTML : public Test
{
protected:
    KHTML() { Html.Browser = &Browser; }

    void Load(const std::string& address)
    {
        Html.BrowseTo(address);
        ASSERT_TRUE(WaitUntil([&] { return !Browser.Busy(); }));
    }

    void Show(const std::string& page)
    {
        PutFile(HomeFolder() + "my page.html", page);
        Load("file://" + HomeFolder() + "my%20page.html");
    }

    /// Returns the address of a server that gives this answer to one request.
    std::string Serve(const std::string& head, const std::string& body)
    {
        auto* server = new QTcpServer(&Browser);
        EXPECT_TRUE(server->listen(QHostAddress::LocalHost));
        const auto answer = QByteArray::fromStdString("HTTP/1.0 " + head + "\r\n\r\n" + body);
        QObject::connect(server, &QTcpServer::newConnection, [=] {
            QTcpSocket* client = server->nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, [=] {
                if (client->peek(client->bytesAvailable()).endsWith("\r\n\r\n")) {
                    client->write(answer);
                    client->disconnectFromHost();
                }
            });
        });
        return "http://127.0.0.1:" + std::to_string(server->serverPort()) + '/';
    }

    TCppWebBrowser Browser;
    TKHTML Html;
    TKHTML::StringList Found;
};

} // namespace

TEST_F(KHTML, ReadsAndScansAnOrdinaryPage)
{
    Show(Page);
    EXPECT_EQ(Html.GetTitel(), "Café menu");
    EXPECT_EQ(Html.GetBodyText(), "Today\nTea & cake\ntop");
    EXPECT_EQ(Html.GetBodyHtml(), R"(<H1>Today</H1><SCRIPT>if (a < b) c();</SCRIPT>
<P>Tea &amp;   <A href="tea.html" class="big">cake</A><BR><A href="">top</A>
<MY-BOX><IMG src="cup.png" data-src="lazy.png" alt="a &quot;cup&quot;"></MY-BOX><IMG src="x"></P>)");

    EXPECT_FALSE(Html.GetAllLinks(Found));
    EXPECT_TRUE(Html.GetAllImages(Found));
    EXPECT_THAT(Found, ElementsAre("tea.html", "", "cup.png", "x"));

    QListWidget box;
    Html.GetAllLinks(&box);
    Html.GetAllImages(&box);
    Html.GetAllVar(&box, "<A", "class=\"", "\"");
    ASSERT_EQ(box.count(), 5);
    EXPECT_EQ(box.item(4)->text(), "big");
}

TEST_F(KHTML, FindsValuesBetweenMarkers)
{
    Show("=no; [x =one;[=two; [=dropped [ =three; [=open");
    EXPECT_TRUE(Html.GetAllVar(Found, "[", "=", ";"));
    EXPECT_FALSE(Html.GetAllVar(Found, "[", "?", ";"));
    EXPECT_FALSE(Html.GetAllVar(Found, "", "=", ";"));
    EXPECT_THAT(Found, ElementsAre("one", "two", "three"));
}

TEST_F(KHTML, MarkersAreTakenWhereThePassBeginsAndNotAtTheVeryEnd)
{
    struct Case {
        const char* Page;
        const char* Start;
        const char* Value;
        std::vector<std::string> Values;
        bool Result;
    };
    for (const Case& c : {Case{"[=one;", "[", "[=", {"one"}, true},
                          {"[=one;", "[", "=", {"one"}, true},
                          {"[=one;", "[=", "[", {"one"}, true},
                          {"[[=one;", "[[", "[[=", {"one"}, true},
                          {"[[x[[=two;", "[[", "[[=", {"two"}, true},
                          {"[=a1;[=b2;", "[", "=", {"a1", "b2"}, true},
                          {"[=x[=yz;", "[", "=", {"yz"}, true},
                          {"[=ab;", "[", "=", {"ab"}, true},
                          {"[=a;", "[", "=", {}, false},
                          {"[=a;", "[", "[=", {}, false},
                          {"[=ab;", "[", "[=", {"ab"}, true},
                          {"[=unfinished", "[", "=", {}, true}}) {
        SCOPED_TRACE(std::string(c.Page) + ' ' + c.Start + ' ' + c.Value);
        Show(c.Page);
        Found.clear();
        EXPECT_EQ(Html.GetAllVar(Found, c.Start, c.Value, ";"), c.Result);
        EXPECT_EQ(Found, c.Values);
    }

    // <IMG src="abcd"> ends one character too soon for the address marker.
    for (const std::string address : {"abcd", "abcde"}) {
        Show("<img src=" + address + '>');
        Found.clear();
        EXPECT_EQ(Html.GetAllImages(Found), address.size() == 5);
        EXPECT_EQ(Found.size(), address.size() == 5 ? 1u : 0u);
    }
}

TEST_F(KHTML, AnUnfinishedAddressIsReportedButNotAdded)
{
    Show(R"(<body><script><a href="small"> <img src="small"> <A href="open</script>)");
    EXPECT_TRUE(Html.GetAllLinks(Found));
    EXPECT_FALSE(Html.GetAllImages(Found));
    EXPECT_THAT(Found, IsEmpty());
}

TEST_F(KHTML, LoadsOverHttpAndTheLastAddressWins)
{
    Html.BrowseTo(Serve("200 OK", "<title>Abandoned</title>"));
    const std::string page = Serve("200 OK\r\nContent-Type: text/html; charset=iso-8859-1", "<title>Caf\xE9</title>");
    Load(Serve("302 Found\r\nLocation: " + page, ""));
    EXPECT_EQ(Html.GetTitel(), "Café");
}

TEST_F(KHTML, GivesEmptyResultsWithoutADocument)
{
    PutFile(HomeFolder() + "notes.txt", Page);
    for (const std::string& address :
         {HomeFolder() + "notes.txt", HomeFolder() + "missing.html", std::string("what"), Serve("404 Not Found", Page),
          Serve("200 OK\r\nContent-Type: image/png", Page)}) {
        Show(Page);
        Load(address);
        EXPECT_EQ(Html.GetTitel() + Html.GetBodyText() + Html.GetBodyHtml(), "") << address;
    }
    Html.Browser = nullptr;
    Show(Page);
    EXPECT_FALSE(Html.GetAllImages(Found));
}

TEST_F(KHTML, SurvivesAPageThatNestsVeryDeeply)
{
    Show(ToBytes(QString("<span>").repeated(200'000)) + "deep");
    EXPECT_EQ(Html.GetBodyText(), "deep");
}

TEST_F(KHTML, HandsAnAddressToTheOpenerAsOneArgument)
{
    const RecordingProgram opener(HomeFolder() + "xdg-open");
    const std::string path = getenv("PATH");
    setenv("PATH", (HomeFolder() + ':' + path).c_str(), 1);
    TKHTML::CallExternUrl("https://kalvaro.example/?a=1&b=$(c d)");
    EXPECT_THAT(opener.NextStart(), ElementsAre(_, "https://kalvaro.example/?a=1&b=$(c d)"));
    TKHTML::CallExternUrl("--manual");
    EXPECT_THAT(opener.NextStart(), ElementsAre(_, "./--manual"));
    setenv("PATH", path.c_str(), 1);
}
