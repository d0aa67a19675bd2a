#include "TForm1.h"

#include "FontMapping.h"

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DateField.h"
#include "db/FloatField.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/StringField.h"
#include "grid/DbGrid.h"
#include "grid/ErrorDisplay.h"
#include "report/PreviewWindowShower.h"
#include "report/TfrDBDataSet.h"
#include "report/TfrReport.h"
#include "skin/TFlatSkin.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace {

const char* const descriptionPath = ":/main/components.json";

// The component members, by the names the description gives them.
template <class T>
struct Member {
    const char* name;
    T* TForm1::*field;
};

const Member<db::Connection> connectionMembers[] = {{"ADOConnection1", &TForm1::ADOConnection1}};
const Member<db::DataSource> dataSourceMembers[] = {
    {"DataSource1", &TForm1::DataSource1}, {"DataSource2", &TForm1::DataSource2}};
const Member<db::Query> queryMembers[] = {{"ADOQuery1", &TForm1::ADOQuery1}, {"ADOQuery2", &TForm1::ADOQuery2}};
const Member<db::StringField> stringFieldMembers[] = {
    {"ADOQuery1LDLP_NO", &TForm1::ADOQuery1LDLP_NO}, {"ADOQuery1CMNAME", &TForm1::ADOQuery1CMNAME},
    {"ADOQuery1CMUNIT", &TForm1::ADOQuery1CMUNIT},   {"ADOQuery2LDLP_NO", &TForm1::ADOQuery2LDLP_NO},
    {"ADOQuery2CMNAME", &TForm1::ADOQuery2CMNAME},   {"ADOQuery2CMUNIT", &TForm1::ADOQuery2CMUNIT},
    {"ADOQuery2SB_NO", &TForm1::ADOQuery2SB_NO}};
const Member<db::DateField> dateFieldMembers[] = {
    {"ADOQuery1KPDATE", &TForm1::ADOQuery1KPDATE}, {"ADOQuery2LJ_DATE", &TForm1::ADOQuery2LJ_DATE}};
const Member<report::TfrDBDataSet> reportDataSetMembers[] = {
    {"frDBDataSet1", &TForm1::frDBDataSet1}, {"frDBDataSet2", &TForm1::frDBDataSet2}};
const Member<report::TfrReport> reportMembers[] = {{"frReport1", &TForm1::frReport1}};
const Member<skin::TFlatSkin> skinMembers[] = {{"xmPer", &TForm1::xmPer}};
const Member<db::FloatField> floatFieldMembers[] = {
    {"ADOQuery1QNT", &TForm1::ADOQuery1QNT}, {"ADOQuery1AMT", &TForm1::ADOQuery1AMT},
    {"ADOQuery2USD_AMT", &TForm1::ADOQuery2USD_AMT}, {"ADOQuery2QNT", &TForm1::ADOQuery2QNT}};

template <class T, std::size_t N>
void bind(TForm1& form, const Member<T> (&members)[N], const std::string& name, T* component)
{
    for (const Member<T>& member : members)
        if (name == member.name)
            form.*member.field = component;
}

std::runtime_error descriptionError(const QString& what)
{
    return std::runtime_error(QStringLiteral("Error reading %1: %2").arg(QLatin1String(descriptionPath), what).toStdString());
}

std::string text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toStdString();
}

const char* const purchaseStem = "select * from sb_tsjh where ldlp_no=";
const char* const salesStem = "select * from sb_tssb where ldlp_no=";
const char* const totalStem = "select sum(AMT) as Thj from sb_tsjh where LDLP_NO=";
const char* const totalSuffix = " 元";
const char* const layoutFile = "look.frf";

// A stored setting that names one of a few values.
template <class T, std::size_t N>
T choice(const QJsonObject& object, const char* key, const std::pair<const char*, T> (&values)[N])
{
    const QString stored = object.value(QLatin1String(key)).toString();
    for (const auto& [name, value] : values)
        if (stored == QLatin1String(name))
            return value;
    throw descriptionError(QStringLiteral("%1 cannot be %2").arg(QLatin1String(key), stored));
}

const std::pair<const char*, report::RangeBegin> rangeBegins[] = {
    {"rbFirst", report::RangeBegin::rbFirst}, {"rbCurrent", report::RangeBegin::rbCurrent}};
const std::pair<const char*, report::RangeEnd> rangeEnds[] = {
    {"reLast", report::RangeEnd::reLast}, {"reCurrent", report::RangeEnd::reCurrent}, {"reCount", report::RangeEnd::reCount}};
