#include "dialogs/about/Unit5.h"

#include "components/KHTML.h"
#include "core/Product.h"
#include "core/Texts.h"
#include "platform/gui/Help.h"

#include "ui_Unit5.h"

#include <QUrl>

namespace {

constexpr int BannerPixelSize = 26;
constexpr QColor LinkOnDark(141, 189, 245);

void ShowLink(QLabel* label, const QString& address, const QString& words)
{
    // Some dark themes leave links in a blue that cannot be read on them.
    const QPalette& palette = label->palette();
    const bool onDark = palette.window().color().lightness() < palette.windowText().color().lightness();
    const QColor colour = onDark ? LinkOnDark : palette.link().color();
    label->setText(QString("<a href='%1' style='color: %2'>%3</a>").arg(address, colour.name(), words));
}

} // namespace

TForm5::TForm5(const Language& language, TKHTML& html, HelpViewer& help, QWidget* parent)
    : Dialog(language, parent), Ui(std::make_unique<Ui::Form5>())
{
    Ui->setupUi(this);
    Ui->Banner->setText(ProductName);
    MakeHeading(Ui->Banner, BannerPixelSize);
    SetUpButton(Ui->BitBtn1, Icon::Ok, [this] { accept(); });
    SetUpButton(Ui->SpeedButton1, Icon::Licence, [this, &help] { help.HelpJump(HelpTopic::Lizenzvertrag, this); });
    Keys = {.Enter = Ui->BitBtn1, .Escape = Ui->BitBtn1, .F1 = Ui->SpeedButton1};
    for (QLabel* link : {Ui->Label1, Ui->Label7})
        connect(link, &QLabel::linkActivated, &html, [&html](const QString& to) { html.CallExternUrl(ToBytes(to)); });
}

TForm5::~TForm5() = default;

void TForm5::SetVersionText(const QString& text)
{
    Ui->Label6->setText(text);
}

void TForm5::FormShow()
{
    ShowPicture(Ui->Image1, Icon::Application);
    SetCaptions({
        {this, {"Über Kalvaro Tessaro", "About Kalvaro Tessaro"}},
        {Ui->BitBtn1, {"&Schließen", "&Close"}},
        {Ui->SpeedButton1, {"&Lizenzvertrag", "&Licensing"}},
        {Ui->Label2, {"Der FTP-Client mit der Upload-Warteschlange", "The FTP client with the upload queue"}},
        {Ui->Label3, {"Ein Programm von Kalvaro", "A program by Kalvaro"}},
        {Ui->Label4, {"Im Internet :", "On the web :"}},
    });
    const QString address = Lang.LangText(Text::WebAddress);
    ShowLink(Ui->Label1, address, address);
    ShowLink(Ui->Label7, address, QUrl(address).host());
    Ui->BitBtn1->setFocus();
}
