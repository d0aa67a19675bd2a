/*
 * Runs one report build inside a modal, always-on-top dialog that shows which page is being built
 * and offers Cancel. run() sets up the window, posts a private event to itself and enters exec();
 * that event reaches event(), which calls buildAll() from inside the modal loop. buildAll() asks
 * the build for pages one at a time, updating the label and emitting pageBuilt after each. Between
 * pages it processes events so Cancel can be clicked. reject() only raises cancelled_ while a
 * build is attached. A failure is caught, the dialog closes, and run() rethrows the failure to its
 * caller.
 */
#include "ProgressWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace report {

namespace {

// A type of its own, so event() can tell the posted start request apart from every Qt event.
const QEvent::Type startBuild = static_cast<QEvent::Type>(QEvent::registerEventType());

QString pageLine(int page)
{
    return ProgressWindow::tr("Page %1").arg(page);
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
    , line_(new QLabel(this))
    , cancel_(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(tr("Preparing report"));
    setWindowModality(Qt::ApplicationModal);
    line_->setObjectName(QStringLiteral("ProgressLine"));
    line_->setAlignment(Qt::AlignCenter);
    line_->setMinimumWidth(240);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    // Not auto-default, so pressing Enter in the dialog does not cancel the build.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_);
    layout->addLayout(buttons);
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::run(const std::string& title, ReportBuild& build)
{
    // The build pointer stays set until exec() returns, which is what makes reject() defer instead
    // of closing.
    build_ = &build;
    cancelled_ = false;
    error_ = nullptr;
    setWindowTitle(title.empty() ? tr("Preparing report")
                                 : tr("Preparing report - %1").arg(QString::fromStdString(title)));
    // The line names the page being built next: after 3 built pages it reads "Page 4".
    line_->setText(pageLine(build.pagesBuilt() + 1));

    adjustSize();
    // Falls back to the primary screen when the window has no screen yet, and skips centring when
    // there is none at all.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }

    // The build starts from inside the modal loop, once the window is up.
    QCoreApplication::postEvent(this, new QEvent(startBuild));
    // Returns only once buildAll has called done(), so the build always runs to its end,
    // cancellation or failure before run() goes on.
    exec();

    build_ = nullptr;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return !cancelled_;
}

bool ProgressWindow::event(QEvent* event)
{
    if (event->type() == startBuild) {
        buildAll();
        return true;
    }
    return QDialog::event(event);
}

void ProgressWindow::buildAll()
{
    // A start event that arrives when no build is attached does nothing.
    if (!build_)
        return;
    building_ = true;
    try {
        while (!cancelled_ && build_->buildNextPage()) {
            line_->setText(pageLine(build_->pagesBuilt() + 1));
            emit pageBuilt(build_->pagesBuilt());
            // Lets the Cancel click and repaints through between pages; a click only sets
            // cancelled_, which the loop condition then sees.
            QCoreApplication::processEvents();
        }
    } catch (...) {
        error_ = std::current_exception();
    }
    building_ = false;
    // A failure closes the window as rejected too, so run() rethrows instead of returning.
    done(cancelled_ || error_ ? Rejected : Accepted);
}

void ProgressWindow::reject()
{
    // While a build is attached, Cancel and QDialog's own Escape and close handling only ask it to
    // stop.
    if (build_) {
        // The build stops between pages; the window closes when it has.
        cancelled_ = true;
        return;
    }
    QDialog::reject();
}

} // namespace report
