/*
 * Builds the window's non-visual components from a JSON description and wires them up. load reads
 * each component through the reader for its kind and registers it by name. Each reader queues a
 * free action and may queue a reference to resolve and an end-of-loading step. References are
 * resolved only after the whole file is read, so a component may name one that is described later;
 * after that, form and button handlers are bound. If anything throws during load, everything
 * created so far is freed in reverse order.
 */
#include "FormLoader.h"

#include "base/AsciiCase.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DateField.h"
#include "db/FloatField.h"
#include "db/Query.h"
#include "db/StringField.h"
#include "grid/DbGrid.h"
#include "report/core/TfrDBDataSet.h"
#include "report/gui/TfrReport.h"
#include "skin/TFlatSkin.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace window {

namespace {

std::string text(const QJsonObject& object, const char* key)
{
    // A missing key yields an empty string, which the readers treat as no reference.
    return object.value(QLatin1String(key)).toString().toStdString();
}

// Each table pairs a stored name with its value. choice() throws for any name not listed.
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

FormLoader::FormLoader(QWidget& form, report::PreviewShower* shower)
    : form_(form)
    , shower_(shower)
{
}

FormLoader::~FormLoader()
{
    // Whatever load left in place is freed here, newest first.
    free();
}

bool FormLoader::sameNoCase(std::string_view a, std::string_view b)
{
    return base::equalNoCase(a, b);
}

void FormLoader::load(const QString& path, QWidget& controls, const Handlers& handlers)
{
    // The path is stored before reading so that error() can name the file.
    path_ = path;
    controls_ = &controls;
    try {
        read(path);
        resolveReferences();
        bindEvents(handlers);
    } catch (...) {
        // The free actions pushed so far cover exactly the components made so far, so all of them
        // are undone before the exception passes on.
        free();
        throw;
    }
}

// The caller decides how each step runs. Steps come in the order their components were read.
void FormLoader::endLoading(const std::function<void(const std::function<void()>&)>& step)
{
    for (const auto& loaded : loadSteps_)
        step(loaded);
}

void FormLoader::free()
{
    // Actions run in reverse order of creation. Each one is taken off the list before it runs, so
    // a second call to free() does not repeat it.
    while (!frees_.empty()) {
        const std::function<void()> free = std::move(frees_.back());
        frees_.pop_back();
        free();
    }
}

std::runtime_error FormLoader::error(const QString& what) const
{
    return std::runtime_error(QStringLiteral("Error reading %1: %2").arg(path_, what).toStdString());
}

// A stored setting that names one of a few values.
template <class T, std::size_t N>
T FormLoader::choice(const QJsonObject& object, const char* key, const std::pair<const char*, T> (&values)[N]) const
{
    // A missing key gives an empty string, which matches no listed name and so throws.
    const QString stored = object.value(QLatin1String(key)).toString();
    for (const auto& [name, value] : values)
        if (stored == QLatin1String(name))
            return value;
    throw error(QStringLiteral("%1 cannot be %2").arg(QLatin1String(key), stored));
}

template <class T>
T* FormLoader::named(const std::string& name) const
{
    // Unlike find, a failed lookup throws, which aborts the load and frees what was read.
    T* component = find<T>(name);
    if (!component)
        throw error(QStringLiteral("no component named %1").arg(QString::fromStdString(name)));
    return component;
}

// The reader of each kind of component the description may hold.
const std::pair<const char*, FormLoader::Reader> FormLoader::readers_[] = {
    {"Connection", &FormLoader::readConnection},  {"DataSource", &FormLoader::readDataSource},
    {"Query", &FormLoader::readQuery},            {"ReportDataSet", &FormLoader::readReportDataSet},
    {"Report", &FormLoader::readReport},          {"FlatSkin", &FormLoader::readSkin},
};

void FormLoader::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw error(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A parse failure yields a null document, and parseError says why.
    if (document.isNull())
        throw error(parseError.errorString());

    // A missing components array yields no components. Otherwise the kind picks the member reader,
    // which is called with the component's name and object.
    for (const QJsonValue& value : document.object().value(QLatin1String("components")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString kind = object.value(QLatin1String("kind")).toString();
        const auto reader = std::find_if(std::begin(readers_), std::end(readers_),
                                         [&](const auto& entry) { return kind == QLatin1String(entry.first); });
        if (reader == std::end(readers_))
            throw error(QStringLiteral("unknown component kind %1").arg(kind));
        (this->*reader->second)(text(object, "name"), object);
    }
}

void FormLoader::readConnection(const std::string& name, const QJsonObject& object)
{
    auto* connection = new db::Connection(name);
    // The free action is queued right after new, so a later throw in this reader still frees the
    // connection. Before deleting it, the action unhooks every query that still uses it.
    frees_.push_back([this, connection] {
        for (db::Query* query : all<db::Query>())
            if (query->connection() == connection)
                query->setConnection(nullptr);
        components_.erase(connection->name());
        delete connection;
    });
    components_[name] = connection;
    // This is paired with the endLoading step queued below, which runs only when the caller calls
    // endLoading.
    connection->beginLoading();
    connection->setConnectionString(text(object, "ConnectionString"));
    connection->setLoginPrompt(object.value(QLatin1String("LoginPrompt")).toBool());
    connection->setStoredConnected(object.value(QLatin1String("Connected")).toBool());
    loadSteps_.push_back([connection] { connection->endLoading(); });
}

void FormLoader::readDataSource(const std::string& name, const QJsonObject& object)
{
    auto* source = new db::DataSource(name);
    frees_.push_back([this, source] {
        // Grids are searched among the controls rather than the registry, and any grid bound to
        // this source is unbound first.
        for (grid::DbGrid* grid : controls_->findChildren<grid::DbGrid*>())
            if (grid->dataSource() == source)
                grid->setDataSource(nullptr);
        components_.erase(source->name());
        delete source;
    });
    components_[name] = source;
    // The query is bound later by resolveReferences, since it may be described after this source.
    if (const std::string dataSet = text(object, "DataSet"); !dataSet.empty())
        references_.push_back([this, source, dataSet] { source->setDataSet(named<db::Query>(dataSet)); });
}

void FormLoader::readQuery(const std::string& name, const QJsonObject& object)
{
    auto* query = new db::Query(name);
    // The names are shared so that the free action sees the field names added below, after it is
    // queued.
    auto fieldNames = std::make_shared<std::vector<std::string>>();
    frees_.push_back([this, query, fieldNames] {
        for (db::DataSource* source : all<db::DataSource>())
            if (source->dataSet() == query)
                source->setDataSet(nullptr);
        for (const std::string& fieldName : *fieldNames)
            components_.erase(fieldName);
        components_.erase(query->name());
        delete query; // closes: a pending change is dropped
    });
    components_[name] = query;
    query->beginLoading();
    for (const QJsonValue& fieldValue : object.value(QLatin1String("Fields")).toArray()) {
        const QJsonObject field = fieldValue.toObject();
        const std::string fieldName = text(field, "name");
        const QString fieldKind = field.value(QLatin1String("kind")).toString();
        // Each field is also registered under its own name. A string field's Size defaults to 20.
        if (fieldKind == QLatin1String("String"))
            components_[fieldName] = &query->addStringField(fieldName, text(field, "FieldName"),
                                                            field.value(QLatin1String("Size")).toInt(20));
        else if (fieldKind == QLatin1String("Date"))
            components_[fieldName] = &query->addDateField(fieldName, text(field, "FieldName"));
        else if (fieldKind == QLatin1String("Float"))
            components_[fieldName] = &query->addFloatField(fieldName, text(field, "FieldName"));
        else
            throw error(QStringLiteral("unknown field kind %1").arg(fieldKind));
        // A name is recorded only after it is registered, so the free action erases exactly the
        // registered field names.
        fieldNames->push_back(fieldName);
    }
    query->setSql(text(object, "SQL"));
    query->setStoredActive(object.value(QLatin1String("Active")).toBool());
    if (const std::string connection = text(object, "Connection"); !connection.empty())
        references_.push_back([this, query, connection] { query->setConnection(named<db::Connection>(connection)); });
    loadSteps_.push_back([query] { query->endLoading(); });
}

void FormLoader::readReportDataSet(const std::string& name, const QJsonObject& object)
{
    auto* adaptor = new report::TfrDBDataSet(name);
    frees_.push_back([this, adaptor] {
        components_.erase(adaptor->name());
        delete adaptor;
    });
    components_[name] = adaptor;
    // When absent, OpenDataSource defaults to true and CloseDataSource to false.
    adaptor->OpenDataSource = object.value(QLatin1String("OpenDataSource")).toBool(true);
    adaptor->CloseDataSource = object.value(QLatin1String("CloseDataSource")).toBool(false);
    // A missing or unlisted range name throws and aborts the load.
    adaptor->rangeBegin = choice(object, "RangeBegin", rangeBegins);
    adaptor->rangeEnd = choice(object, "RangeEnd", rangeEnds);
    if (const std::string dataSet = text(object, "DataSet"); !dataSet.empty())
        references_.push_back([this, adaptor, dataSet] { adaptor->DataSet = named<db::Query>(dataSet); });
}

void FormLoader::readReport(const std::string& name, const QJsonObject& object)
{
    // The report is parented to the form. The free action deletes it explicitly, which also
    // detaches it from the form.
    auto* report = new report::TfrReport(&form_);
    frees_.push_back([this, report, name] {
        components_.erase(name);
        delete report;
    });
    components_[name] = report;
    report->setObjectName(QString::fromStdString(name));
    report->initialZoom = choice(object, "InitialZoom", zooms);
    // The buttons start empty and are OR-ed in one at a time. Each array item is wrapped in a
    // one-key object so that choice() can check it; for example, ["pbZoom","pbPrint"] gives pbZoom
    // | pbPrint.
    report->previewButtons = 0;
    for (const QJsonValue& button : object.value(QLatin1String("PreviewButtons")).toArray()) {
        const QJsonObject one{{QStringLiteral("button"), button}};
        report->previewButtons |= choice(one, "button", previewButtons);
    }
    report->rebuildPrinter = object.value(QLatin1String("RebuildPrinter")).toBool();
    // ReportForm defaults to 25 when absent.
    report->reportForm = static_cast<std::uint32_t>(object.value(QLatin1String("ReportForm")).toInteger(25));
    // The report finds queries and data sets by name through lookup_.
    report->setComponents(&lookup_);
    report->setPreviewShower(shower_);
}

void FormLoader::readSkin(const std::string& name, const QJsonObject& object)
{
    auto* skin = new skin::TFlatSkin(&form_);
    frees_.push_back([this, skin, name] {
        components_.erase(name);
        delete skin; // the controls get their own look back
    });
    components_[name] = skin;
    // UseSystemColors defaults to true, and both levels default to 0.
    skin->setUseSystemColors(object.value(QLatin1String("UseSystemColors")).toBool(true));
    skin->setDimLevel(object.value(QLatin1String("DimLevel")).toInt());
    skin->setGrayLevel(object.value(QLatin1String("GrayLevel")).toInt());
    // Only the menu settings present in the object are applied.
    for (const QString& setting : skin::TFlatSkin::menuSettingNames())
        if (object.contains(setting))
            skin->setMenuSetting(setting, object.value(setting).toVariant());
    // Not held back to the end of loading: the skin takes over the controls read so far.
    skin->setActive(object.value(QLatin1String("Active")).toBool());
    loadSteps_.push_back([skin] { skin->loaded(); });
}

void FormLoader::resolveReferences()
{
    // References are resolved in the order they were queued. Each one throws on a missing name.
    for (const auto& resolve : references_)
        resolve();
    // A grid names its data source in its dataSourceName property, and an empty name leaves it
    // unbound.
    for (grid::DbGrid* grid : controls_->findChildren<grid::DbGrid*>()) {
        const std::string name = grid->property("dataSourceName").toString().toStdString();
        if (!name.empty())
            grid->setDataSource(named<db::DataSource>(name));
    }
}

void FormLoader::bindEvents(const Handlers& handlers)
{
    // An unknown handler name throws, which aborts the load.
    auto handlerNamed = [&](const QString& name) {
        const auto found = handlers.find(name);
        if (found == handlers.end())
            throw error(QStringLiteral("no handler named %1").arg(name));
        return found->second;
    };
    // The create handler is only stored here and is not called.
    if (const QString create = form_.property("onCreate").toString(); !create.isEmpty())
        onCreate_ = handlerNamed(create);
    for (QAbstractButton* button : controls_->findChildren<QAbstractButton*>()) {
        const QString name = button->property("onClick").toString();
        if (name.isEmpty())
            continue;
        // The handler is looked up once, at binding, and copied into the connection. Because the
        // form is the context object, the connection goes when the form is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, &form_,
                         [handler = handlerNamed(name), button] { handler(button); });
    }
}

} // namespace window
