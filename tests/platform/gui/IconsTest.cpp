/*
 * Renders icons to 32 by 32 images to check that each has visible content, and that file names
 * lead to the expected icon when there is no theme.
 */
#include "platform/gui/Icons.h"
#include "platform/gui/ShellExt.h"

#include <gtest/gtest.h>

namespace {

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(32).toImage();
}

TEST(Icons, EveryOneHasAPicture)
{
    for (int icon = 0; icon <= int(Icon::CountingDone); ++icon) {
        const QImage picture = Picture(LoadIcon(Icon(icon)));
        ASSERT_EQ(picture.size(), QSize(32, 32)) << icon;
        // A copy keeps size and format, so the comparison can differ only in the pixels.
        QImage blank = picture;
        blank.fill(Qt::transparent);
        EXPECT_NE(picture, blank) << icon;
    }
}

TEST(ShellExt, WithoutAThemeTheExtensionPicksOneOfOurPictures)
{
    // Case does not matter, only the last extension counts, and a dot in a folder's name, as in
    // "/a.txt/plain", is none.
    const std::pair<const char*, Icon> cases[] = {
        {"notes.TXT", Icon::TextFile},       {"/site/index.html", Icon::HtmlFile},
        {"gr\xFC\xDF.png", Icon::ImageFile}, {"a.b.zip", Icon::ArchiveFile},
        {"song.mp3", Icon::MediaFile},       {"/a.txt/plain", Icon::File},
        {"x.unheard-of", Icon::File},        {"", Icon::File},
    };
    TShellExt shell;
    for (const auto& [name, icon] : cases)
        EXPECT_EQ(Picture(shell.GetFileIcon(name)), Picture(LoadIcon(icon))) << name;
    // Equal keys mean one shared icon, not just equal pixels, for two names without a known
    // extension.
    EXPECT_EQ(shell.GetFileIcon("one").cacheKey(), shell.GetFileIcon("backup.20417").cacheKey());
}

} // namespace
