#include "ui/find_dialog.h"

#include "ui/dispatcher.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent), text_(new QLineEdit(this))
{
    setWindowTitle(tr("Find"));
    setModal(false);
    text_->setMaxLength(255);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* findNext = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    findNext->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui::onClick(findNext, [this] {
        if (onFind)
            onFind();
    });

    auto* layout = new QHBoxLayout(this);
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    label->setBuddy(text_);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addWidget(buttons);
}

QString FindDialog::findText() const
{
    return text_->text();
}

void FindDialog::setFindText(const QString& text)
{
    text_->setText(text);
}

void FindDialog::execute()
{
    show();
    raise();
    activateWindow();
}

} // namespace ui