const std::pair<const char*, report::InitialZoom> zooms[] = {
    {"pzDefault", report::InitialZoom::pzDefault}, {"pzPageWidth", report::InitialZoom::pzPageWidth},
    {"pzOnePage", report::InitialZoom::pzOnePage}, {"pzTwoPages", report::InitialZoom::pzTwoPages}};
const std::pair<const char*, report::PreviewButton> previewButtons[] = {
    {"pbZoom", report::pbZoom}, {"pbLoad", report::pbLoad}, {"pbSave", report::pbSave}, {"pbPrint", report::pbPrint},
    {"pbFind", report::pbFind}, {"pbHelp", report::pbHelp}, {"pbExit", report::pbExit}, {"pbPageSetup", report::pbPageSetup}};

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , previewShower_(std::make_unique<report::PreviewWindowShower>())
{
    window::FontMapping::install();
    // The controls, then the components, in the order the descriptions hold them.
    setupUi(this);
    try {
        readComponents();
        resolveReferences();
        bindEvents();
    } catch (...) {
        // The window cannot be built: what was created goes again before the error leaves.
        freeComponents();
        throw;
    }
    endLoading();
    if (onCreate_)
        runHandler(onCreate_, this);
}

TForm1::~TForm1()
{
    freeComponents();
    const QObjectList controls = Client->children();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control)
        delete *control;
}

void TForm1::freeComponents()
{
    while (!frees_.empty()) {
        const std::function<void()> free = std::move(frees_.back());
        frees_.pop_back();
        free();
    }
}

void TForm1::readComponents()
{
    QFile file(QString::fromLatin1(descriptionPath));
    if (!file.open(QIODevice::ReadOnly))
        throw descriptionError(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull())
        throw descriptionError(parseError.errorString());

    for (const QJsonValue& value : document.object().value(QLatin1String("components")).toArray()) {
        const QJsonObject object = value.toObject();
        const std::string name = text(object, "name");
        const QString kind = object.value(QLatin1String("kind")).toString();

        if (kind == QLatin1String("Connection")) {
            auto* connection = new db::Connection(name);
            frees_.push_back([this, connection] {
                for (auto& [queryName, query] : queries_)
                    if (query->connection() == connection)
                        query->setConnection(nullptr);
                connections_.erase(connection->name());
                delete connection;
            });
            connections_[name] = connection;
            bind(*this, connectionMembers, name, connection);
            connection->beginLoading();
            connection->setConnectionString(text(object, "ConnectionString"));
            connection->setLoginPrompt(object.value(QLatin1String("LoginPrompt")).toBool());
            connection->setStoredConnected(object.value(QLatin1String("Connected")).toBool());
            loadSteps_.push_back([connection] { connection->endLoading(); });
        } else if (kind == QLatin1String("DataSource")) {
            auto* source = new db::DataSource(name);
            frees_.push_back([this, source] {
                for (grid::DbGrid* grid : Client->findChildren<grid::DbGrid*>())
                    if (grid->dataSource() == source)
                        grid->setDataSource(nullptr);
                dataSources_.erase(source->name());
                delete source;
            });
            dataSources_[name] = source;
            bind(*this, dataSourceMembers, name, source);
            dataSets_.emplace_back(source, text(object, "DataSet"));
        } else if (kind == QLatin1String("Query")) {
            auto* query = new db::Query(name);
            frees_.push_back([this, query] {
                for (auto& [sourceName, source] : dataSources_)
                    if (source->dataSet() == query)
                        source->setDataSet(nullptr);
                queries_.erase(query->name());
                delete query; // closes: a pending change is dropped
            });
            queries_[name] = query;
            bind(*this, queryMembers, name, query);
            query->beginLoading();
            for (const QJsonValue& fieldValue : object.value(QLatin1String("Fields")).toArray()) {
                const QJsonObject field = fieldValue.toObject();
                const std::string fieldName = text(field, "name");
                const QString fieldKind = field.value(QLatin1String("kind")).toString();
                if (fieldKind == QLatin1String("String"))
                    bind(*this, stringFieldMembers, fieldName,
                         &query->addStringField(fieldName, text(field, "FieldName"), field.value(QLatin1String("Size")).toInt(20)));
                else if (fieldKind == QLatin1String("Date"))
                    bind(*this, dateFieldMembers, fieldName, &query->addDateField(fieldName, text(field, "FieldName")));
                else if (fieldKind == QLatin1String("Float"))
                    bind(*this, floatFieldMembers, fieldName, &query->addFloatField(fieldName, text(field, "FieldName")));
                else
                    throw descriptionError(QStringLiteral("unknown field kind %1").arg(fieldKind));
            }
            query->setSql(text(object, "SQL"));
            query->setStoredActive(object.value(QLatin1String("Active")).toBool());
            queryConnections_.emplace_back(query, text(object, "Connection"));
            loadSteps_.push_back([query] { query->endLoading(); });
        } else if (kind == QLatin1String("ReportDataSet")) {
            auto* adaptor = new report::TfrDBDataSet(name);
            frees_.push_back([this, adaptor] {
                reportDataSets_.erase(adaptor->name());
                delete adaptor;
            });
            reportDataSets_[name] = adaptor;
            bind(*this, reportDataSetMembers, name, adaptor);
            adaptor->OpenDataSource = object.value(QLatin1String("OpenDataSource")).toBool(true);
            adaptor->CloseDataSource = object.value(QLatin1String("CloseDataSource")).toBool(false);
            adaptor->rangeBegin = choice(object, "RangeBegin", rangeBegins);
            adaptor->rangeEnd = choice(object, "RangeEnd", rangeEnds);
            reportQueries_.emplace_back(adaptor, text(object, "DataSet"));
        } else if (kind == QLatin1String("Report")) {
            auto* report = new report::TfrReport(this);
            frees_.push_back([this, report] {
                if (frReport1 == report)
                    frReport1 = nullptr;
                delete report;
            });
            bind(*this, reportMembers, name, report);
            report->setObjectName(QString::fromStdString(name));
            report->initialZoom = choice(object, "InitialZoom", zooms);
            report->previewButtons = 0;
            for (const QJsonValue& button : object.value(QLatin1String("PreviewButtons")).toArray()) {
                const QJsonObject one{{QStringLiteral("button"), button}};
                report->previewButtons |= choice(one, "button", previewButtons);
            }
            report->rebuildPrinter = object.value(QLatin1String("RebuildPrinter")).toBool();
            report->reportForm = static_cast<std::uint32_t>(object.value(QLatin1String("ReportForm")).toInteger(25));
            report->setComponents(&components_);
            report->setPreviewShower(previewShower_.get());
        } else if (kind == QLatin1String("FlatSkin")) {
            auto* skin = new skin::TFlatSkin(this);
            frees_.push_back([this, skin] {
                if (xmPer == skin)
                    xmPer = nullptr;
                delete skin; // the controls get their own look back
            });
            bind(*this, skinMembers, name, skin);
            skin->setUseSystemColors(object.value(QLatin1String("UseSystemColors")).toBool(true));
            skin->setDimLevel(object.value(QLatin1String("DimLevel")).toInt());
            skin->setGrayLevel(object.value(QLatin1String("GrayLevel")).toInt());
            for (const QString& setting : skin::TFlatSkin::menuSettingNames())
                if (object.contains(setting))
                    skin->setMenuSetting(setting, object.value(setting).toVariant());
            // Not held back to the end of loading: the skin takes over the controls read so far.
            skin->setActive(object.value(QLatin1String("Active")).toBool());
            loadSteps_.push_back([skin] { skin->loaded(); });
        } else {
            throw descriptionError(QStringLiteral("unknown component kind %1").arg(kind));
        }
    }
}

