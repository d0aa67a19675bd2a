// Start-up to a shown window over the tables in FOLDER (write them with
// quillmere-sample FOLDER --rows N), offscreen: the window built (the connection, the purchase
// query, FormCreate's walk over the sales rows), then shown and painted once, then freed.
#include "app/ErrorBox.h"
#include "db/Query.h"
#include "main/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A drive map in a temporary directory whose D:\date is the given folder.
std::filesystem::path driveMapFor(const std::filesystem::path& folder)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary drive map");
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "d");
    std::filesystem::create_directory_symlink(std::filesystem::absolute(folder), root / "d" / "date");
    ::setenv("QUILLMERE_DRIVES", root.c_str(), 1);
    return root;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER   (a folder with sb_tsjh.dbf and sb_tssb.dbf)\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path root = driveMapFor(argv[1]);
    QApplication application(argc, argv);

    int boxes = 0;
    app::ErrorBox::setPresenter([&boxes](const QString&, const QString& text, QMessageBox::Icon) {
        ++boxes;
        std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
    });

    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<TForm1>();
    const qint64 built = clock.elapsed();
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QApplication::processEvents();
    form->repaint();
    const qint64 shown = clock.elapsed();
    const long peak = peakKilobytes();

    std::printf("startup: %d purchase rows, %d sales rows, %d list entries, %d error boxes\n",
                form->ADOQuery1->recordCount(), form->ADOQuery2->recordCount(), form->ComboBox1->count(), boxes);
    std::printf("startup: window built in %lld ms, shown in %lld ms\n", static_cast<long long>(built),
                static_cast<long long>(shown));

    clock.restart();
    form.reset();
    std::printf("startup: freed in %lld ms\n", static_cast<long long>(clock.elapsed()));
    std::printf("startup: peak memory %ld MiB (%ld MiB before the window)\n", peak / 1024, before / 1024);

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return boxes == 0 ? 0 : 1;
}
