/*
 * Checks how the window title is derived from the executable's path. The title is the last path
 * component up to its first dot. An all-capital name becomes initial capital only, and other names
 * stay as they are. The running test binary must be titled after itself.
 */
#include "app/ApplicationTitle.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QStrings readably in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

struct TitleCase {
    const char* path;
    const char* title;
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.path; }
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, ReducesTheExecutableName)
{
    EXPECT_EQ(app::ApplicationTitle::fromPath(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitleTest, ::testing::Values(
    TitleCase{"/opt/firm/LOOKUP.EXE", "Lookup"},
    TitleCase{"/opt/firm/lookup.exe", "lookup"},
    TitleCase{"/opt/firm/Lookup.Old.exe", "Lookup"},
    TitleCase{"/opt/firm/QUILLMERE", "Quillmere"},
    TitleCase{"/opt/v1.2/LOOKUP", "Lookup"},          // a dot in a folder does not count
    TitleCase{"/opt/firm/查询程序.EXE", "查询程序"},
    TitleCase{"/opt/firm/X", "X"},
    TitleCase{"/opt/firm/.hidden", ""}));

TEST(ApplicationTitle, RunningProgramIsTitledAfterItsExecutable)
{
    // Depends on the test binary being built under this exact name.
    EXPECT_EQ(app::ApplicationTitle::executableFileName(), QStringLiteral("quillmere_app_tests"));
    EXPECT_EQ(app::ApplicationTitle::current(), QStringLiteral("quillmere_app_tests"));
}

} // namespace