void TForm1::resolveReferences()
{
    auto find = [](const auto& components, const std::string& name) {
        const auto found = components.find(name);
        if (found == components.end())
            throw descriptionError(QStringLiteral("no component named %1").arg(QString::fromStdString(name)));
        return found->second;
    };
    for (auto& [query, name] : queryConnections_)
        if (!name.empty())
            query->setConnection(find(connections_, name));
    for (auto& [source, name] : dataSets_)
        if (!name.empty())
            source->setDataSet(find(queries_, name));
    for (auto& [adaptor, name] : reportQueries_)
        if (!name.empty())
            adaptor->DataSet = find(queries_, name);
    for (grid::DbGrid* grid : Client->findChildren<grid::DbGrid*>()) {
        const std::string name = grid->property("dataSourceName").toString().toStdString();
        if (!name.empty())
            grid->setDataSource(find(dataSources_, name));
    }
}

void TForm1::bindEvents()
{
    const QString create = property("onCreate").toString();
    if (!create.isEmpty() && !(onCreate_ = handlerNamed(create)))
        throw descriptionError(QStringLiteral("no handler named %1").arg(create));
    for (QAbstractButton* button : Client->findChildren<QAbstractButton*>()) {
        const QString name = button->property("onClick").toString();
        if (name.isEmpty())
            continue;
        const Handler handler = handlerNamed(name);
        if (!handler)
            throw descriptionError(QStringLiteral("no handler named %1").arg(name));
        connect(button, &QAbstractButton::clicked, this, [this, handler, button] { runHandler(handler, button); });
        button->installEventFilter(this); // Enter clicks it too
    }
}

