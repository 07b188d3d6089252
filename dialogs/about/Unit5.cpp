#include "dialogs/about/Unit5.h"

#include "components/KHTML.h"
#include "core/Product.h"
#include "core/Texts.h"
#include "platform/gui/Help.h"

#include "ui_Unit5.h"

#include <QUrl>

namespace {

constexpr int BannerPixelSize = 26;

QString Link(const QString& address, const QString& words)
{
    return QString("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), words.toHtmlEscaped());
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
    Ui->Label1->setText(Link(address, address));
    Ui->Label7->setText(Link(address, QUrl(address).host()));
    Ui->BitBtn1->setFocus();
}
