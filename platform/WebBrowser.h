#pragma once

#include "platform/Component.h"
#include "platform/HtmlDocument.h"

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

/// A browser without a view: it loads one page and offers it as a document.
class TCppWebBrowser : public TComponent
{
public:
    explicit TCppWebBrowser(QObject* owner = nullptr);
    ~TCppWebBrowser() override;

    /// Drops the present page, loaded or not, and starts to load a file:, http: or https: address or an absolute path.
    void Navigate(const std::string& address);

    bool Busy() const { return Reply != nullptr; }

    /// Nothing while a page loads, and when it could not be loaded or is not HTML.
    const std::optional<THtmlDocument>& Document() const { return Document_; }

private:
    void LoadFile(const std::string& path);
    void Request(const QUrl& url);
    void TakeReply();
    void DropReply();

    std::unique_ptr<QNetworkAccessManager> Network;
    QNetworkReply* Reply = nullptr;
    std::optional<THtmlDocument> Document_;
};
