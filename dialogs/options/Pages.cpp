// The nine pages of the options dialog, and the tree that leads to them.

#include "dialogs/options/Unit4.h"

#include "ui_Unit4.h"

#include <algorithm>
#include <array>

namespace {

// A `Child` hangs below the nearest `Top` before it in the table, so moving an entry can also
// change its parent.
enum class Level { Top, Child };

// One entry feeds two places: `BuildTree` uses the level, the picture and the node text, while
// `ShowSelectedPage` uses the title, the description and the same picture again, beside the page.
struct Page {
    Level NodeLevel;
    Icon Picture;
    Bilingual Node;
    Bilingual Title;
    Bilingual Description;
};

/// In the order of the tree and of the form's page stack.
constexpr std::array<Page, 9> Pages = {{
    {Level::Top,
     Icon::PageStartUp,
     {"Programmstart", "Programstart"},
     {"Programmstart", "Programstart"},
     {"Legen Sie hier fest, ob das Programm  beim Start das Verbindungsdialogfesnter anzeigt, oder die letzte "
      "Verbindung wiederherstellt. Außerdem kann die letzte Upload-Warteschlange automatisch geladen werden.",
      "Here set the programs behavior at the start. You can force the program to show the Build Connection Dialog, to "
      "autorebuild the last Connection and to autoload the last Queue."}},
    {Level::Top,
     Icon::PageConnection,
     {"Verbindungen", "Connections"},
     {"Verbindung", "Connection"},
     {"Legen Sie hier die Zeitspanne fest, nachdem der Verbindungsversuch abgebrochen werden soll. Reconnect gibt dir "
      "Anzahl an Versuchen an, die nach einem Timeout gestartet werden, die Verbindung (wieder) herzustellen.",
      "Here set the interval after which the program should stop waiting for response while connecting.."}},
    {Level::Child,
     Icon::PageKeepAlive,
     {"Keep Alive", "Keep Alive"},
     {"Keep Alive", "Keep Alive"},
     {"Wenn Sie diese Funktion einschalten, wird die Verbindung zum FTP-Server automatisch gehalten. Bei "
      "Verbindungsabbruch wird ein Reconnect versucht.",
      "If you select this Option, the Program will try keep the Connection alive."}},
    {Level::Child,
     Icon::PageProxy,
     {"Proxy/Socks", "Proxy/Socks"},
     {"Proxy/Socks", "Proxy/Socks"},
     {"Hier können Sie das Programm anweisen, einen Proxy/Socksserver zu benutzen. Bei einer Direktverbindung zum "
      "Internet ist die in der Regel nicht von Nöten. Wenden Sie sich bei Fragen an Ihren Administrator.",
      "Here you can force the program to use a Proxy/Socksserver. Normaly you do not need this settings for a PC which "
      "is directly connected to the Internet via Modem or ISDN-Card."}},
    {Level::Top,
     Icon::PageTransfer,
     {"Up-/Download", "Up-/Download"},
     {"Up-/Download", "Up-/Download"},
     {"Wählen Sie hier eine Vorgehensweise bei bereits existierenden Dateien bzw. Verzeichnissen. Wenn Sie "
      "''Auswahlbox'' wählen, können Sie eine Automatische Auswahl definieren.",
      "Here you can force Tessaro to one behavior if it finds existing Files oder Folders. If you select ''Show "
      "Dialog'' then you can define the behavior of the Overwrite Dialog."}},
    {Level::Child,
     Icon::PageSmartDownload,
     {"Smart Download", "Smart Download"},
     {"Smart Up-/Download", "Smart Up-/Download"},
     {"Versucht bei Verbindungsunterbrechung einen Reconnect. Dies gilt jedoch nur für den Up- und Download und nicht "
      "für das Löschen.",
      "If you select this Option the program will try to reconnect in case the connection breaks down while "
      "up/downloading files."}},
    {Level::Child,
     Icon::PageAutoSelect,
     {"Automatische Auswahl", "Autoselect"},
     {"Automatische Auswahl", "Autoselect"},
     {"Wählen Sie eine Zeitspanne in Sekunden, nach der die Auswahl bei existierenden Dateien/Verzeichnissen "
      "automatisch werden soll.",
      "Enter the interval in seconds after that the selections becomes automatic in case of finding Files/Folder with "
      "the same name."}},
    {Level::Top,
     Icon::PageEditors,
     {"Hilfsprogramme", "Helper Programs"},
     {"Hilfsprogramme", "Helper Programs"},
     {"Wählen Sie hier einen Editor, der für Textdateien/HTML-Dateien verwendet werden soll. Wahlweise können Sie das "
      "Programm anweisen, alle unbekannten Dateitypen mit dem TXT-Editor zu öffnen.",
      "Here you set the Editor(s) for Textfiles and HTML-Files. You can eighther force the program to use the Textfile "
      "Editor for all other Filetypes."}},
    {Level::Top,
     Icon::PageShell,
     {"Shell Extension", "Shell Extension"},
     {"Windows Shell-Extension", "Windows Shell-Extension"},
     {"Wenn Sie die Windows Shell-Extension aktivieren, können Sie Dateien und Ordner aus dem Windows Explorer heraus "
      "mit der rechten Maustaste über 'SENDEN AN' zur Warteschlange hinzufügen. Weiterhin können Sie verschiedene "
      "Verknüpfungen anlegen.",
      "The Shell-Extension makes it possible for you to right-click a File oder Folder in Windows Explorer and select "
      "''Send To'' to add it to the Queue. Here you can also create/delete Program's Shortcuts."}},
}};

// Holds a page's position in `Pages` on its node. A row number would not do, since rows are
// counted anew below each parent: Proxy/Socks is row 1 below its parent, but page 3.
constexpr int PageIndexRole = Qt::UserRole;
// The least width; longer node texts widen the tree beyond it.
constexpr int TreeWidth = 169;
constexpr int TitlePixelSize = 16;
constexpr QColor NoteColour(254, 255, 213);

} // namespace

