#include "components/gui/KStatus.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

class KStatus : public testing::Test
{
protected:
    KStatus()
    {
        Window.setStatusBar(Bar);
        for (const int width : {100, 150, 50})
            Bar->AddPanel(width);
        Window.resize(600, 200);
        Window.show();
        Settle();
    }

    /// A layout request climbs one parent with each pass.
    static void Settle()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }

    QMainWindow Window;
    TKStatus* Bar = new TKStatus;
};

} // namespace

TEST_F(KStatus, PanelsWidenForTheirTextButTheWindowDoesNot)
{
    EXPECT_EQ(Bar->PanelRect(0).width(), 100);
    EXPECT_EQ(Bar->PanelRect(1).width(), 150);
    EXPECT_GT(Bar->PanelRect(2).right(), 590);
    const QSize barSize = Bar->size();

    const QString caption = "10000 Dateien in der Warteschlange";
    const QString reply = QString("<h1>long</h1>\n").repeated(1000);
    Bar->SetPanelText(0, caption);
    Bar->SetPanelText(2, reply);
    Settle();
    EXPECT_GT(Bar->PanelRect(0).width(), Bar->fontMetrics().horizontalAdvance(caption));
    EXPECT_EQ(Bar->PanelText(2), reply);

    Bar->SetPanelText(0, reply);
    Settle();
    EXPECT_EQ(Bar->size(), barSize);
    EXPECT_EQ(Bar->PanelRect(1).width(), 150);
}

TEST_F(KStatus, AControlFillsItsPanelAndMovesNothing)
{
    const QRect panel = Bar->PanelRect(1);
    auto* gauge = new QProgressBar;
    Bar->PlaceControl(1, gauge);
    Settle();
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_TRUE(panel.contains(QRect(gauge->mapTo(Bar, QPoint()), gauge->size())));
    EXPECT_GT(gauge->width(), 140);
    EXPECT_GT(gauge->height(), 10);

    gauge->hide();
    Settle();
    EXPECT_EQ(Bar->PanelRect(1), panel);
}
