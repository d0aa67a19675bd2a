#pragma once

#include "PreviewDialogs.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace report {

// Asks for the text to find in the preview's pages and whether letter case counts.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(const FindRequest& last, QWidget* parent = nullptr);

    FindRequest request() const;
    QLineEdit* textBox() const { return text_; }

private:
    QLineEdit* text_;
    QCheckBox* caseSensitive_;
};

} // namespace report
