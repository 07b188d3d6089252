#include "extras/gui/KSnapShot.h"

#include "platform/gui/JpegImage.h"

#include <QPainter>
#include <QWidget>

void TKSnapShot::SaveToJPEGFile(int quality, const std::string& fileName, QWidget& form, const QWidget& control, int dx,
                                int dy) const
{
    // First, because grabbing lays out a form that has not been shown yet.
    const QPixmap wholeForm = form.grab();

    QImage picture(control.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (!picture.isNull())
        QPainter(&picture).drawPixmap(-(QPointF(control.pos()) + QPointF(dx, dy)), wholeForm);

    TJPEGImage jpeg;
    jpeg.Assign(picture);
    jpeg.CompressionQuality = static_cast<std::uint8_t>(quality);
    jpeg.Compress();
    jpeg.SaveToFile(fileName);
}