TForm1::Handler TForm1::handlerNamed(const QString& name)
{
    static const std::map<QString, Handler> handlers{
        {QStringLiteral("Button1Click"), &TForm1::Button1Click},
        {QStringLiteral("BitBtn21Click"), &TForm1::BitBtn21Click},
        {QStringLiteral("FormCreate"), &TForm1::FormCreate},
    };
    const auto found = handlers.find(name);
    return found == handlers.end() ? nullptr : found->second;
}

void TForm1::runHandler(Handler handler, QObject* sender)
{
    // The application's default handling: the error ends the handler and shows in the box.
    step([&] { (this->*handler)(sender); });
}

void TForm1::step(const std::function<void()>& action)
{
    grid::ErrorDisplay::guard(action);
}

void TForm1::endLoading()
{
    // The window first: its place and outer size, its font in pixels (not scaled).
    const QRect outer = property("outerGeometry").toRect();
    move(outer.topLeft());
    resize(outer.size());
    auto applyFontHeight = [](QWidget* widget) {
        const QVariant height = widget->property("fontHeight");
        if (!height.isValid())
            return;
        QFont font = widget->font();
        font.setPixelSize(qAbs(height.toInt()));
        widget->setFont(font);
    };
    applyFontHeight(this);

    // The controls, in the order they were read; labels fit their captions on one line.
    for (QObject* child : Client->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control)
            continue;
        applyFontHeight(control);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QFontMetrics metrics(label->font());
            const QString caption = label->text();
            label->resize(metrics.horizontalAdvance(caption), metrics.height());
        }
    }
    // Scroll bars appear once the window is smaller than the area the controls cover.
    const QRect covered = Client->childrenRect();
    Client->setMinimumSize(covered.right() + 1, covered.bottom() + 1);

    // Then the components: the connection connects, the purchase query opens.
    for (const auto& loaded : loadSteps_)
        step(loaded);
}

void TForm1::FormCreate(QObject*)
{
    ADOQuery2->close();
    ADOQuery2->clearSql();
    ADOQuery2->setSql("select * from sb_tssb");
    ADOQuery2->open();
    std::string previous;
    while (!ADOQuery2->eof()) {
        if (ADOQuery2->fieldByName("ldlp_no").asText() != previous)
            ComboBox1->appendEntry(QString::fromStdString(ADOQuery2->fieldByName("ldlp_no").asText()));
        previous = ADOQuery2->fieldByName("ldlp_no").asText();
        ADOQuery2->next();
    }
    ComboBox1->setItemIndex(0);
}

void TForm1::Button1Click(QObject*)
{
    ADOQuery1->close();
    ADOQuery1->clearSql();
    ADOQuery1->setSql(purchaseStem + db::batchKeyLiteral(ComboBox1->currentText().toStdString()));
    ADOQuery1->open();
    ADOQuery2->close();
    ADOQuery2->clearSql();
    ADOQuery2->setSql(salesStem + db::batchKeyLiteral(ComboBox1->currentText().toStdString()));
    ADOQuery2->open();
}

void TForm1::BitBtn21Click(QObject*)
{
    // The database adds up the batch; the purchase query keeps the one aggregate row.
    ADOQuery1->close();
    ADOQuery1->clearSql();
    ADOQuery1->setSql(totalStem + db::batchKeyLiteral(ComboBox1->currentText().toStdString()));
    ADOQuery1->open();
    Edit1->setText(QString::fromStdString(ADOQuery1->fieldByName("Thj").asText() + totalSuffix));

    // Then the report: a missing layout file loads nothing and the last layout is used again.
    frReport1->LoadFromFile(layoutFile);
    frReport1->setPreview(nullptr);
    if (frReport1->PrepareReport())
        frReport1->ShowPreparedReport();
}

bool TForm1::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (!shownOnce_) {
            shownOnce_ = true;
            focusFirstControl();
        }
        fitOuterSize();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        fitOuterSize();
        break;
    default:
        break;
    }
    return result;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a focused button clicks it, as Space does, default button or not.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::fitOuterSize()
{
    // The stored size counts the frame and the title bar; the frame is known only once the
    // window manager has framed the window. Without one the client area takes the whole size.
    if (fitted_ || !isVisible() || !windowHandle())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    fitted_ = true;
    const QRect outer = property("outerGeometry").toRect();
    resize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
    move(outer.topLeft());
}

void TForm1::focusFirstControl()
{
    if (focusWidget())
        return;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (widget->window() == this && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && !widget->isHidden() && !widget->focusProxy()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
