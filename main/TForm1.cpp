#include "TForm1.h"

#include "FontMapping.h"

#include "base/ErrorDisplay.h"
#include "db/DateField.h"
#include "db/FloatField.h"
#include "db/Query.h"
#include "db/SqlLiteral.h"
#include "db/StringField.h"
#include "report/core/TfrDBDataSet.h"
#include "report/gui/PreviewWindowShower.h"
#include "report/gui/TfrReport.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QWindow>

#include <memory>

namespace window {

namespace {

const char* const descriptionPath = ":/main/components.json";
const char* const purchaseStem = "select * from sb_tsjh where ldlp_no=";
const char* const salesStem = "select * from sb_tssb where ldlp_no=";
const char* const totalStem = "select sum(AMT) as Thj from sb_tsjh where LDLP_NO=";
const char* const totalSuffix = " 元";
const char* const layoutFile = "look.frf";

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
void bind(TForm1& form, const FormLoader& loader, const Member<T> (&members)[N])
{
    for (const Member<T>& member : members)
        form.*member.field = loader.find<T>(member.name);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , previewShower_(std::make_unique<report::PreviewWindowShower>())
    , loader_(*this, previewShower_.get())
{
    FontMapping::install();
    // The controls, then the components, in the order the descriptions hold them.
    setupUi(this);
    const FormLoader::Handlers handlers{
        {QStringLiteral("Button1Click"), [this](QObject* sender) { runHandler(&TForm1::Button1Click, sender); }},
        {QStringLiteral("BitBtn21Click"), [this](QObject* sender) { runHandler(&TForm1::BitBtn21Click, sender); }},
        {QStringLiteral("FormCreate"), [this](QObject* sender) { runHandler(&TForm1::FormCreate, sender); }},
    };
    loader_.load(QString::fromLatin1(descriptionPath), *Client, handlers);
    bindMembers();
    for (QAbstractButton* button : Client->findChildren<QAbstractButton*>())
        if (!button->property("onClick").toString().isEmpty())
            button->installEventFilter(this); // Enter clicks it too
    endLoading();
    if (loader_.onCreate())
        loader_.onCreate()(this);
}

TForm1::~TForm1()
{
    loader_.free();
    const QObjectList controls = Client->children();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control)
        delete *control;
}

void TForm1::bindMembers()
{
    bind(*this, loader_, connectionMembers);
    bind(*this, loader_, dataSourceMembers);
    bind(*this, loader_, queryMembers);
    bind(*this, loader_, stringFieldMembers);
    bind(*this, loader_, dateFieldMembers);
    bind(*this, loader_, floatFieldMembers);
    bind(*this, loader_, reportDataSetMembers);
    bind(*this, loader_, reportMembers);
    bind(*this, loader_, skinMembers);
}

void TForm1::runHandler(Handler handler, QObject* sender)
{
    // The application's default handling: the error ends the handler and shows in the box.
    step([&] { (this->*handler)(sender); });
}

void TForm1::step(const std::function<void()>& action)
{
    base::ErrorDisplay::guard(action);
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
    loader_.endLoading([this](const std::function<void()>& loaded) { step(loaded); });
}

void TForm1::FormCreate(QObject*)
{
    ADOQuery2->close();
    ADOQuery2->clearSql();
    ADOQuery2->setSql("select * from sb_tssb");
    ADOQuery2->open();
    // The keys go into the list as one change: appended one by one, the list's own bookkeeping
    // would cost more than the walk over the held rows.
    QStringList keys;
    db::Field* key = nullptr;
    std::string previous, current;
    while (!ADOQuery2->eof()) {
        if (!key)
            key = &ADOQuery2->fieldByName("ldlp_no");
        current = key->asText();
        if (current != previous)
            keys.append(QString::fromStdString(current));
        previous.swap(current);
        ADOQuery2->next();
    }
    ComboBox1->appendEntries(keys);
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

} // namespace window
