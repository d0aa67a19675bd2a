#pragma once

#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace report {

// What the preview asks for: a text to find.
struct FindRequest {
    QString text;
    bool caseSensitive = false;
};

// The preview's questions to the user and to the system. The real one shows the file, find and
// print dialogs; tests answer in their place.
class PreviewDialogs {
public:
    virtual ~PreviewDialogs() = default;

    virtual bool hasPrinter() const = 0;                 // the system lists a printer
    virtual QString openFileName(QWidget* parent) = 0;   // "" when cancelled
    virtual QString saveFileName(QWidget* parent) = 0;   // "" when cancelled
    virtual std::optional<FindRequest> askFind(QWidget* parent, const FindRequest& last) = 0;
    // The print dialog over `printer`, which proposes the copies and collating already set.
    // False when cancelled; on OK the printer holds the user's choices.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
    virtual void notFound(QWidget* parent, const QString& text) = 0;
};

// The real dialogs.
class SystemPreviewDialogs : public PreviewDialogs {
public:
    bool hasPrinter() const override;
    QString openFileName(QWidget* parent) override;
    QString saveFileName(QWidget* parent) override;
    std::optional<FindRequest> askFind(QWidget* parent, const FindRequest& last) override;
    bool choosePrinter(QPrinter& printer, QWidget* parent) override;
    void notFound(QWidget* parent, const QString& text) override;
};

} // namespace report
