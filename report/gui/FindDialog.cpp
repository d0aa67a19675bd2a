/*
 * Builds the find dialog prefilled from the previous request; after exec() the caller reads the
 * answer back through request().
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace report {

FindDialog::FindDialog(const FindRequest& last, QWidget* parent)
    : QDialog(parent)
    , text_(new QLineEdit(last.text, this))
    , caseSensitive_(new QCheckBox(tr("&Case sensitive"), this))
{
    setWindowTitle(tr("Find text"));
    caseSensitive_->setChecked(last.caseSensitive);
    // The old text starts selected, so typing replaces it.
    text_->selectAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is enabled only while the box holds text, both at the start and, through the lambda,
    // after each edit.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!last.text.isEmpty());
    connect(text_, &QLineEdit::textChanged, this,
            [buttons](const QString& text) { buttons->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("&Text to find:"), text_);
    // The empty label keeps the check box in the field column, under the text box.
    layout->addRow(QString(), caseSensitive_);
    layout->addRow(buttons);
}

FindRequest FindDialog::request() const
{
    return {text_->text(), caseSensitive_->isChecked()};
}

} // namespace report
