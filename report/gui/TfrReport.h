#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace report {

class BuildRunner;
class ComponentLookup;
class FileAccess;
class Layout;
class PreparedReport;
class PreviewShower;
class ReportMessages;
class TextMeasure;

enum class InitialZoom { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };

enum PreviewButton : unsigned {
    pbZoom = 1, pbLoad = 2, pbSave = 4, pbPrint = 8, pbFind = 16, pbHelp = 32, pbExit = 64, pbPageSetup = 128
};

// The report component `frReport1`: loads a layout file, builds its pages over the owner's data
// sets and hands the prepared pages to the preview.
class TfrReport : public QObject {
    Q_OBJECT

public:
    explicit TfrReport(QObject* parent = nullptr);
    ~TfrReport() override;

    // Stored settings. Only the stored value of InitialZoom, RebuildPrinter, ShowProgress,
    // ModalPreview, MDIPreview, ShowPrintDialog, PrintIfEmpty and ReportForm is supported: they are
    // kept as read and nothing reads them.
    InitialZoom initialZoom = InitialZoom::pzDefault;
    unsigned previewButtons = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit;
    bool rebuildPrinter = false;
    std::uint32_t reportForm = 25; // the stored report data: the layout format number alone
    // The component's defaults.
    bool showProgress = true;
    bool modalPreview = true;
    bool mdiPreview = false;
    bool showPrintDialog = true;
    int defaultCopies = 1;
    bool defaultCollate = true;
    bool printIfEmpty = true;

    // Reads a layout file (a relative name is looked up in the current directory). False, with
    // nothing changed, when no regular file of that name exists. Throws ReportError
    // "Cannot open file \"%s\". %s" when it exists but cannot be opened. A newer or damaged
    // layout is reported in the "Error" box and the result is still true.
    bool LoadFromFile(const std::string& fileName);

    void setPreview(QWidget* preview); // the `Preview` property; none: the report's own window
    QWidget* preview() const;

    // Builds the pages through the build runner. False when cancelled or when an error stopped
    // the building (the error is shown in the "Error" box and no pages are kept); true otherwise,
    // also when nothing was built.
    bool PrepareReport();
    // Hands the prepared pages to the preview shower; does nothing without a prepared page.
    // The component keeps no pages afterwards.
    void ShowPreparedReport();

    void setComponents(const ComponentLookup* components);
    void setBuildRunner(BuildRunner* runner);       // none: a plain loop with no window
    void setMessages(ReportMessages* messages);     // none: the real "Error" box
    void setPreviewShower(PreviewShower* shower);   // none: prepared pages are dropped on showing
    void setTextMeasure(const TextMeasure* measure); // none: the fonts' own metrics
    void setFileAccess(FileAccess* files);           // none: the real file system

    const std::string& title() const;    // "" by default
    const std::string& fileName() const; // the layout file last read ("" before)
    const Layout& layout() const;
    int preparedPageCount() const;       // 0 when none are held

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
