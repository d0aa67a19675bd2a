#pragma once

#include "report/core/BuildRunner.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <exception>

class QLabel;
class QPushButton;

namespace report {

// The "Preparing report" window: a modal dialog, centred and kept above the other windows, with
// one line naming the page being built and a Cancel button (Esc and the close box too). The
// build runs inside the dialog's own modal loop, started by an event the window posts to itself,
// one page at a time; pending events are handled after each page, so a Cancel is taken between
// pages, and now and then inside a long page too. The line always names the page being built,
// but the window repaints at the screen's pace, not at every page. One window serves the whole
// run: it is made before the main window and is only shown while a build runs.
class ProgressWindow : public QDialog, public BuildRunner {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    bool run(const std::string& title, ReportBuild& build) override;

    QPushButton* cancelButton() const { return cancel_; }
    QLabel* progressLine() const { return line_; }

public slots:
    void reject() override; // Cancel, Esc and the close box: stop after the page being built

signals:
    void pageBuilt(int pagesBuilt); // after each page that more follow, before pending events are handled

protected:
    bool event(QEvent* event) override;

private:
    void buildAll();
    bool cancelAsked(); // the build's cancel check: handles pending events now and then

    static constexpr int kPaintIntervalMs = 16; // about the screen's refresh
    static constexpr int kCancelPollMs = 50;    // how often a long page looks for Cancel
    static constexpr int kLineMinimumWidth = 240;

    QLabel* line_;
    QPushButton* cancel_;
    ReportBuild* build_ = nullptr;
    bool building_ = false;
    bool cancelled_ = false;
    std::exception_ptr error_;
    QElapsedTimer sincePaint_;
    QElapsedTimer sincePoll_;
    QTimer paintLater_; // a repaint held back to keep the pace
};

} // namespace report
