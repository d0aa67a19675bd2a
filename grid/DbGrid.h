#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>

#include <functional>
#include <memory>

namespace db { class DataSource; }

namespace grid {

// A data-aware grid over one query, through its data source. It holds no rows of its own:
// it draws the shown stretch of the query's rows around the current row.
class DbGrid : public QAbstractScrollArea {
    Q_OBJECT
    // Stored column list: "FIELD" or "FIELD:width" (pixels) per column, left to right.
    Q_PROPERTY(QStringList columns READ columns WRITE setColumns)
    // Colour of the title row.
    Q_PROPERTY(QColor fixedColor READ fixedColor WRITE setFixedColor)

public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    db::DataSource* dataSource() const;
    void setDataSource(db::DataSource* source);

    QStringList columns() const;
    void setColumns(const QStringList& columns);
    QColor fixedColor() const;
    void setFixedColor(const QColor& color);

    // The question before a deletion; tests answer it through this seam.
    using Confirm = std::function<bool(const QString& title, const QString& text)>;
    static void setConfirm(Confirm confirm); // empty: the real dialog

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace grid