void TForm4::SetUpPages()
{
    MakeHeading(Ui->Label9, TitlePixelSize);
    QPalette note;
    note.setColor(QPalette::Window, NoteColour);
    note.setColor(QPalette::WindowText, Qt::black); // under a dark theme too
    Ui->Panel1->setPalette(note);

    // Key events reach the tree itself, but mouse events reach its viewport, so the filter has to
    // sit on both.
    Ui->TreeView1->installEventFilter(this);
    Ui->TreeView1->viewport()->installEventFilter(this);
}

// Fills the tree afresh in the current language. The selection goes back to the first page,
// whatever was selected before.
void TForm4::BuildTree()
{
    QTreeWidget* tree = Ui->TreeView1;
    tree->clear();
    // Still null until the first `Top` has been met, so the first entry of `Pages` has to be one;
    // a `Child` there would belong to no tree.
    QTreeWidgetItem* top = nullptr;
    for (int index = 0; const Page& page : Pages) {
        auto* node = new QTreeWidgetItem(page.NodeLevel == Level::Top ? tree->invisibleRootItem() : top);
        node->setText(0, Lang.Pick(page.Node));
        node->setIcon(0, LoadIcon(page.Picture));
        // Counts all entries, parents and children alike, to match the flat order of the page
        // stack.
        node->setData(0, PageIndexRole, index++);
        if (page.NodeLevel == Level::Top)
            top = node;
    }
    // Comes ahead of the measuring below, because the width hint takes in only rows that are laid
    // out, not those in a collapsed branch.
    tree->expandAll();
    tree->setCurrentItem(tree->topLevelItem(0));

    // `QTreeView` makes this method protected, while its base class has it public; hence the cast.
    const int nodesWidth = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
    // One step of indentation is added as spare room. A hint of 160 with an indentation of 20
    // gives 180; a hint of 120 gives 140, and the tree stays at 169.
    tree->setFixedWidth(std::max(TreeWidth, nodesWidth + tree->indentation()));
}

// Brings the page, its heading, note and picture in line with the tree's current node.
void TForm4::ShowSelectedPage()
{
    const QTreeWidgetItem* node = Ui->TreeView1->currentItem();
    // There is no current node while the tree is empty, as after the `clear` in `BuildTree`.
    if (!node)
        return;
    const int index = node->data(0, PageIndexRole).toInt();
    // The index needs no range check, since `BuildTree` wrote it while walking this same table.
    const Page& page = Pages[index];
    Ui->Pages->setCurrentIndex(index);
    Ui->Label9->setText(Lang.Pick(page.Title));
    Ui->Label2->setText(Lang.Pick(page.Description));
    ShowPicture(Ui->PageImage, page.Picture);
}

/// So that the window keeps one size on all pages.
void TForm4::ReserveRoomForDescriptions()
{
    ShowPicture(Ui->HintImage, Icon::Information);
    // Drops the room reserved by an earlier run, so that it has no say in this one and shorter
    // texts can lower it.
    Ui->Label2->setMinimumHeight(0);
    int height = 0;
    for (const Page& page : Pages) {
        // The visible label does the measuring, with its own font and margins. It is left holding
        // the last description, so `ShowSelectedPage` has to run afterwards to bring back the
        // right one.
        Ui->Label2->setText(Lang.Pick(page.Description));
        // Text wraps into the most lines at the smallest width, so the height found here is also
        // enough for a wider label.
        height = std::max(height, Ui->Label2->heightForWidth(Ui->Label2->minimumWidth()));
    }
    Ui->Label2->setMinimumHeight(height);
}
