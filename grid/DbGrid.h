#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>

#include <functional>
#include <memory>

class QLineEdit;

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
    // The source must outlive the grid, or be taken away with setDataSource(nullptr) first.
    void setDataSource(db::DataSource* source);

    QStringList columns() const;
    void setColumns(const QStringList& columns);
    QColor fixedColor() const;
    void setFixedColor(const QColor& color);

    // The question before a deletion; tests answer it through this seam.
    using Confirm = std::function<bool(const QString& title, const QString& text)>;
    static void setConfirm(Confirm confirm); // empty: the real dialog

    // What the grid shows now, columns in their current order (a user may have moved them).
    int columnCount() const;
    QString columnField(int column) const;
    int columnWidth(int column) const;
    int currentColumn() const;
    int topRow() const;            // the query row shown first
    int visibleRowCount() const;   // rows that fit wholly below the title row
    // The rectangle of a cell in viewport coordinates; shownRow counts from the first shown row,
    // -1 is the title row.
    QRect cellRect(int shownRow, int column) const;
    QLineEdit* cellEditor() const; // the open cell editor, or nullptr

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace grid
