/*
 * Loads one HTML page at a time, from a local file or over HTTP, and keeps it parsed in Document_.
 * Navigate() discards the previous page and transfer, then either reads a file before it returns
 * or starts a request that TakeReply() completes from the event loop. A page that cannot be loaded
 * leaves Document_ empty.
 */
#include "platform/WebBrowser.h"

#include "platform/Bytes.h"
#include "platform/TextLines.h"

#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

constexpr qint64 PageSizeLimit = qint64(16) << 20;

bool IsHtml(const QString& mimeType)
{
    // Compares only the start, because a header may go on, as in "text/html; charset=utf-8".
    return mimeType.startsWith("text/html", Qt::CaseInsensitive) ||
           mimeType.startsWith("application/xhtml+xml", Qt::CaseInsensitive);
}

} // namespace

TCppWebBrowser::TCppWebBrowser(QObject* owner) : TComponent(owner), Network(std::make_unique<QNetworkAccessManager>())
{
    Network->setTransferTimeout();
}

TCppWebBrowser::~TCppWebBrowser()
{
    DropReply();
}

void TCppWebBrowser::Navigate(const std::string& address)
{
    DropReply();
    Document_.reset();
    const QUrl url(ToDisplay(address));
    if (address.starts_with('/'))
        LoadFile(address);
    else if (url.isLocalFile())
        LoadFile(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    else if (url.scheme() == "http" || url.scheme() == "https")
        Request(url);
}

void TCppWebBrowser::LoadFile(const std::string& path)
{
    try {
        const std::string page = ReadFile(path, PageSizeLimit);
        if (IsHtml(QMimeDatabase().mimeTypeForFileNameAndData(ToDisplay(path), QByteArray::fromStdString(page)).name()))
            Document_ = THtmlDocument::Parse(page);
    } catch (const std::runtime_error&) {
        // The missing document says so.
    }
}

void TCppWebBrowser::Request(const QUrl& url)
{
    Reply = Network->get(QNetworkRequest(url));
    connect(Reply, &QNetworkReply::finished, this, &TCppWebBrowser::TakeReply);
    connect(Reply, &QNetworkReply::readyRead, this, [this] {
        // Nothing is read before the end, so this counts the whole body so far. Past the limit the
        // reply is dropped, and TakeReply() never runs for it.
        if (Reply->bytesAvailable() > PageSizeLimit)
            DropReply();
    });
}

void TCppWebBrowser::TakeReply()
{
    const QString mimeType = Reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (Reply->error() == QNetworkReply::NoError && (mimeType.isEmpty() || IsHtml(mimeType)))
        Document_ = THtmlDocument::Parse(Reply->read(PageSizeLimit).toStdString());
    DropReply();
}

void TCppWebBrowser::DropReply()
{
    if (QNetworkReply* reply = std::exchange(Reply, nullptr)) {
        // Must precede abort(), which emits finished() and would enter TakeReply() with Reply
        // already null. Deletion is deferred because this may run inside one of the reply's own
        // signals.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
