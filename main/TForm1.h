#pragma once

#include "FormComponents.h"
#include "ui_main.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The batch lookup window. Its controls come from main.ui, its data-access components from the
// stored description components.json; both are read when the window is built, in this order:
// controls, components, references between them, every component's end of loading (the
// connection connects, the purchase query opens), then FormCreate. A failing step shows its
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
    const report::ComponentLookup& components() const { return components_; }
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

    void readComponents();
    void freeComponents(); // in the reverse order of creation
    void resolveReferences();
    void endLoading();
    void bindEvents();
    void runHandler(Handler handler, QObject* sender);
    static Handler handlerNamed(const QString& name);
    void step(const std::function<void()>& action); // one start-up step; its error is shown
    void fitOuterSize();
    void focusFirstControl();

    std::vector<std::function<void()>> frees_;      // in creation order; run backwards
    std::vector<std::function<void()>> loadSteps_;  // end of loading, in reading order
    std::map<std::string, db::Connection*> connections_;
    std::map<std::string, db::Query*> queries_;
    std::map<std::string, db::DataSource*> dataSources_;
    std::map<std::string, report::TfrDBDataSet*> reportDataSets_;
    std::vector<std::pair<report::TfrDBDataSet*, std::string>> reportQueries_;
    FormComponents components_{queries_, reportDataSets_};
    std::unique_ptr<report::PreviewWindowShower> previewShower_;
    std::vector<std::pair<db::Query*, std::string>> queryConnections_;
    std::vector<std::pair<db::DataSource*, std::string>> dataSets_;
    Handler onCreate_ = nullptr;
    bool fitted_ = false;
    bool shownOnce_ = false;
};
