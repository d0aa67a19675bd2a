/*
 * Tests the error box through a presenter hook that records each box instead of showing it. The
 * tests cover the period rule, title and icon, UTF-8 decoding, silence for `Abort` and release of
 * a mouse grab. They also cover errors escaping event handlers or `guard`, and the startup failure
 * text. The fixture installs the recorder in `SetUp` and clears it in `TearDown`, so every test
 * starts with no boxes recorded.
 */
#include "app/Abort.h"
#include "app/Application.h"
#include "app/ApplicationTitle.h"
#include "app/ErrorBox.h"
#include "base/ErrorDisplay.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Records every box in place of showing it.
class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures `this`, so it must not outlive the fixture; `TearDown` removes it.
        app::ErrorBox::setPresenter([this](const QString& title, const QString& text, QMessageBox::Icon icon) {
            shown.push_back({title, text, icon});
        });
    }
    void TearDown() override { app::ErrorBox::setPresenter({}); }

    std::vector<Shown> shown;
};

struct PeriodCase {
    const char* message;
    const char* text;
    friend void PrintTo(const PeriodCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }
};

class PeriodRuleTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodRuleTest, AppendsAPeriodAfterACharacterAboveIt)
{
    EXPECT_EQ(app::ErrorBox::text(QString::fromUtf8(GetParam().message)), QString::fromUtf8(GetParam().text));
}

// The cases show that a period follows a last character above '.' in code. Letters, digits, CJK,
// '/', ':' and '?' (0x3F) get one. '.', '!', ')', ',', '-' (0x2D), a space, a newline and an empty
// message do not.
INSTANTIATE_TEST_SUITE_P(LastCharacter, PeriodRuleTest, ::testing::Values(
    PeriodCase{"Field 'X' not found", "Field 'X' not found."},
    PeriodCase{"Table missing", "Table missing."},
    PeriodCase{"code 42", "code 42."},
    PeriodCase{"找不到表", "找不到表."},
    PeriodCase{"C:/date/", "C:/date/."},
    PeriodCase{"key:", "key:."},
    PeriodCase{"Done.", "Done."},
    PeriodCase{"Stop!", "Stop!"},
    PeriodCase{"(sb_tsjh)", "(sb_tsjh)"},
    PeriodCase{"trailing ", "trailing "},
    PeriodCase{"a,", "a,"},
    PeriodCase{"a-", "a-"},
    PeriodCase{"line\n", "line\n"},
    PeriodCase{"Why?", "Why?."},
    PeriodCase{"", ""}));

TEST_F(ErrorBoxTest, ShowsTheMessageUnderTheTitleWithTheErrorIcon)
{
    app::ErrorBox::handle(std::runtime_error("ADOQuery1: Field 'CMUNIT' not found"));
    // Asserted rather than expected, so `shown[0]` below is never read from an empty vector.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, app::ApplicationTitle::current());
    EXPECT_EQ(shown[0].text, QStringLiteral("ADOQuery1: Field 'CMUNIT' not found."));
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
}

TEST_F(ErrorBoxTest, ReadsTheMessageAsUtf8)
{
    app::ErrorBox::handle(std::runtime_error("数据源不存在"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("数据源不存在."));
}

TEST_F(ErrorBoxTest, TheSilentKindShowsNothing)
{
    app::ErrorBox::handle(app::Abort());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ErrorBoxTest, ReleasesAMouseGrabFirst)
{
    QWidget widget;
    widget.show();
    widget.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &widget);
    // Starts as the widget, so a presenter that never runs leaves the check failing.
    QWidget* grabberWhenShown = &widget;
    // Replaces the fixture's recorder for this test only; `TearDown` still resets it.
    app::ErrorBox::setPresenter([&](const QString&, const QString&, QMessageBox::Icon) {
        grabberWhenShown = QWidget::mouseGrabber();
    });
    app::ErrorBox::handle(std::runtime_error("x"));
    EXPECT_EQ(grabberWhenShown, nullptr);
}

// A widget whose key handling fails.
class FailingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("Cannot modify a read-only dataset"); }
};

TEST_F(ErrorBoxTest, AnErrorLeavingAnEventHandlerIsShownAndTheLoopGoesOn)
{
    FailingWidget widget;
    widget.show();
    QEventLoop loop;
    bool laterEventRan = false;
    // The three zero-delay timers are expected to fire in the order set. So the key handler's
    // throw comes before the timer's own throw, and the quitting timer runs last.
    QTimer::singleShot(0, &widget, [&] { QTest::keyClick(&widget, Qt::Key_A); });
    QTimer::singleShot(0, &widget, [] { throw std::runtime_error("from a timer"); });
    QTimer::singleShot(0, &widget, [&] {
        laterEventRan = true;
        loop.quit();
    });
    // Returns only if both escaping exceptions were caught during event dispatch and the loop kept
    // running to the third timer.
    loop.exec();

    EXPECT_TRUE(laterEventRan);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Cannot modify a read-only dataset."));
    EXPECT_EQ(shown[1].text, QStringLiteral("from a timer."));
}

TEST_F(ErrorBoxTest, ErrorsCaughtAtOurOwnEdgesGoToTheBox)
{
    // `guard` returns false when the callable throws and true when it returns. An `Abort` is
    // swallowed without a box, so exactly one box is recorded.
    EXPECT_FALSE(base::ErrorDisplay::guard([] { throw std::runtime_error("Field 'X' not found"); }));
    EXPECT_FALSE(base::ErrorDisplay::guard([] { throw app::Abort(); }));
    bool ran = false;
    EXPECT_TRUE(base::ErrorDisplay::guard([&] { ran = true; }));
    EXPECT_TRUE(ran);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, app::ApplicationTitle::current());
    EXPECT_EQ(shown[0].text, QStringLiteral("Field 'X' not found."));
}

TEST_F(ErrorBoxTest, AMainWindowThatCannotBeBuiltEndsWithApplicationError)
{
    // `startFailed` shows its own box and returns 1 as the exit code.
    EXPECT_EQ(app::Application::startFailed(std::runtime_error("Resource TFORM1 not found")), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Application Error"));
    // The module is the executable's name, the message keeps the period rule, and each line ends
    // in CR LF.
    EXPECT_EQ(shown[0].text, QStringLiteral("Exception std::runtime_error in module quillmere_app_tests at 00000000.\r\n"
                                            "Resource TFORM1 not found.\r\n"));
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
}

TEST_F(ErrorBoxTest, ApplicationErrorAddsNoSecondPeriod)
{
    const QString text = app::Application::startFailedText(std::runtime_error("Stop."));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nStop.\r\n"))) << text.toStdString();
    // An empty message gets no period, so the text ends with the first line's period, its CR LF,
    // then a bare CR LF.
    EXPECT_TRUE(app::Application::startFailedText(std::runtime_error("")).endsWith(QStringLiteral(".\r\n\r\n")));
}

} // namespace
