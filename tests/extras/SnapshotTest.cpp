/*
 * Checks the JPEG that TKSnapShot saves of the part of a form lying under a control. The fixture
 * nests three widgets in flat colours, so that a single pixel tells which part was taken. The
 * tests save through Take, then judge the decoded picture, the bytes on disk or the exception.
 */
#include "extras/gui/KSnapShot.h"

#include "tests/support/Files.h"

#include <QWidget>

#include <gmock/gmock.h>

namespace {

// JPEG is lossy, so the three channel differences may add up to less than 12: (250, 3, 2) is 10
// away from red and matches.
MATCHER_P(IsAbout, expected, "")
{
    const QColor color(expected);
    *result_listener << arg.name().toStdString();
    return std::abs(arg.red() - color.red()) + std::abs(arg.green() - color.green()) +
               std::abs(arg.blue() - color.blue()) <
           12;
}

class Snapshot : public testing::Test
{
protected:
    Snapshot()
    {
        Paint(Form, {0, 0, 200, 150}, Qt::blue);
        Paint(Panel, {60, 50, 120, 90}, Qt::green);
        Paint(Control, {10, 20, 61, 37}, Qt::red);
        Form.show();
    }

    static void Paint(QWidget& widget, QRect geometry, QColor color)
    {
        widget.setGeometry(geometry);
        widget.setPalette(QPalette(color, color));
        widget.setAutoFillBackground(true);
    }

    QImage Take(int dx, int dy, int quality = 95)
    {
        TKSnapShot().SaveToJPEGFile(quality, Path, Form, Control, dx, dy);
        return QImage(QString::fromStdString(Path), "JPEG");
    }

    TempFolder Folder;
    std::string Path = Folder / "shot.jpg";
    QWidget Form;
    // Declared after its parent and so destroyed before it; otherwise Form would delete a member.
    QWidget Panel{&Form};
    QWidget Control{&Panel};
};

} // namespace

TEST_F(Snapshot, ShowsTheFormAtTheControlsShiftedPlace)
{
    QImage picture = Take(Panel.x(), Panel.y());
    ASSERT_EQ(picture.size(), Control.size());
    EXPECT_THAT(picture.pixelColor(0, 0), IsAbout(Qt::red));
    EXPECT_THAT(picture.pixelColor(60, 36), IsAbout(Qt::red));

    // The origin becomes (164, 80). Column 6 is then x = 170 on Panel, 26 is x = 190 on the bare
    // form, and 55 is x = 219, beyond the form's width of 200.
    picture = Take(154, 60);
    EXPECT_THAT(picture.pixelColor(6, 18), IsAbout(Qt::green));
    EXPECT_THAT(picture.pixelColor(26, 18), IsAbout(Qt::blue));
    EXPECT_THAT(picture.pixelColor(55, 18), IsAbout(Qt::white));
}

TEST_F(Snapshot, TheLowByteOfTheQualityCounts)
{
    const auto bytesAt = [this](int quality) {
        Take(30, 30, quality);
        return FileContent(Path);
    };
    EXPECT_LT(bytesAt(10).size(), bytesAt(100).size());
    // 266 is 0x10A, whose low byte is 10.
    EXPECT_EQ(bytesAt(256 + 10), bytesAt(10));
}

TEST_F(Snapshot, AFailureIsAnExceptionAndLeavesTheFileWhole)
{
    PutFile(Path, "old");
    EXPECT_THROW(TKSnapShot().SaveToJPEGFile(90, Folder / "missing/shot.jpg", Form, Control, 0, 0), std::runtime_error);
    for (const QSize size : {QSize(0, 0), QSize(70'000, 1)}) {
        Control.resize(size);
        EXPECT_THAT([this] { Take(0, 0); },
                    testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("JPEG error")));
    }
    // Comparing the whole folder also catches a partial file left beside the old one.
    EXPECT_EQ(TreeContent(Folder.Path()), (FileTree{{"shot.jpg", "old"}}));
}
