#include "ProgressWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace report {

namespace {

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
    line_->setMinimumWidth(kLineMinimumWidth);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
    paintLater_.setSingleShot(true);
    connect(&paintLater_, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest)); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_, 0, Qt::AlignHCenter); // centred also while its size is held
    layout->addLayout(buttons);
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::run(const std::string& title, ReportBuild& build)
{
    build_ = &build;
    cancelled_ = false;
    error_ = nullptr;
    setWindowTitle(title.empty() ? tr("Preparing report")
                                 : tr("Preparing report - %1").arg(QString::fromStdString(title)));
    line_->setText(pageLine(build.pagesBuilt() + 1));

    adjustSize();
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }

    // The build starts from inside the modal loop, once the window is up.
    QCoreApplication::postEvent(this, new QEvent(startBuild));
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
    if (event->type() == QEvent::UpdateRequest && building_) {
        // The window's dirty region waits; the held-back request paints it, with the line as it
        // stands then.
        if (sincePaint_.isValid() && sincePaint_.elapsed() < kPaintIntervalMs) {
            if (!paintLater_.isActive())
                paintLater_.start(kPaintIntervalMs - static_cast<int>(sincePaint_.elapsed()));
            return true;
        }
        sincePaint_.restart();
    }
    return QDialog::event(event);
}

void ProgressWindow::buildAll()
{
    if (!build_)
        return;
    building_ = true;
    // The line keeps one size while the build runs, wide enough for any page number: a line
    // whose size could change with its text would have the window lay itself out at every page.
    const QSize lineSize = line_->size().expandedTo(
        {QFontMetrics(line_->font()).horizontalAdvance(pageLine(std::numeric_limits<int>::max())), 0});
    line_->setFixedSize(lineSize);
    sincePaint_.invalidate();
    sincePoll_.start();
    build_->setCancelCheck([this] { return cancelAsked(); });
    try {
        while (!cancelled_ && build_->buildNextPage()) {
            line_->setText(pageLine(build_->pagesBuilt() + 1));
            emit pageBuilt(build_->pagesBuilt());
            QCoreApplication::processEvents();
            sincePoll_.restart();
        }
    } catch (const BuildCancelled&) {
        cancelled_ = true;
    } catch (...) {
        error_ = std::current_exception();
    }
    build_->setCancelCheck({});
    building_ = false;
    line_->setMinimumSize(kLineMinimumWidth, 0);
    line_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (paintLater_.isActive()) {
        paintLater_.stop();
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
    }
    done(cancelled_ || error_ ? Rejected : Accepted);
}

bool ProgressWindow::cancelAsked()
{
    if (!cancelled_ && sincePoll_.elapsed() >= kCancelPollMs) {
        QCoreApplication::processEvents();
        sincePoll_.restart();
    }
    return cancelled_;
}

void ProgressWindow::reject()
{
    if (build_) {
        // The build stops after the page, or at its next look inside a long one; the window
        // closes when it has.
        cancelled_ = true;
        return;
    }
    QDialog::reject();
}

} // namespace report
