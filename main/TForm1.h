#pragma once

#include "FormLoader.h"
#include "ui_main.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace db {
class Connection;
class DataSource;
class DateField;
class FloatField;
class Query;
class StringField;
} // namespace db

namespace report {
class PreviewWindowShower;
class TfrDBDataSet;
class TfrReport;
} // namespace report

namespace skin {
class TFlatSkin;
} // namespace skin

namespace window {

// The batch lookup window. Its controls come from main.ui, its components from the stored
// description components.json through the loader; both are read when the window is built, in
// this order: controls, components, references between them, every component's end of loading
// (the connection connects, the purchase query opens), then FormCreate. A failing step shows its
// error in the error box and building goes on. Every component is owned by the window.
class TForm1 : public QWidget, public Ui::Form1 {
    Q_OBJECT

public:
    // Throws when the stored description cannot be read at all.
    explicit TForm1(QWidget* parent = nullptr);
    // Frees the components in the reverse order of their creation: the queries close (a pending
    // change is dropped, nothing is written) before the connection goes.
    ~TForm1() override;

    // The components of the stored description, bound by name.
    db::Connection* ADOConnection1 = nullptr;
    db::DataSource* DataSource1 = nullptr;
    db::Query* ADOQuery1 = nullptr;
    db::StringField* ADOQuery1LDLP_NO = nullptr;
    db::DateField* ADOQuery1KPDATE = nullptr;
    db::StringField* ADOQuery1CMNAME = nullptr;
    db::StringField* ADOQuery1CMUNIT = nullptr;
    db::FloatField* ADOQuery1QNT = nullptr;
    db::FloatField* ADOQuery1AMT = nullptr;
    db::Query* ADOQuery2 = nullptr;
    db::StringField* ADOQuery2LDLP_NO = nullptr;
    db::DateField* ADOQuery2LJ_DATE = nullptr;
    db::FloatField* ADOQuery2USD_AMT = nullptr;
    db::StringField* ADOQuery2CMNAME = nullptr;
    db::StringField* ADOQuery2CMUNIT = nullptr;
    db::FloatField* ADOQuery2QNT = nullptr;
    db::DataSource* DataSource2 = nullptr;
    db::StringField* ADOQuery2SB_NO = nullptr;
    skin::TFlatSkin* xmPer = nullptr;
    report::TfrDBDataSet* frDBDataSet1 = nullptr;
    report::TfrDBDataSet* frDBDataSet2 = nullptr;
    report::TfrReport* frReport1 = nullptr;

    // The components as the report finds them by name.
    const report::ComponentLookup& components() const { return loader_.components(); }
    // How the report shows its prepared pages: the preview window, with the run's zoom.
    report::PreviewWindowShower& previewShower() { return *previewShower_; }

    // Handlers, bound to their events by name in the stored description. Each lets its errors
    // go; the binding shows them in the error box.
    void Button1Click(QObject* sender);   // narrows both grids to the batch in ComboBox1
    void BitBtn21Click(QObject* sender);  // the batch total, then the report's preview
    void FormCreate(QObject* sender);     // opens the sales query and fills the batch list

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (TForm1::*)(QObject*);

    void bindMembers();
    void endLoading();
    void runHandler(Handler handler, QObject* sender);
    void step(const std::function<void()>& action); // one start-up step; its error is shown
    void fitOuterSize();
    void focusFirstControl();

    std::unique_ptr<report::PreviewWindowShower> previewShower_;
    FormLoader loader_;
    bool fitted_ = false;
    bool shownOnce_ = false;
};

} // namespace window
